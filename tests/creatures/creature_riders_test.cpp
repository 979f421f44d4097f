// A mount carries its riders: they take its place and pose and move to its grid cell.
#include <gtest/gtest.h>

#include <cstring>

#include "characters/mounts.h"
#include "creatures/monster_data.h"
#include "objects/gobj.h"
#include "objects/object_grid.h"

namespace {

constexpr int kMount = 9, kRider = 10, kOutside = 11, kEmpty = 12;

void MakeRow(int row, float x, float z) {
    MonsterData& m = Monster[row];
    m = MonsterData{};
    m.inUse = 1;
    m.mountIndex = -1;
    m.riddenMount = -1;
    m.position[0] = x;
    m.position[1] = 50;
    m.position[2] = z;
    m.obj = GOBJ_New();
    m.obj->halfHeight = 100;
    ADDOLIST(m.obj, m.position);
    GOBJ_SetPosition(m.obj, m.position);
}

int CellOf(const float* p) {
    int x = 0, z = 0;
    OLIST_CellOf(p, &x, &z);
    return x * OLIST_CELLS + z;
}

class MountRiders : public ::testing::Test {
protected:
    void SetUp() override {
        OLISTCLEAR();
        Mount_ResetAll();
        MakeRow(kMount, 100000, 200000);
        MakeRow(kRider, 20000, 30000);
        MakeRow(kOutside, 40000, 30000);
        Monster[kMount].angles[1] = 256;
        UpdateMonsterMatrix(kMount);
        Monster[kMount].mountIndex = 3;
        MountRec& rec = gMounts[3];
        rec.mountRow = kMount;
        rec.places = 2;
        rec.riders[0] = -1;  // an emptied place is passed by
        rec.riders[1] = kRider;
        rec.riders[2] = kOutside;  // beyond the places in use
    }
    void TearDown() override {
        for (int row : {kMount, kRider, kOutside}) {
            GOBJ_Free(Monster[row].obj);
            Monster[row] = MonsterData{};
        }
        Mount_ResetAll();
    }
};

}  // namespace

TEST_F(MountRiders, RidersTakeTheMountsPlaceAndPose) {
    const int oldCell = Monster[kRider].obj->gridCell;
    MoveMountRiders(kMount, 3);
    const MonsterData& mount = Monster[kMount];
    EXPECT_EQ(std::memcmp(mount.obj->base, mount.position, sizeof mount.position), 0) << "the mount's body is synced";
    const MonsterData& rider = Monster[kRider];
    EXPECT_EQ(std::memcmp(rider.position, mount.position, sizeof rider.position), 0);
    EXPECT_EQ(std::memcmp(rider.angles, mount.angles, sizeof rider.angles), 0);
    EXPECT_EQ(std::memcmp(rider.matrix, mount.matrix, sizeof rider.matrix), 0);
    EXPECT_EQ(rider.obj->gridCell, CellOf(mount.position));
    EXPECT_NE(rider.obj->gridCell, oldCell);
    EXPECT_EQ(rider.obj->centre[1], mount.position[1] + 100);
    // The old cell no longer lists the rider.
    for (GOBJ* o = gOListHead[oldCell]; o; o = o->gridNext) EXPECT_NE(o, rider.obj);
    // A row beyond the places in use stays where it was.
    EXPECT_EQ(Monster[kOutside].position[0], 40000.0f);
}

TEST_F(MountRiders, NoMountRecordMovesNothing) {
    for (int index : {-1, kMaxMounts, -7}) {
        MoveMountRiders(kMount, index);
        EXPECT_EQ(Monster[kRider].position[0], 20000.0f) << index;
    }
    EXPECT_EQ(Monster[kMount].obj->base[0], 0.0f) << "nor is the mount's body synced";
    // A record naming a row outside the table, or with more places than it has, is safe.
    gMounts[3].places = 100;
    gMounts[3].riders[0] = 999;
    gMounts[3].riders[5] = kEmpty;
    Monster[kEmpty] = MonsterData{};
    MoveMountRiders(kMount, 3);
    EXPECT_EQ(Monster[kRider].position[0], 100000.0f);
    EXPECT_EQ(Monster[kEmpty].position[0], 100000.0f) << "a row without a body still follows";
    Monster[kEmpty] = MonsterData{};
}
