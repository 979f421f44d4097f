// One simulation tick of the creatures on the demo terrain: the creature update with 8 heroes
// (four of them wading in the river) and 232 demo wardens and brutes made by CreateMonster with
// their models (one in eight dormant, waiting on the alert list), then the timed event queue, fed with the blows and
// spell effects of three creatures a tick. Every hero swings at a monster once a second. What the tick runs is the
// driver with the upkeep, requests, liquid tests, wake tests and events built so far; the
// monster turns and the animation upkeep grow this figure as they land. Reports
// microseconds of processor time per tick.
#include <benchmark/benchmark.h>

#include <cstring>

#include "bench/bench_creature_world.h"
#include "characters/mounts.h"
#include "characters/pc_record.h"
#include "creatures/combat_events.h"
#include "creatures/creature_lifecycle.h"
#include "creatures/monster_data.h"
#include "creatures/monster_update.h"
#include "net/net_state.h"
#include "net/pc_action_request.h"
#include "objects/gobj.h"
#include "objects/object_grid.h"
#include "shell/frame_clock.h"
#include "shell/random.h"
#include "tools/kit/monster_files.h"
#include "tools/kit/terrain_writer.h"

using benchworld::Ground;
using benchworld::kCell;
using benchworld::PlaceHero;
using benchworld::ResetCreatureWorld;

namespace {

constexpr float kSpacing = 600.0f;  // between monsters of the crowd
constexpr int kSwingTicks = 60;     // a hero swings once in this many ticks
constexpr int kBlowsPerTick = 3;    // creatures whose blow and spell land later, each tick

// The party along the river bank, half of it in the water, and a crowd of monsters on the
// slope above it in rows of 16.
void FillRows() {
    gNetState.running = 0;
    ResetCreatureWorld(0x2468ACE1u);
    const float bankX = kit::kDemoClearing[0] * kCell, riverZ = static_cast<float>(kit::kDemoRiverZ);
    for (int row = 0; row < kPartyRows; ++row) {
        std::memset(&gPCData[row], 0, sizeof(PCRecord));
        gPCData[row].level = 5;
        PlaceHero(row, bankX + 400.0f * static_cast<float>(row), row % 2 ? riverZ : riverZ - 6 * kCell);
        if (row % 2) Monster[row].position[1] = kit::kDemoRiverLevel - 200;  // wading
    }
    gMonsterCount = MAX_MONSTER;
    for (int row = kPartyRows; row < MAX_MONSTER; ++row) {
        const int n = row - kPartyRows;
        float at[3];
        Ground(bankX - 4800.0f + kSpacing * static_cast<float>(n % 16),
               riverZ - 9 * kCell - kSpacing * static_cast<float>(n / 16), at);
        const float facing[3] = {0, static_cast<float>((row * 137) % 1024), 0};
        const bool dormant = row % 8 == 0;
        CreateMonster(row, row % 2 ? kit::kDemoWarden : kit::kDemoBrute, at, facing,
                      CREATE_NO_DROP | (dormant ? CREATE_DORMANT : 0), 0);
        if (dormant) AddMonsterAlert(row, 1500.0f);
    }
    gFrameMs = 16;
    gFrameSec = 0.016f;
}

// One tick's share of the party's requests and the creatures' later blows.
void Feed(int tick) {
    const int swinger = tick % kSwingTicks;
    if (swinger < kPartyRows) PCRequest_Store(swinger, PCREQ_FIGHT, 0, kPartyRows + 1 + 8 * swinger, 0);
    for (int k = 0; k < kBlowsPerTick; ++k) {
        const int row = (tick * kBlowsPerTick + k) % MAX_MONSTER;
        const int target = (row + 17) % MAX_MONSTER;
        ZEMEvent_AddEvent(row, target, ZEMEV_MELEEHIT, 0, 0.4f, 0, 0, 0);
        ZEMEvent_AddEvent(row, target, ZEMEV_SPELLEFFECT, 12, 0.25f, 0, 0, 0);
    }
}

}  // namespace

static void BM_CreatureUpdateTick(benchmark::State& state) {
    if (const char* failure = benchworld::OpenWorld("vornak-creature-update-bench")) {
        state.SkipWithError(failure);
        return;
    }
    FillRows();
    int tick = 0;
    for (int i = 0; i < 120; ++i) {  // the event queue and the request pattern reach their steady state
        Feed(tick++);
        UpdateMonsters();
        ZEMEvent_ProcessQueue();
    }
    for (auto _ : state) {
        Feed(tick++);
        UpdateMonsters();
        ZEMEvent_ProcessQueue();
    }
    int wading = 0, modelled = 0;
    for (int row = 0; row < kPartyRows; ++row) wading += (Monster[row].liquidFlags & LIQF_FEET) != 0;
    for (int row = kPartyRows; row < MAX_MONSTER; ++row) modelled += Monster[row].obj && Monster[row].obj->model;
    state.counters["queued_events"] = gZEMEventCount;
    state.counters["heroes_in_water"] = wading;
    state.counters["monsters_with_models"] = modelled;
    benchworld::FreeRows();
}
BENCHMARK(BM_CreatureUpdateTick)->Unit(benchmark::kMicrosecond);
