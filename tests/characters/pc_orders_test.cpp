// Pending orders: a hero walks to the order's target and the order becomes its request once
// the hero is within reach; orders whose target went away, or whose hero fell, are cleared.
#include "characters/pc_orders.h"

#include <gtest/gtest.h>

#include "characters/spoke_character_services.h"
#include "net/msg_types.h"
#include "objects/object_defs.h"
#include "shell/level_services.h"
#include "shell/view_projection.h"
#include "tests/creatures/combat_fixture.h"
#include "tests/support/msg_probe.h"

namespace {

constexpr int kHero = 0;
constexpr int kChest = 40;  // world object index
// gTerrObjRecNo maps the chest's world index, 40, to this record number, which in turn indexes
// gPropRec, so both tables need an entry before an order can use the chest.
constexpr int kChestProp = 4;

// Extends the combat world with a hero in row 0 and one chest. The world tables hold raw pointers
// to this fixture's own members, so they are valid only between SetUp and TearDown.
struct Orders : vxtest::CombatWorld {
    GOBJ chest{};
    PropRecord chestRecord{};
    void SetUp() override {
        CombatWorld::SetUp();
        // gPCOrders is global, so an order left by an earlier test would otherwise still stand
        // here.
        for (PCOrder& o : gPCOrders) o = PCOrder{};
        Creature(kHero, 0, 0, 100, 128.0f);
        chest.radius = 300.0f;
        chest.halfHeight = 200.0f;
        gTerrObj[kChest] = &chest;
        gTerrObjRecNo[kChest] = kChestProp;
        gPropRec[kChestProp] = &chestRecord;
        // Half of this is 32768, the limit that the go-to test crosses with a destination at 40000
        // and stays inside with one at 5000.
        gViewFarDistance = 65536.0f;
    }
    void TearDown() override {
        // The chest dies with the fixture while the table lives on, so the pointer is taken out
        // first.
        gTerrObj[kChest] = nullptr;
        gPropRec[kChestProp] = nullptr;
    }
    // Keeps the chest on the hero's x, so z alone sets the distance between them.
    void PlaceChest(float z) {
        chest.base[0] = kX;
        chest.base[2] = kZ + z;
    }
    static void Order(int kind, int32_t target, int slot = 0) {
        // A full reset also drops the waiting mark of an earlier order, which setting the three
        // fields would leave behind.
        gPCOrders[kHero] = PCOrder{};
        gPCOrders[kHero].kind = static_cast<int16_t>(kind);
        gPCOrders[kHero].target = target;
        gPCOrders[kHero].slot = slot;
    }
};

}  // namespace

TEST_F(Orders, ObjectOrdersBecomeTheirRequestWithinReach) {
    struct Case {
        int kind;
        // For inspecting, 300 is the chest's radius and 256 the margin. With the hero's 128 the
        // edge lies at 684, so the chest is tried at 694 and then at 674.
        float reach;  // beyond the hero's radius, for this chest (radius 300)
        std::string request;
    } cases[] = {
        {PCORDER_TAKE, 768, vxtest::ProbeLine(Z4sys_reqitem, {0, kChest, 0})},
        {PCORDER_INSPECT, 300 + 256, vxtest::ProbeLine(Z4sys_inspect, {0, kChest})},
        {PCORDER_SWITCH, 512 + 512, vxtest::ProbeLine(Z4sys_hitsw, {0, kChest})},
        {PCORDER_SMASH, 512 + 512, vxtest::ProbeLine(Z4sys_smash, {0, kChest})},
        {PCORDER_FOUNTAIN, 512 + 128, vxtest::ProbeLine(Z4sys_fountain, {0, kChest})},
    };
    vxtest::ObjectRequestProbes requests(false);  // the request is all this test follows
    for (const Case& c : cases) {
        // A request sent in one case must not leave the hero busy for the next.
        gPCBusy[kHero] = 0;
        const float edge = 128.0f + c.reach;
        // Just out of reach: the hero keeps walking.
        PlaceChest(edge + 10.0f);
        Order(c.kind, kChest);
        // Empties the call record so the counts below belong to this case alone.
        ServiceCall_Clear();
        PCOrder_Execute(kHero);
        EXPECT_EQ(gPCOrders[kHero].kind, c.kind) << c.request;
        EXPECT_EQ(gPCOrders[kHero].waiting, 1) << c.request;
        EXPECT_EQ(ServiceCall_Count(c.request.c_str()), 0);
        // Within reach: the request goes out and the order is done.
        PlaceChest(edge - 10.0f);
        // The order is not given again: the waiting one is run a second time, and the chest's new
        // place is what lets it finish.
        PCOrder_Execute(kHero);
        EXPECT_EQ(ServiceCall_Count(c.request.c_str()), 1) << c.request;
        EXPECT_EQ(gPCOrders[kHero].kind, PCORDER_NONE) << c.request;
        EXPECT_EQ(gPCOrders[kHero].waiting, 0);
    }
}

