// One in-world frame of the level loop over an empty world: the idle service, the movement
// step, the tick and the world's draw order, the HUD pages, the input dispatch and the end of
// the frame, with no device and no spoke loaded.
// What it measures is the frame's own overhead; later work shows up as the growth of this
// figure.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>

#include "characters/item_def.h"
#include "characters/party_roster.h"
#include "characters/pc_record.h"
#include "characters/spell_table.h"
#include "creatures/monster_data.h"
#include "render/card_device.h"
#include "shell/control_pc.h"
#include "shell/frame_clock.h"
#include "shell/hud_state.h"
#include "shell/level_frame.h"
#include "shell/level_services.h"
#include "shell/player_input.h"
#include "shell/spoke.h"

namespace {

void QuietWorld(int monsters) {
    setenv("VORNAK_VIDEO", "offscreen", 0);
    setenv("VORNAK_AUDIO", "null", 0);
    InitSpells();
    gNumItems = MakeITEMS();
    HUD_ResetStayWords();
    gD3DActive = 0;
    gSpokeNumber = 10;
    gSpokeChange.spoke = 10;
    gControlPC = 0;
    gPartyCount = 1;
    gPartyList[0] = 0;
    std::memset(&gPCData[0], 0, sizeof(PCRecord));
    Monster[0] = MonsterData{};
    Monster[0].inUse = 1;
    Monster[0].targetRow = -1;
    gPCActionMode[0] = ACTMODE_STANCE;
    // Idle monsters for the combat-flag scan to walk past.
    gMonsterCount = kPartyRows + monsters;
    for (int row = kPartyRows; row < gMonsterCount; ++row) {
        Monster[row] = MonsterData{};
        Monster[row].inUse = 1;
        Monster[row].bodyState = BODY_DORMANT;
    }
    gFrameMs = 16;
    gFrameSec = 0.016f;
}

}  // namespace

static void BM_LevelFrame(benchmark::State& state) {
    QuietWorld(static_cast<int>(state.range(0)));
    for (auto _ : state) Level_Frame();
    state.SetItemsProcessed(state.iterations());
    state.SetLabel("frames");
}
BENCHMARK(BM_LevelFrame)->Arg(0)->Arg(232)->Unit(benchmark::kMicrosecond);

// The HUD's share: one press and one hover dispatch of every field kind.
static void BM_HudDispatch(benchmark::State& state) {
    QuietWorld(0);
    const uint32_t codes[] = {0x8000D00, 0x20005,  0x10003,  0x10000003, 0x200011, 0x80000002u, 0x10000B,  0x2000103,
                              0x40200,   0x408300, 0x400201, 0x800038,   0x80105,  0x1000007,   0x40000001};
    for (auto _ : state) {
        for (uint32_t code : codes) {
            HUD_HoverField(0, code);
            HUD_PressField(0, code);
        }
        HUD_ResetPointerWords();
        benchmark::DoNotOptimize(gHud.highlight);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(std::size(codes)) * 2);
}
BENCHMARK(BM_HudDispatch);
