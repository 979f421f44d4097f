// One simulation tick of the creatures on the demo terrain: the creature update with 8 heroes
// (four of them wading in the river) and 232 monsters (one in eight dormant, waiting on the
// alert list), then the timed event queue, fed with the blows and spell effects of three
// creatures a tick. Every hero swings at a monster once a second. What the tick runs is the
// driver with the upkeep, requests, liquid tests, wake tests and events built so far; the
// monster turns and the animation upkeep grow this figure as they land. Reports
// microseconds of processor time per tick.
#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "characters/mounts.h"
#include "characters/pc_record.h"
#include "creatures/combat_events.h"
#include "creatures/monster_data.h"
#include "creatures/monster_records.h"
#include "creatures/monster_update.h"
#include "net/net_state.h"
#include "net/pc_action_request.h"
#include "objects/gobj.h"
#include "objects/object_grid.h"
#include "render/view.h"
#include "shell/frame_clock.h"
#include "shell/random.h"
#include "shell/service_calls.h"
#include "shell/spoke.h"
#include "shell/spoke_state.h"
#include "tools/kit/sky_files.h"
#include "tools/kit/terrain_writer.h"
#include "world/terrain_map.h"

namespace {

constexpr float kCell = 1024.0f;
constexpr float kSpacing = 600.0f;  // between monsters of the crowd
constexpr float kHalfHeight = 800.0f;
constexpr int kSwingTicks = 60;   // a hero swings once in this many ticks
constexpr int kBlowsPerTick = 3;  // creatures whose blow and spell land later, each tick

// The demo terrain of spoke 0 written into the bench's own folder and set up around the bank
// of its river; false when the files cannot be written.
bool LoadTerrain() {
    static int loaded = -1;
    if (loaded >= 0) return loaded == 1;
    const std::string dir = (std::filesystem::temp_directory_path() / "vornak-creature-update-bench").string();
    std::filesystem::create_directories(dir);
    std::filesystem::current_path(dir);
    std::string error;
    loaded = kit::WriteTerrainFiles(".", 0, kit::DemoTerrain(), &error) && kit::WriteSkyFiles(".", &error);
    if (loaded != 1) return false;
    gSpokeNumber = 0;
    gSpokeHasTerrain = 1;
    static CardView view;
    const float bank[3] = {kit::kDemoClearing[0] * kCell, 0, static_cast<float>(kit::kDemoRiverZ) - 8 * kCell};
    TERRQUAD_INITTERRAIN(&view, bank);
    return true;
}

// A creature row standing on the ground at (x, z), with its body linked in the object grid.
void PlaceRow(int row, float x, float z) {
    MonsterData& m = Monster[row];
    m = MonsterData{};
    m.inUse = 1;
    m.targetRow = m.secondRow = m.contactTarget = -1;
    m.mountIndex = m.riddenMount = -1;
    m.position[0] = x;
    m.position[2] = z;
    TerrainHeightAt(m.position, 1);
    m.angles[1] = static_cast<float>((row * 137) % 1024);
    UpdateMonsterMatrix(row);
    m.height = 2 * kHalfHeight;
    m.walkSpeed = 8;
    m.currentSpeed = m.walkSpeed * 32;
    m.hitPoints = m.maxHitPoints = 40;
    m.actionDelay = 1500;
    m.maxAir = m.air = 3000;
    m.obj = GOBJ_New();
    m.obj->tag = OBJTAG_MONSTER + row;
    m.obj->kindCode = 1;
    m.obj->halfHeight = kHalfHeight;
    m.obj->radius = 256;
    std::memcpy(m.obj->base, m.position, sizeof m.position);
    ADDOLIST(m.obj, m.position);
    GOBJ_SetPosition(m.obj, m.position);
}

// The party along the river bank, half of it in the water, and a crowd of monsters on the
// slope above it in rows of 16.
void FillRows() {
    static MonRec records[4] = {};
    gNetState.running = 0;
    gRandSeed = 0x2468ACE1u;
    OLISTCLEAR();
    Mount_ResetAll();
    PCRequest_ClearAll();
    ClearMonsterAlerts();
    ZEMEvent_ClearQueue();
    ResetCreatureClocks();
    const float bankX = kit::kDemoClearing[0] * kCell, riverZ = static_cast<float>(kit::kDemoRiverZ);
    for (int row = 0; row < kPartyRows; ++row) {
        std::memset(&gPCData[row], 0, sizeof(PCRecord));
        gPCData[row].level = 5;
        PlaceRow(row, bankX + 400.0f * static_cast<float>(row), row % 2 ? riverZ : riverZ - 6 * kCell);
        if (row % 2) Monster[row].position[1] = kit::kDemoRiverLevel - 200;  // wading
    }
    for (int i = 0; i < 4; ++i) {
        records[i].data.level = 2 + 3 * i;
        records[i].data.creatureType = static_cast<int16_t>(i);
    }
    gMonsterCount = MAX_MONSTER;
    for (int row = kPartyRows; row < MAX_MONSTER; ++row) {
        const int n = row - kPartyRows;
        PlaceRow(row, bankX - 4800.0f + kSpacing * static_cast<float>(n % 16),
                 riverZ - 9 * kCell - kSpacing * static_cast<float>(n / 16));
        MonsterData& m = Monster[row];
        m.rec = &records[row % 4];
        m.monsterNumber = static_cast<int16_t>(1 + row % 4);
        if (row % 8 == 0) {
            m.bodyState = BODY_DORMANT;
            AddMonsterAlert(row, 1500.0f);
        }
    }
    gFrameMs = 16;
    gFrameSec = 0.016f;
    // The record of least-form calls is full first, so that it costs the same every tick.
    ServiceCall_Clear();
    for (int i = 0; i < 4096; ++i) ServiceCall_Note("fill");
}

void FreeRows() {
    for (int row = 0; row < MAX_MONSTER; ++row) {
        GOBJ_Free(Monster[row].obj);
        Monster[row] = MonsterData{};
    }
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
    if (!LoadTerrain()) {
        state.SkipWithError("the bench's terrain files could not be written");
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
    int wading = 0;
    for (int row = 0; row < kPartyRows; ++row) wading += (Monster[row].liquidFlags & LIQF_FEET) != 0;
    state.counters["queued_events"] = gZEMEventCount;
    state.counters["heroes_in_water"] = wading;
    FreeRows();
}
BENCHMARK(BM_CreatureUpdateTick)->Unit(benchmark::kMicrosecond);
