// One simulation tick of the creatures on the demo terrain: the creature update with 8 heroes
// (four of them wading in the river) and 232 demo wardens and brutes made by CreateMonster with
// their models (one in eight dormant, waiting on the alert list), then the timed event queue, fed with the blows and
// spell effects of three creatures a tick. Every hero swings at a monster once a second. What the tick runs is the
// driver with the upkeep, requests, liquid tests, wake tests and events built so far; the
// monster turns and the animation upkeep grow this figure as they land. Reports
// microseconds of processor time per tick.
#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "bench/bench_card.h"
#include "characters/item_def.h"
#include "characters/mounts.h"
#include "characters/pc_record.h"
#include "characters/spell_table.h"
#include "creatures/combat_events.h"
#include "creatures/creature_lifecycle.h"
#include "creatures/monster_data.h"
#include "creatures/monster_records.h"
#include "creatures/monster_update.h"
#include "net/net_state.h"
#include "net/pc_action_request.h"
#include "objects/gobj.h"
#include "objects/object_grid.h"
#include "render/model_manager.h"
#include "render/view.h"
#include "shell/frame_clock.h"
#include "shell/game_math.h"
#include "shell/random.h"
#include "shell/service_calls.h"
#include "shell/spoke.h"
#include "shell/spoke_state.h"
#include "tools/kit/datakit.h"
#include "tools/kit/model_files.h"
#include "tools/kit/monster_files.h"
#include "tools/kit/sky_files.h"
#include "tools/kit/terrain_writer.h"
#include "world/terrain_map.h"

namespace {

constexpr float kCell = 1024.0f;
constexpr float kSpacing = 600.0f;  // between monsters of the crowd
constexpr int kSwingTicks = 60;     // a hero swings once in this many ticks
constexpr int kBlowsPerTick = 3;    // creatures whose blow and spell land later, each tick

// The bench's own folder with the demo terrain of spoke 0 set up around the bank of its
// river, the demo models and monster records, on the offscreen card; an error text when
// something is missing.
const char* OpenWorld() {
    static bool tried = false;
    static const char* failure = nullptr;
    if (tried) return failure;
    tried = true;
    const std::string dir = (std::filesystem::temp_directory_path() / "vornak-creature-update-bench").string();
    std::filesystem::create_directories(dir);
    std::filesystem::current_path(dir);
    if (!benchcard::OpenOffscreenCard()) return failure = "no offscreen display";
    std::string error;
    if (!kit::WriteTerrainFiles(".", 0, kit::DemoTerrain(), &error) || !kit::WriteSkyFiles(".", &error) ||
        !kit::WriteDemoModels(".", &error) ||
        !kit::WriteFileBytes(".", "Z4MONS.DAT", kit::MonsterFileBytes(kit::DemoMonsters()), &error) ||
        !kit::WriteFileBytes(".", "Z4MONSND.DAT", kit::MonsterSoundFileBytes(kit::DemoMonsterSounds()), &error))
        return failure = "the bench's files could not be written";
    TrigTables();
    if (ZEMGranny_Init() != 0) return failure = "no model manager";
    for (const kit::DemoModelKind& k : kit::DemoModelKinds()) {
        ModelInfo_SetModel(k.index, k.file.c_str(), 1.0f);
        for (const auto& [slot, file] : k.animations) SetZEMModelAnimInfo(&ModelInfoTable[k.index], slot, file.c_str());
    }
    InitSpells();
    gNumItems = MakeITEMS();
    gSpokeNumber = 0;
    gSpokeHasTerrain = 1;
    static CardView view;
    const float bank[3] = {kit::kDemoClearing[0] * kCell, 0, static_cast<float>(kit::kDemoRiverZ) - 8 * kCell};
    TERRQUAD_INITTERRAIN(&view, bank);
    return failure = nullptr;
}

// The ground under (x, z).
void Ground(float x, float z, float* at) {
    at[0] = x;
    at[1] = 0;
    at[2] = z;
    TerrainHeightAt(at, 1);
}

// A hero's row standing at (x, z), with its body linked in the object grid.
void PlaceHero(int row, float x, float z) {
    MonsterData& m = Monster[row];
    m = MonsterData{};
    m.inUse = 1;
    m.targetRow = m.secondRow = m.contactTarget = -1;
    m.mountIndex = m.riddenMount = -1;
    Ground(x, z, m.position);
    m.height = 1556;
    m.walkSpeed = 8;
    m.currentSpeed = m.walkSpeed * 32;
    m.hitPoints = m.maxHitPoints = 40;
    m.maxAir = m.air = 3000;
    m.obj = GOBJ_New();
    m.obj->tag = OBJTAG_MONSTER + row;
    m.obj->kindCode = 1;
    m.obj->halfHeight = m.height / 2;
    ADDOLIST(m.obj, m.position);
    GOBJ_SetPosition(m.obj, m.position);
}

// The party along the river bank, half of it in the water, and a crowd of monsters on the
// slope above it in rows of 16.
void FillRows() {
    gNetState.running = 0;
    gRandSeed = 0x2468ACE1u;
    OLISTCLEAR();
    Mount_ResetAll();
    PCRequest_ClearAll();
    ClearMonsterAlerts();
    ZEMEvent_ClearQueue();
    ResetCreatureClocks();
    gDifficultyScale = 1.0f;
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
    // The record of least-form calls is full first, so that it costs the same every tick.
    ServiceCall_Clear();
    for (int i = 0; i < 4096; ++i) ServiceCall_Note("fill");
}

void FreeRows() {
    for (int row = kPartyRows; row < MAX_MONSTER; ++row)
        if (Monster[row].inUse) RemoveMonster(row);
    for (int row = 0; row < kPartyRows; ++row) {
        GOBJ_Free(Monster[row].obj);
        Monster[row] = MonsterData{};
    }
    DoneMonsters();
    gMonsterCount = kPartyRows;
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
    if (const char* failure = OpenWorld()) {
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
    FreeRows();
}
BENCHMARK(BM_CreatureUpdateTick)->Unit(benchmark::kMicrosecond);