TEST_F(Orders, AVanishedObjectOrAFallenHeroClearsTheOrder) {
    vxtest::ObjectRequestProbes requests;
    // Far outside the reach of a take order, so the order cannot end by being carried out.
    PlaceChest(5000.0f);
    gTerrObj[kChest] = nullptr;
    Order(PCORDER_TAKE, kChest);
    PCOrder_Execute(kHero);
    EXPECT_EQ(gPCOrders[kHero].kind, PCORDER_NONE);
    EXPECT_EQ(requests.Count(), 0u);

    // With the chest back in its table, the hero's life state is the one remaining reason to clear
    // the order.
    gTerrObj[kChest] = &chest;
    Order(PCORDER_TAKE, kChest);
    Monster[kHero].lifeState = LIFE_DOWNED;
    PCOrder_Execute(kHero);
    EXPECT_EQ(gPCOrders[kHero].kind, PCORDER_NONE);

    // Kinds with nothing to do here are kept as they are.
    Monster[kHero].lifeState = LIFE_ACTIVE;
    Order(5, kChest);
    PCOrder_Execute(kHero);
    EXPECT_EQ(gPCOrders[kHero].kind, 5);
}

TEST_F(Orders, GoToACreatureOrAPoint) {
    struct Case {
        const char* name;
        int target;  // creature row, or -1 for a point
        int lifeState;
        // The walking goal, as an offset from the hero. Target creatures stand at 6000 in each
        // case, so the last two rows differ in this value alone: 5000 keeps the order, 40000 drops
        // it.
        float destinationZ;
        bool stays;
    } cases[] = {
        {"a point not reached yet", -1, 0, 500, true},
        {"a point reached", -1, 0, 20, false},
        {"a dead hero is still a target", 1, LIFE_DEAD, 5000, true},
        {"a dead monster is not", 9, LIFE_DEAD, 5000, false},
        {"a living monster far off", 9, 0, 5000, true},
        {"beyond half the view distance", 9, 0, 40000, false},
    };
    for (const Case& c : cases) {
        if (c.target >= 0) Creature(c.target, 0, 6000).lifeState = static_cast<int16_t>(c.lifeState);
        Monster[kHero].destination[0] = kX;
        Monster[kHero].destination[2] = kZ + c.destinationZ;
        // A creature target is its row plus kOrderCreatureTag, which tells it from a plain object
        // index; a point order carries 0 and relies on the destination set above.
        Order(PCORDER_GOTO, c.target >= 0 ? kOrderCreatureTag + c.target : 0);
        PCOrder_Execute(kHero);
        EXPECT_EQ(gPCOrders[kHero].kind != PCORDER_NONE, c.stays) << c.name;
    }
}

// The same order is run under two action modes. A wrong mode drops the order and leaves the item
// in slot 3, while mode 13 empties the slot and puts the hero in the giving state.
TEST_F(Orders, GivingNeedsTheGiveModeAndAnItem) {
    Creature(1, 0, 600);
    gPCData[kHero].inventory[3].itemId = 29;
    gPCActionMode[kHero] = ACTMODE_STANCE;
    Order(PCORDER_GIVE, 1, 3);
    PCOrder_Execute(kHero);
    EXPECT_EQ(gPCOrders[kHero].kind, PCORDER_NONE) << "not holding anything out";
    EXPECT_EQ(gPCData[kHero].inventory[3].itemId, 29);

    gPCActionMode[kHero] = 13;
    // The refused attempt cleared the order, so it has to be given anew.
    Order(PCORDER_GIVE, 1, 3);
    PCOrder_Execute(kHero);
    EXPECT_EQ(gPCOrders[kHero].kind, PCORDER_NONE);
    EXPECT_EQ(gPCData[kHero].inventory[3].itemId, 0) << "handed over";
    EXPECT_EQ(Monster[kHero].actionState, ACTION_GIVING);
}

// PCOrder_Clear takes a row number or a negative code: -1 clears the rows owned by the local
// player, and -2 clears the whole table.
TEST_F(Orders, ClearingByOwner) {
    gNetState.running = 1;
    gNetState.localPlayerId = 7;
    for (int row = 0; row < kPartySize; ++row) {
        gPCOrders[row].kind = PCORDER_TAKE;
        // Rows 0 to 3 belong to the local player, 7, and the rest to player 9, so -1 must stop
        // short of row 4.
        gPCData[row].owner = row < 4 ? 7 : 9;
    }
    PCOrder_Clear(-1);
    for (int row = 0; row < kPartySize; ++row) EXPECT_EQ(gPCOrders[row].kind != PCORDER_NONE, row >= 4) << row;
    // Row 5 belongs to player 9: a row given by number is cleared whoever owns it.
    PCOrder_Clear(5);
    EXPECT_EQ(gPCOrders[5].kind, PCORDER_NONE);
    PCOrder_Clear(-2);
    for (const PCOrder& o : gPCOrders) EXPECT_EQ(o.kind, PCORDER_NONE);
}
