// The demo terrain of spoke 0 for the creature benchmarks: the bench's own folder with the
// terrain set up round the bank of its river, the demo models and monster records, on the
// offscreen card; and heroes standing on the ground with their bodies in the object grid.
#pragma once

#include <filesystem>
#include <string>

#include "bench/bench_card.h"
#include "characters/item_def.h"
#include "characters/party_roster.h"
#include "characters/spell_table.h"
#include "creatures/creature_lifecycle.h"
#include "creatures/monster_data.h"
#include "objects/gobj.h"
#include "objects/object_grid.h"
#include "render/model_manager.h"
#include "render/view.h"
#include "shell/game_math.h"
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
