// Spoke 0 written again into a run's folder without its trees and meadow: they sway in the
// wind, so snaps compared by pixel leave them out.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "tools/kit/bsp_writer.h"
#include "tools/kit/datakit.h"
#include "tools/kit/monster_files.h"
#include "tools/kit/object_files.h"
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

// Spoke 0 without its meadow and with no creature but `who` (a creature record), in its own
// place.
inline void WriteTownsfolkOnlySpoke(const std::string& dir, int who) {
    WriteBareSpokeZero(dir, std::function<void(std::vector<kit::TerrainListRecord>&)>([who](auto& list) {
                           std::erase_if(list, [who](const kit::TerrainListRecord& r) {
                               return r.kind == 3 && r.rec != who;
                           });
                       }));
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
// hero but neither walks, strikes back nor blocks; `change` alters its record further.
inline void WriteStandingWardenSpokeWith(const std::string& dir,
                                         const std::function<void(kit::MonsterRecord&)>& change) {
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
    if (change) change(warden);
    std::string error;
    ASSERT_TRUE(kit::WriteFileBytes(dir, "Z4MONS.DAT", kit::MonsterFileBytes(monsters), &error)) << error;
}
inline void WriteStandingWardenSpoke(const std::string& dir) { WriteStandingWardenSpokeWith(dir, {}); }

// Where the building's warden stands in the room (world units from the building's origin): by
// the south wall, straight south of where the gate's arrivals come to rest, facing them.
constexpr float kRoomWardenAt[3] = {6729, 0, -6900};

// The building's object list written again with its warden in the room instead of the hall
// (behind the lever's door) and without the brute, which would hunt the hero; the props and
// items keep their places, and so their world tags.
inline void WriteRoomWardenBuilding(const std::string& dir) {
    std::vector<kit::KitBolRecord> list = kit::DemoBuildingObjects();
    std::erase_if(list, [](const kit::KitBolRecord& r) { return r.kind == 'M' && r.number == kit::kDemoBrute; });
    for (kit::KitBolRecord& r : list)
        if (r.kind == 'M' && r.number == kit::kDemoWarden) {
            std::copy(std::begin(kRoomWardenAt), std::end(kRoomWardenAt), r.position);
            r.angles[1] = 0;
        }
    std::string error;
    ASSERT_TRUE(kit::WriteFileBytes(dir, std::string(kit::kDemoBuildingName) + ".BOL", kit::BolFileBytes(list), &error))
        << error;
}

}  // namespace vxtest
