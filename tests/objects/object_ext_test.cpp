// Object extensions: movers carry their riders and the creature they hold.
#include <gtest/gtest.h>

#include <vector>

#include "creatures/monster_data.h"
#include "objects/gobj.h"
#include "objects/object_ext.h"
#include "objects/object_grid.h"
#include "world/bsp.h"

namespace {

// Checks how an object's extension carries others along. The tests stand props on the grid, hang
// an ObjectExt on the same index in gTerrObjExt, change the carrier's base or angles directly,
// then call MoveMoverRiders or MoveMovedChainRiders and read where the carried ones ended up.
// Riders are named by world object index, so gTerrObj, gTerrObjExt and gTerrObjCount have to
// agree. The expected grid cell is worked out anew from a position, which shows whether a carried
// body was relinked.
int CellOf(const float* p) { return static_cast<int>(p[0] / 8192.0f) * 256 + static_cast<int>(p[2] / 8192.0f); }

class ObjectExtTest : public ::testing::Test {
protected:
    void SetUp() override {
        OLISTCLEAR();
        gWorldGrid = nullptr;
        gTerrObjCount = 0;
    }
    void TearDown() override {
        for (int i = 0; i < gTerrObjCount; ++i) {
            if (gTerrObj[i]) {
                // Unlinked before it is freed, or the cell's list would keep a pointer to freed
                // memory.
                REMOLIST(gTerrObj[i], gTerrObj[i]->base);
                GOBJ_Free(gTerrObj[i]);
            }
            // The extension is freed apart from its object, and also at an index that has no
            // object.
            FreeIfSet(gTerrObjExt[i]);
            gTerrObj[i] = nullptr;
            gTerrObjExt[i] = nullptr;
        }
        gTerrObjCount = 0;
    }
    // A prop at world object index `index` standing at `at`.
    GOBJ* Place(int index, float x, float y, float z) {
        GOBJ* obj = GOBJ_New();
        obj->tag = OBJTAG_PROP + index;
        obj->base[0] = x;
        obj->base[1] = y;
        obj->base[2] = z;
        ADDOLIST(obj, obj->base);
        GOBJ_SetPosition(obj, obj->base);
        gTerrObj[index] = obj;
        // The count is one past the highest index used, whatever the order of placing; TearDown
        // relies on it to reach every prop.
        if (index >= gTerrObjCount) gTerrObjCount = index + 1;
        return obj;
    }
};

TEST_F(ObjectExtTest, MoverMovesTheRidersOfItsFilledSlotsOnly) {
    GOBJ* mover = Place(3, 100000, 0, 100000);
    GOBJ* first = Place(5, 100010, 64, 100020);
    GOBJ* second = Place(9, 99990, 64, 99980);
    GOBJ* bystander = Place(6, 100000, 64, 100000);
    ObjectExt* ext = gTerrObjExt[3] = NewObjectExt(3, OBJEXT_MOVER);
    EXPECT_EQ(ext->owner, 3);
    ext->mover.riders[0] = 5;
    ext->mover.riders[7] = 9;
    for (int k = 0; k < 3; ++k) {
        // The offset is mover minus rider, so a rider's place is mover minus offset. For the first
        // rider's height that is 0 - 64 = -64, and after the move 500 + 64 = 564.
        ext->mover.riderOffset[0][k] = mover->base[k] - first->base[k];
        ext->mover.riderOffset[7][k] = mover->base[k] - second->base[k];
    }
    // A heading of its own, so that a copy of the mover's 128 would show.
    first->angles[1] = 300;
    // The mover travels 20000 units (into the next grid cells) and turns; riders follow
    // without turning.
    mover->base[0] += 20000;
    mover->base[1] += 500;
    mover->angles[1] = 128;
    MoveMoverRiders(3);
    const float expectFirst[3] = {120010, 564, 100020}, expectSecond[3] = {119990, 564, 99980};
    for (int k = 0; k < 3; ++k) {
        EXPECT_FLOAT_EQ(first->base[k], expectFirst[k]);
        EXPECT_FLOAT_EQ(second->base[k], expectSecond[k]);
    }
    EXPECT_FLOAT_EQ(first->centre[1], 564 + first->halfHeight);
    EXPECT_FLOAT_EQ(first->angles[1], 300);
    EXPECT_FLOAT_EQ(second->angles[1], 0);
    // The bystander stood exactly where the mover did; only being listed as a rider counts, not
    // being near.
    EXPECT_FLOAT_EQ(bystander->base[0], 100000);
    // The first rider's x goes from cell 12 to cell 14 with z still in 12, so its cell number
    // changes from 3084 to 3596.
    EXPECT_EQ(first->gridCell, CellOf(first->base));
    EXPECT_EQ(second->gridCell, CellOf(second->base));
    EXPECT_EQ(bystander->gridCell, CellOf(bystander->base));
}

TEST_F(ObjectExtTest, FindMoverCarryingTakesTheLowestMover) {
    for (int i : {0, 2, 4, 7}) Place(i, 50000, 0, 50000);
    gTerrObjExt[4] = NewObjectExt(4, OBJEXT_MOVER);
    // Mover 2 is made after mover 4 and holds the rider in a later slot, so only its lower index
    // can make it win.
    gTerrObjExt[2] = NewObjectExt(2, OBJEXT_MOVER);
    gTerrObjExt[7] = NewObjectExt(7, OBJEXT_ITEM);  // an item extension lists nobody
    gTerrObjExt[4]->mover.riders[1] = 7;
    gTerrObjExt[2]->mover.riders[9] = 7;
    struct Case {
        // Index 0 must not match a slot that was never filled, nor must -1; nothing stands at 3.
        int index, mover;
    } cases[] = {{7, 2}, {0, -1}, {3, -1}, {-1, -1}};
    for (const Case& c : cases) EXPECT_EQ(FindMoverCarrying(c.index), c.mover) << c.index;
}

TEST_F(ObjectExtTest, CreatureRidesAPlatformUntilItsRowFallsOutOfUse) {
    GOBJ* platform = Place(1, 40000, 100, 40000);
    const int row = 12;
    MonsterData& m = Monster[row];
    m = MonsterData{};
    m.inUse = 1;
    GOBJ* body = GOBJ_New();
    body->tag = OBJTAG_MONSTER + row;
    m.obj = body;
    m.position[0] = 40000;
    m.position[2] = 40000;
    ADDOLIST(body, m.position);
    ObjectExt* ext = gTerrObjExt[1] = NewObjectExt(1, OBJEXT_CREATURE);
    ext->creature.row = row;
    // This offset is added, unlike a rider's, which is subtracted: 100 + 50 puts the creature at
    // 150. The creature also takes the platform's heading, which riders do not.
    ext->creature.offset[1] = 50;
    platform->base[0] = 60000;
    platform->angles[1] = 256;
    MoveMoverRiders(1);
    EXPECT_FLOAT_EQ(m.position[0], 60000);
    EXPECT_FLOAT_EQ(m.position[1], 150);
    EXPECT_FLOAT_EQ(m.angles[1], 256);
    EXPECT_EQ(body->gridCell, CellOf(m.position));

    // An inactive creature stays where it is.
    m.flags |= MONF_INACTIVE;
    platform->base[0] = 70000;
    MoveMoverRiders(1);
    EXPECT_FLOAT_EQ(m.position[0], 60000);

    // With the row out of use the next call frees the extension and clears its entry, so ext must
    // not be used after it.
    m.inUse = 0;
    MoveMoverRiders(1);
    EXPECT_EQ(gTerrObjExt[1], nullptr);
    MoveMoverRiders(1);  // no extension: nothing
    // The body is not in gTerrObj, so TearDown would miss it. The row is cleared last, because the
    // unlinking still needs its position and its obj would otherwise point to a freed body.
    REMOLIST(body, m.position);
    GOBJ_Free(body);
    m = MonsterData{};
}

TEST_F(ObjectExtTest, MovedChainMovesTheRidersOfPropsOnly) {
    GOBJ* lift = Place(2, 30000, 0, 30000);
    GOBJ* rider = Place(3, 30000, 10, 30000);
    GOBJ* item = Place(4, 31000, 0, 30000);
    GOBJ* itemRider = Place(5, 31000, 10, 30000);
    // Lift and item get the same extension and the same rise; the tag is the only difference that
    // matters here.
    item->tag = OBJTAG_ITEM + 4;
    for (int i : {2, 4}) {
        gTerrObjExt[i] = NewObjectExt(i, OBJEXT_MOVER);
        gTerrObjExt[i]->mover.riders[0] = i + 1;
        gTerrObjExt[i]->mover.riderOffset[0][1] = -10;
    }
    lift->base[1] = 400;
    item->base[1] = 400;
    lift->movedNext = item;
    MoveMovedChainRiders(lift);
    // 400 - (-10) = 410 for the lift's rider, while the item's rider keeps its 10.
    EXPECT_FLOAT_EQ(rider->base[1], 410);
    EXPECT_FLOAT_EQ(itemRider->base[1], 10);
    lift->movedNext = nullptr;
}

}  // namespace
