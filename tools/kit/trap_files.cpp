/*
 * Builds one trap file per spoke and registers that as a step of the demo build.
 * WriteDemoTrapFiles gathers the spoke numbers, DemoTraps gives the traps of each, and
 * TrapFileBytes lays them out as a header and fixed-size records for WriteFileBytes to store. A
 * spoke without traps still gets a file, holding just the header.
 */
#include "tools/kit/trap_files.h"

#include <cstdio>

#include "shell/byte_io.h"
#include "tools/kit/bsp_writer.h"
#include "tools/kit/datakit.h"
#include "tools/kit/object_files.h"
#include "tools/kit/scene_files.h"
#include "tools/kit/terrain_writer.h"
#include "tools/kit/treasure_files.h"

namespace kit {

std::vector<uint8_t> TrapFileBytes(const std::vector<KitTrap>& traps, int32_t count) {
    ByteWriter w;
    w.i32(count < 0 ? static_cast<int32_t>(traps.size()) : count);
    // The count and these 32 bytes make a header as long as one record, so record n, counted from
    // 1, starts at byte 36 * n.
    w.zeros(32);
    for (const KitTrap& t : traps) {
        w.i32(t.worldTag);
        w.i32(t.kindSet);
        w.i32(0);  // chosen kind
        w.i16(t.state);
        w.i16(t.table);
        w.i16(t.switchNo);
        w.i16(0);  // disarm counter
        w.i8(t.level);
        w.u8(t.countFails);
        w.zeros(6);
        w.u8(t.dudChance);
        w.u8(t.ambushChance);
        w.i16(t.ambushMonster);
        w.u8(t.ambushFlags);
        w.zeros(3);
    }
    return w.data();
}

std::vector<KitTrap> DemoTraps(int spoke) {
    KitTrap plain;  // opened only through its trap record: no trap kind
    plain.table = kDemoChestTable;
    if (spoke == kDemoBuildingSpoke) {
        plain.worldTag = DemoBuildingPropTag(kDemoChestProp);
        return {plain};
    }
    if (spoke != 0) return {};
    plain.worldTag = kDemoChestTag;
    KitTrap trapped = plain;
    trapped.worldTag = kDemoTrappedChestTag;
    trapped.table = kDemoTrappedChestTable;
    // kindSet is a bit mask: kind 3 gives 8, and kind 0 below gives 1, so a lock differs from no
    // trap at all, which is 0.
    trapped.kindSet = 1 << 3;  // a fire trap
    trapped.level = 2;
    KitTrap locked = plain;  // a lock (kind 0) of the first level: one target to match
    locked.worldTag = kDemoLockedChestTag;
    locked.kindSet = 1 << 0;
    locked.level = 1;
    return {plain, trapped, locked};
}

bool WriteDemoTrapFiles(const std::string& root, std::string* error) {
    std::vector<int> spokes = {0, 1, 2, 3};
    for (const auto& entry : DemoSceneSpokes())
        if (entry.first > 3) spokes.push_back(entry.first);
    for (int spoke : spokes) {
        char name[64];
        std::snprintf(name, sizeof name, "SCENEDATA/Z4TRAP%02d.DAT", spoke);
        if (!WriteFileBytes(root, name, TrapFileBytes(DemoTraps(spoke)), error)) return false;
    }
    return true;
}
VX_DEMO_STEP(trap_files, 50, WriteDemoTrapFiles);

}  // namespace kit
