// Equipping, swapping, dropping and repairing through the hero's equipment rules, and the
// party's hit-point regeneration.
#include <gtest/gtest.h>

#include <cstring>

#include "characters/item_def.h"
#include "characters/item_instance.h"
#include "characters/party_roster.h"
#include "characters/pc_equipment.h"
#include "characters/pc_inventory.h"
#include "characters/pc_record.h"
#include "characters/pc_regen.h"
#include "characters/pc_stats.h"
#include "characters/pc_traits.h"
#include "characters/spell_table.h"
#include "creatures/monster_data.h"
#include "creatures/neighbour_services.h"
#include "net/net_state.h"
#include "shell/frame_clock.h"

namespace {

constexpr int kLongsword = 29;  // class 1 subtype 0, needs skill 2
constexpr int kBattleAxe = 68;  // two-handed, needs skill 3
constexpr int kWoodenShield = 70;
constexpr int kDevilsRing = 6;
constexpr int kGreaterHeal = 226;
constexpr int kRepairKit = 949;

class Equipment : public ::testing::Test {
protected:
    void SetUp() override {
        InitSpells();
        gNumItems = MakeITEMS();
        Stats_InitTables();
        std::memset(&gPCData[0], 0, sizeof(PCRecord));
        gPCData[0].level = 1;
        Monster[0].inUse = 1;
    }
    PCRecord& pc = gPCData[0];
    void Put(int slot, int item) { Item_MakeInstance(&pc.inventory[slot], item, ITEMAMOUNT_DEFINED); }
};

TEST_F(Equipment, EquipTargetFollowsTheSkillsAndTheSlotTable) {
    Put(0, kLongsword);
    Put(1, kDevilsRing);
    Put(2, kGreaterHeal);
    EXPECT_EQ(PCInv_EquipTarget(pc, 0, 131), -1) << "no sword skill";
    pc.skills[2].level = 1;
    EXPECT_EQ(PCInv_EquipTarget(pc, 0, 131), 131);
    EXPECT_EQ(PCInv_EquipTarget(pc, 1, -1), 129);
    EXPECT_EQ(PCInv_EquipTarget(pc, 1, 130), 130);
    EXPECT_EQ(PCInv_EquipTarget(pc, 2, 131), -1) << "a potion has no equipment slot";
    EXPECT_EQ(PCInv_EquipTarget(pc, 3, 131), 3) << "an empty slot is its own target";
}

TEST_F(Equipment, EquippingSwapsAndMarksTheWornItem) {
    pc.skills[2].level = 1;
    Put(0, kLongsword);
    PCInv_EquipItem(0, 131, 0);
    EXPECT_EQ(pc.inventory[131].itemId, kLongsword);
    EXPECT_TRUE(pc.inventory[131].flags & INST_EQUIPPED);
    EXPECT_EQ(pc.inventory[0].itemId, 0);
    EXPECT_EQ(pc.weaponSlots[0], 131) << "the weapon-slot table follows";
    PCInv_EquipItem(0, 131, 0);  // taken off into the empty slot
    EXPECT_EQ(pc.inventory[0].itemId, kLongsword);
    EXPECT_FALSE(pc.inventory[0].flags & INST_EQUIPPED);
}

TEST_F(Equipment, TwoHandedWeaponWithAShieldAndAFullInventoryIsRefused) {
    pc.skills[3].level = pc.skills[7].level = pc.skills[16].level = 1;
    Put(132, kWoodenShield);
    pc.inventory[132].flags |= INST_EQUIPPED;
    for (int s = 0; s < 120; ++s) Put(s, kLongsword);  // every weapon slot taken
    Put(5, kBattleAxe);
    PCInv_EquipItem(0, 131, 5);
    EXPECT_EQ(pc.inventory[132].itemId, kWoodenShield);
    EXPECT_EQ(pc.inventory[5].itemId, kBattleAxe);
    EXPECT_EQ(pc.inventory[131].itemId, 0);
}

TEST_F(Equipment, DroppingAnEquippedItemIsRefused) {
    Put(131, kLongsword);
    pc.inventory[131].flags |= INST_EQUIPPED;
    int dropped = gDroppedItemCount;
    PCInv_DropItem(131, 0);
    EXPECT_EQ(pc.inventory[131].itemId, kLongsword);
    Put(4, kGreaterHeal);
    PCInv_DropItem(4, 0);
    EXPECT_EQ(pc.inventory[4].itemId, 0);
    EXPECT_EQ(gDroppedItemCount, dropped + 1);
}

TEST_F(Equipment, RepairRaisesTheConditionToItsMaximumAtMost) {
    Put(0, kLongsword);
    pc.inventory[0].condition = 10;
    Put(1, kRepairKit);
    pc.skills[35].level = 100;  // power (1 x 5 + 100) x 5 = 525
    int r = PCInv_RepairItem(0, 0, 1);
    EXPECT_NE(r, -1);
    EXPECT_EQ(pc.inventory[0].condition, Item_Def(kLongsword).conditionMax);
    EXPECT_EQ(PCInv_RepairItem(0, 0, 2), -1) << "no kit in slot 2";
    EXPECT_EQ(PCInv_RepairItem(0, 1, 0), -1) << "a sword is no kit";
}

TEST_F(Equipment, UsableItemsByClassOrUseRule) {
    EXPECT_EQ(Item_IsUsable(kGreaterHeal), 1);
    EXPECT_EQ(Item_IsUsable(kLongsword), 0);
    EXPECT_EQ(Item_IsUsable(0), 0);
    EXPECT_EQ(Item_IsUsable(9999), 0);
}

TEST_F(Equipment, TraitTestNeedsALivingMember) {
    PC_SetTrait(&pc, 3);
    EXPECT_EQ(PC_TestTraitAlive(0, 3), 1);
    EXPECT_EQ(PC_TestTraitAlive(0, 4), 0);
    Monster[0].lifeState = LIFE_DEAD;
    EXPECT_EQ(PC_TestTraitAlive(0, 3), 0);
    EXPECT_EQ(PC_TestTraitAlive(8, 3), 0);
}

TEST_F(Equipment, SwapSlotsExchangesTheRecordsWhole) {
    Put(3, kLongsword);
    Put(7, kDevilsRing);
    PCInv_SwapSlots(0, 3, 7);
    EXPECT_EQ(pc.inventory[3].itemId, kDevilsRing);
    EXPECT_EQ(pc.inventory[7].itemId, kLongsword);
    PCInv_SwapSlots(0, 3, 405);  // out of range: nothing
    EXPECT_EQ(pc.inventory[3].itemId, kDevilsRing);
}

TEST_F(Equipment, RegenerationRestsFasterAndStopsForPoison) {
    gPartyCount = 1;
    gPartyList[0] = 0;
    gNetState.running = 0;
    pc.attributes[4][0] = 9;  // rate (1 + 9) x 0.1 = 1 point a second
    MonsterData& m = Monster[0];
    m.maxHitPoints = 100;
    struct Case {
        int bodyState, poison, expected;
    };
    const Case cases[] = {{BODY_NORMAL, 0, 50 + 2}, {BODY_RESTING, 0, 50 + 10}, {BODY_NORMAL, 3, 50}};
    for (const Case& c : cases) {
        m.hitPoints = 50;
        pc.hitPoints = 0;
        m.bodyState = static_cast<int16_t>(c.bodyState);
        m.statuses[6].value = c.poison;
        gPCHitPointAccum[0] = 0.0f;
        gFrameMs = 100;
        gFrameSec = 0.1f;
        for (int frame = 0; frame < 20; ++frame) Party_RegenTick();  // two seconds
        EXPECT_EQ(m.hitPoints, c.expected) << c.bodyState << " " << c.poison;
        EXPECT_EQ(pc.hitPoints, c.poison ? 0 : m.hitPoints) << "the record follows a change";
    }
}

}  // namespace
