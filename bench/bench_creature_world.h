// The demo terrain of spoke 0 for the creature benchmarks: the bench's own folder with the
// terrain set up round the bank of its river, the demo models and monster records, on the
// offscreen card; and heroes standing on the ground with their bodies in the object grid.
#pragma once

#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>

#include "bench/bench_card.h"
#include "characters/item_def.h"
#include "characters/mounts.h"
#include "characters/party_roster.h"
#include "characters/pc_record.h"
#include "characters/spell_table.h"
#include "creatures/combat_events.h"
#include "creatures/creature_lifecycle.h"
#include "creatures/monster_data.h"
#include "creatures/monster_records.h"
#include "creatures/monster_update.h"
#include "net/pc_action_request.h"
#include "objects/gobj.h"
#include "objects/object_grid.h"
#include "render/model_manager.h"
#include "render/view.h"
#include "script/npc_talk.h"
#include "shell/control_pc.h"
#include "shell/frame_clock.h"
#include "shell/game_math.h"
#include "shell/random.h"
#include "shell/spoke.h"
#include "shell/spoke_state.h"
#include "tools/kit/datakit.h"
#include "tools/kit/model_files.h"
#include "tools/kit/monster_files.h"
#include "tools/kit/sky_files.h"
#include "tools/kit/terrain_writer.h"
#include "world/terrain_map.h"

namespace benchworld {

constexpr float kCell = 1024.0f;

// Opens the world once per program in the temporary folder `folder`; an error text when
// something is missing.
inline const char* OpenWorld(const char* folder) {
    static bool tried = false;
    static const char* failure = nullptr;
    if (tried) return failure;
    tried = true;
    const std::string dir = (std::filesystem::temp_directory_path() / folder).string();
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
inline void Ground(float x, float z, float* at) {
    at[0] = x;
    at[1] = 0;
    at[2] = z;
    TerrainHeightAt(at, 1);
}

// A hero's row standing at (x, z), with its body linked in the object grid.
inline void PlaceHero(int row, float x, float z) {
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

// The creature world emptied for a new crowd: the object grid, mounts, requests, alerts, the
// event queue and the creature clocks, with the random generator seeded by `seed`.
inline void ResetCreatureWorld(uint32_t seed) {
    gRandSeed = seed;
    OLISTCLEAR();
    Mount_ResetAll();
    PCRequest_ClearAll();
    ClearMonsterAlerts();
    ZEMEvent_ClearQueue();
    ResetCreatureClocks();
    gDifficultyScale = 1.0f;
}

// Processor time of the calling thread, in microseconds.
inline double ThreadMicros() {
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_nsec) / 1e3;
}

// The party in the clearing by the river and a crowd of 232 wardens and brutes round it in a
// square of 16 x 15, every monster a hunter of the party; the heroes cannot die, so the hunt
// goes on. Fixed random seed, 16 ms frames.
inline void FillHunt() {
    constexpr float kSpacing = 900.0f;  // between monsters of the crowd
    ResetCreatureWorld(0x13572468u);
    const float x0 = kit::kDemoClearing[0] * kCell;
    const float z0 = static_cast<float>(kit::kDemoRiverZ) - 12 * kCell;
    gPartyCount = kPartyRows;
    for (int row = 0; row < kPartyRows; ++row) {
        std::memset(&gPCData[row], 0, sizeof(PCRecord));
        gPCData[row].level = 5;
        PlaceHero(row, x0 + 400.0f * static_cast<float>(row % 4), z0 + 400.0f * static_cast<float>(row / 4));
        Monster[row].flags |= MONF_INVULNERABLE;
        Monster[row].angles[1] = static_cast<float>(row * 128);
        gPartyList[row] = row;
    }
    gControlPC = 0;
    NPC_ResetTalkState();  // nobody talks: the world runs
    gMonsterCount = MAX_MONSTER;
    for (int row = kPartyRows; row < MAX_MONSTER; ++row) {
        const int n = row - kPartyRows;
        float at[3];
        Ground(x0 - 7000.0f + kSpacing * static_cast<float>(n % 16), z0 - 14000.0f + kSpacing * static_cast<float>(n / 16),
               at);
        const float facing[3] = {0, static_cast<float>((row * 137) % 1024), 0};
        CreateMonster(row, row % 2 ? kit::kDemoWarden : kit::kDemoBrute, at, facing, CREATE_NO_DROP, 0);
        // The records are shared by the crowd: every warden and brute hunts.
        if (Monster[row].rec) const_cast<MonRec*>(Monster[row].rec)->data.recordFlags |= MONREC_HUNTER;
    }
    gFrameMs = 16;
    gFrameSec = 0.016f;
}

// Frees every creature row, the party's bodies too, and leaves the table empty.
inline void FreeRows() {
    for (int row = kPartyRows; row < MAX_MONSTER; ++row)
        if (Monster[row].inUse) RemoveMonster(row);
    for (int row = 0; row < kPartyRows; ++row) {
        GOBJ_Free(Monster[row].obj);
        Monster[row] = MonsterData{};
    }
    DoneMonsters();
    gMonsterCount = kPartyRows;
    gPartyCount = 0;
}

}  // namespace benchworld
