// Spoke 0 written again into a run's folder without its trees and meadow: they sway in the
// wind, so snaps compared by pixel leave them out.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "tools/kit/datakit.h"
#include "tools/kit/monster_files.h"
#include "tools/kit/terrain_writer.h"

namespace vxtest {

// The storekeeper and the sword master by the entry: replays whose snaps or paths they could
// cross leave them out.
inline bool IsEntryNpc(const kit::TerrainListRecord& r) {
    return r.kind == 3 && (r.rec == kit::kDemoMerchant || r.rec == kit::kDemoTrainer);
}

// `editList` changes the terrain object list (props, items and creatures) before it is written.
inline void WriteBareSpokeZero(const std::string& dir,
                               const std::function<void(std::vector<kit::TerrainListRecord>&)>& editList) {
    kit::TerrainDescription d = kit::DemoTerrain();
    kit::AddDemoTerrainObjects(d);
    d.objects.clear();
    editList(d.list);
    // The kit writes new files: the terrain files the run shares with the test data tree by
    // hard links stay as they were there.
    std::string error;
    ASSERT_TRUE(kit::WriteTerrainFiles(dir, 0, d, &error)) << error;
}

// `withoutCreatures` takes the creature records out of the terrain object list as well.
inline void WriteBareSpokeZero(const std::string& dir, bool withoutCreatures) {
    WriteBareSpokeZero(dir, [withoutCreatures](std::vector<kit::TerrainListRecord>& list) {
        std::erase_if(list, [withoutCreatures](const kit::TerrainListRecord& r) {
            return (withoutCreatures && r.kind == 3) || IsEntryNpc(r);
        });
    });
}

// Bare spoke 0 with the gate warden its only creature, standing its ground: it turns to the
// hero but neither walks, strikes back nor blocks.
inline void WriteStandingWardenSpoke(const std::string& dir) {
    WriteBareSpokeZero(dir, std::function<void(std::vector<kit::TerrainListRecord>&)>([](auto& list) {
                           std::erase_if(list, [](const kit::TerrainListRecord& r) {
                               return r.kind == 3 && r.rec != kit::kDemoWarden;
                           });
                       }));
    auto monsters = kit::DemoMonsters();
    kit::MonsterRecord& warden = monsters[kit::kDemoWarden];
    warden.walkSpeed = 0;
    warden.meleeFighter = 0;
    warden.blockChance = 0;
    std::string error;
    ASSERT_TRUE(kit::WriteFileBytes(dir, "Z4MONS.DAT", kit::MonsterFileBytes(monsters), &error)) << error;
}

}  // namespace vxtest
