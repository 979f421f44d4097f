// The reach tests: the one set of distance rules for melee reach and ranges.
#include <algorithm>
#include <cmath>

#include "characters/item_def.h"
#include "characters/pc_record.h"
#include "creatures/melee_hit.h"
#include "creatures/monster_data.h"
#include "objects/gobj.h"

namespace {

// Decides whether one creature can reach another creature or a world object, with the distance
// rules kept in one place. The melee tests take a reach from the held weapon or a given item and
// end in ReachTest, which measures between the bodies that BodyOf builds. The two range tests
// stand apart: one measures between body centres, the other between plain row positions. Each test
// returns 0 for a row it cannot use.
bool InUse(int row) { return Monster_RowInTable(row) && Monster[row].inUse; }

// The reach of an item: its missile range for missile kinds, else its melee reach.
int ItemReach(int itemId) {
    const ItemDef& d = Item_Def(itemId);
    return d.subtype != 0 ? d.missileRange : d.reach;
}

struct Body {
    float centre[3];
    float halfHeight;
    float radius;
};

Body BodyOf(int row) {
    const MonsterData& m = Monster[row];
    Body b{};
    if (m.obj) {
        for (int i = 0; i < 3; ++i) b.centre[i] = m.obj->centre[i];
        b.halfHeight = m.obj->halfHeight;
        b.radius = m.obj->radius;
    } else {
        // Without an object the centre is the row's position raised by half the height, and the
        // radius stays 0, which ReachTest lifts to its 512 minimum.
        for (int i = 0; i < 3; ++i) b.centre[i] = m.position[i];
        b.halfHeight = 0.5f * m.height;
        b.centre[1] += b.halfHeight;
    }
    return b;
}

int ReachTest(int row, int target, int reach) {
    if (target < 0 || !InUse(row) || !InUse(target)) return 0;
    const Body a = BodyOf(row), t = BodyOf(target);
    const float r = static_cast<float>(reach);
    // The two height spans may lie apart by up to the reach, above or below.
    if (a.centre[1] - a.halfHeight - r > t.centre[1] + t.halfHeight) return 0;
    if (a.centre[1] + a.halfHeight + r < t.centre[1] - t.halfHeight) return 0;
    const float dx = a.centre[0] - t.centre[0], dz = a.centre[2] - t.centre[2];
    // Two small bodies add 512 + 512 - 960 = 64, so reach 1000 hits below 1064; a target of radius
    // 1000 counts as 750 and makes it 1302. An unarmed reach of 0 still leaves 64.
    const float limit = r + std::max(512.0f, a.radius) +
                        static_cast<float>(static_cast<int>(std::max(512.0f, 0.75f * t.radius))) - 960.0f;
    return std::sqrt(dx * dx + dz * dz) < limit ? 1 : 0;
}

}  // namespace

int GetWeaponReach(int row) {
    if (!Monster_RowInTable(row)) return 0;
    const ItemInstance* item = nullptr;
    if (row < kPartyRows) {
        item = PC_Slot(gPCData[row], gPCData[row].weaponSlots[0]);
    } else {
        const int slot = Monster[row].weaponHands[0];
        if (slot >= 0 && slot < kCarriedItems) item = &Monster[row].items[slot];
    }
    if (!item || item->itemId == 0 || Item_Def(item->itemId).itemClass != 1) return 0;
    return ItemReach(item->itemId);
}

int InMeleeReach(int row, int target) { return InMeleeReachPlus(row, target, 0.0f); }

int InMeleeReachPlus(int row, int target, float extra) {
    return ReachTest(row, target, static_cast<int>(static_cast<float>(GetWeaponReach(row)) + extra));
}

int InWeaponReach(int row, int target, int itemId) { return ReachTest(row, target, ItemReach(itemId)); }

int InRangeOfTarget(int row, int target, float range, int targetIsCreature) {
    if (!InUse(row)) return 0;
    float at[3];
    if (targetIsCreature) {
        if (!InUse(target)) return 0;
        const Body t = BodyOf(target);
        std::copy(t.centre, t.centre + 3, at);
    } else {
        const GOBJ* o = target >= 0 && target < MAX_WORLDOBJECTS ? gTerrObj[target] : nullptr;
        if (!o) return 0;
        std::copy(o->base, o->base + 3, at);
        at[1] += o->halfHeight;
    }
    const Body a = BodyOf(row);
    // Height is tested apart from the flat distance, so the range is a cylinder: with range 1000,
    // a target 900 up and 900 away passes, though it is about 1273 off.
    if (std::fabs(at[1] - a.centre[1]) > range) return 0;
    const float dx = at[0] - a.centre[0], dz = at[2] - a.centre[2];
    return std::sqrt(dx * dx + dz * dz) <= range ? 1 : 0;
}

int InDistance(int row, int other, float distance) {
    // Rows need to be in the table but not in use, unlike in InRangeOfTarget.
    if (other == -1 || !Monster_RowInTable(row) || !Monster_RowInTable(other)) return 0;
    const float* a = Monster[row].position;
    const float* b = Monster[other].position;
    const float dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
    return std::sqrt(dx * dx + dy * dy + dz * dz) < distance ? 1 : 0;
}
