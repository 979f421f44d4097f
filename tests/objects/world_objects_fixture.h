// The object tables, models, prop records, item table and treasure of the demo tree, written
// into the test's scratch folder, for tests of world items, containers and terrain objects.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "characters/item_def.h"
#include "characters/spell_table.h"
#include "objects/gobj.h"
#include "objects/object_ext.h"
#include "objects/object_grid.h"
#include "objects/object_load.h"
#include "objects/treasure.h"
#include "objects/world_items.h"
#include "shell/spoke.h"
#include "tests/render/model_fixture.h"
#include "tests/world/terrain_fixture.h"
#include "tools/kit/datakit.h"
#include "tools/kit/monster_files.h"
#include "tools/kit/object_files.h"
#include "tools/kit/treasure_files.h"
#include "world/bsp.h"

namespace vxtest {

inline void PrepareWorldObjects() {
    cardtest::OpenModelManager(cardtest::Backend::Recording);
    std::string error;
    ASSERT_TRUE(kit::WriteDemoObjectFiles(".", &error)) << error;
    ASSERT_TRUE(kit::WriteDemoTreasureFiles(".", &error)) << error;
    // The bestiary without its sound records: the terrain blocks preload their monsters, and
    // this world plays no sounds.
    std::map<int, kit::MonsterRecord> monsters = kit::DemoMonsters();
    for (auto& entry : monsters) entry.second.soundRecord = 0;
    ASSERT_TRUE(kit::WriteFileBytes(".", "Z4MONS.DAT", kit::MonsterFileBytes(monsters), &error)) << error;
    InitSpells();
    gNumItems = MakeITEMS();
    LoadTreasureLists();
    LoadTreasureTables();
    OLISTCLEAR();
    gWorldGrid = nullptr;
    ResetTerrObjects();
    ClearWorldItemList();
}

// The spoke's terrain: flat ground at 0 with `d`'s list and objects, viewed from `at`.
inline void LoadFlatSpoke(kit::TerrainDescription d, const float* at) {
    gSpokeNumber = 0;
    LoadTerrain(d, at);
}

inline kit::TerrainListRecord Listed(int kind, int rec, float x, float z, int id = 0) {
    kit::TerrainListRecord r;
    r.kind = kind;
    r.rec = rec;
    r.id = id;
    r.pos[0] = x;
    r.pos[2] = z;
    return r;
}

}  // namespace vxtest
