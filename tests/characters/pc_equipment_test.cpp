// Equipping, swapping, dropping and repairing through the hero's equipment rules, the item
// sort order, the usable flag and the action bar, and the party's hit-point regeneration.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <utility>
#include <vector>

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
#include "net/inventory_messages.h"
#include "net/msg_types.h"
#include "tests/support/msg_probe.h"
#include "net/net_state.h"
#include "shell/frame_clock.h"

namespace {

// These ids index the table that MakeITEMS fills. The tests below use slot numbers directly: 0 to
// 119 hold carried items, 121 the amulet, 123 body armour, 128 bracers, 129 and 130 rings, 131 the
// main hand, 132 the off hand and 133 the third slot.
constexpr int kLongsword = 29;  // class 1 subtype 0, needs skill 2
constexpr int kBattleAxe = 68;  // two-handed, needs skill 3
constexpr int kWoodenShield = 70;
constexpr int kDevilsRing = 6;
constexpr int kGreaterHeal = 226;
constexpr int kRepairKit = 949;
constexpr int kDagger = 79;    // off-hand capable (flag 0x20), needs skill 1
constexpr int kShortBow = 85;  // third slot, needs skill 10
constexpr int kThrowingKnife = 270;
constexpr int kLeatherDoublet = 166;  // body armour, needs skill 11
constexpr int kBracers = 5;           // jewellery subtype 4, needs skill 13
constexpr int kAmulet = 601;
constexpr int kMagusStaff = 77;  // subtype 3 with flag 0x20000: main hand
constexpr int kTotem = 323;      // subtype 3 without it: third slot

// The hero under test is spread over two globals with the same row number: gPCData[0] holds the
// record with its inventory, and Monster[0] the creature row with life state, hit points and
// copies of many totals. A change to equipment has to reach both, so several tests compare them.
class Equipment : public ::testing::Test {
protected:
    void SetUp() override {
        InitSpells();
        gNumItems = MakeITEMS();
        Stats_InitTables();
        // Zeroed bytes give empty slots, no skill levels and sex 0, so a test passes an equipment
        // rule by exactly the skills it sets itself.
        std::memset(&gPCData[0], 0, sizeof(PCRecord));
        gPCData[0].level = 1;
        Monster[0].inUse = 1;
    }
    PCRecord& pc = gPCData[0];
    // Writes a new instance straight into the slot and bypasses the equipment rules: no skill is
    // checked and INST_EQUIPPED is not set. A test that puts an item into an equipment slot this
    // way adds the flag itself.
    void Put(int slot, int item) { Item_MakeInstance(&pc.inventory[slot], item, ITEMAMOUNT_DEFINED); }
};

// The result is the slot the item may go to, or -1 when it may go nowhere. A ring asked for with
// -1 gets the first ring slot, 129, while a request for 130 is kept.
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

// Equipping is an exchange between the two slots, so the same call made twice is a round trip: the
// second time slot 0 is empty, the worn sword moves into it and loses its equipped flag.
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
    // Skills 3 and 7 allow the axe and 16 the shield, so the refusal below can come only from the
    // lack of room for the shield, not from a missing skill.
    pc.skills[3].level = pc.skills[7].level = pc.skills[16].level = 1;
    Put(132, kWoodenShield);
    pc.inventory[132].flags |= INST_EQUIPPED;
    // Slots 0 to 119 are the whole carried range. The axe then replaces the sword in slot 5, which
    // leaves the shield no empty slot to go to, and the refused call must leave all three checked
    // slots as they were.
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
    // The probe has to exist before the first drop. Its size covers the drop message's fixed part
    // plus the item instance that travels with it.
    const vxtest::MsgProbe drops(Z4sys_dropitem, kMsgDropItemSize + sizeof(ItemInstance));
    PCInv_DropItem(131, 0);
    EXPECT_EQ(pc.inventory[131].itemId, kLongsword);
    Put(4, kGreaterHeal);
    PCInv_DropItem(4, 0);
    EXPECT_EQ(pc.inventory[4].itemId, 0);
    // One message for two calls also shows that the refused drop of the worn sword sent no
    // request.
    ASSERT_EQ(drops.seen().size(), 1u) << "the drop request, handled here in single player";
    EXPECT_EQ(drops.word(0, 4), kGreaterHeal);
}

TEST_F(Equipment, RepairRaisesTheConditionToItsMaximumAtMost) {
    Put(0, kLongsword);
    // From 10 a power of 525 would reach 535, so the result must stop at the definition's
    // conditionMax.
    pc.inventory[0].condition = 10;
    Put(1, kRepairKit);
    pc.skills[35].level = 100;  // power (1 x 5 + 100) x 5 = 525
    int r = PCInv_RepairItem(0, 0, 1);
    EXPECT_NE(r, -1);
    EXPECT_EQ(pc.inventory[0].condition, Item_Def(kLongsword).conditionMax);
    // The second argument is the slot of the damaged item and the third the slot of the kit. A kit
    // slot that is empty or holds something else gives -1, which is distinct from the 0 returned
    // for a kit without power.
    EXPECT_EQ(PCInv_RepairItem(0, 0, 2), -1) << "no kit in slot 2";
    EXPECT_EQ(PCInv_RepairItem(0, 1, 0), -1) << "a sword is no kit";
}

TEST_F(Equipment, UsableItemsByClassOrUseRule) {
    EXPECT_EQ(Item_IsUsable(kGreaterHeal), 1);
    EXPECT_EQ(Item_IsUsable(kLongsword), 0);
    EXPECT_EQ(Item_IsUsable(0), 0);
    EXPECT_EQ(Item_IsUsable(9999), 0);
}

// The answer joins two sources, the trait bits in the record and the life state in the creature
// row. Trait 3 stays set throughout, yet the result falls to 0 once Monster[0] is dead.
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
    // Slot 404 is still an inventory slot, so 405 tests the exact boundary; the call must leave
    // slot 3 untouched.
    PCInv_SwapSlots(0, 3, 405);  // out of range: nothing
    EXPECT_EQ(pc.inventory[3].itemId, kDevilsRing);
}

// Each case runs 20 frames of 0.1 seconds. At 1 point a second that gives 50 + 2; resting gives 50
// + 10, five times the rate. A regenPercent of 0 means the normal rate and not a standstill, while
// 50 halves it to 50 + 1.
TEST_F(Equipment, RegenerationRestsFasterAndStopsForPoison) {
    gPartyCount = 1;
    gPartyList[0] = 0;
    gNetState.running = 0;
    // Column 0 is the effective attribute, the one the rate is taken from. It can be written
    // directly because nothing in this test recalculates the statistics from the base in column 1.
    pc.attributes[4][0] = 9;  // rate (1 + 9) x 0.1 = 1 point a second
    MonsterData& m = Monster[0];
    m.maxHitPoints = 100;
    struct Case {
        int bodyState, poison, expected;
        int regenPercent = 0, combatMs = 0;
    };
    const Case cases[] = {{BODY_NORMAL, 0, 50 + 2},
                          {BODY_RESTING, 0, 50 + 10},
                          {BODY_NORMAL, 3, 50},
                          {BODY_NORMAL, 0, 50 + 1, 50},    // equipment at 50%: half speed
                          {BODY_NORMAL, 0, 50, 0, 9000}};  // fighting: nothing
    for (const Case& c : cases) {
        m.hitPoints = 50;
        // Deliberately different from the creature row's 50, so that the last check can tell
        // whether the tick wrote the record: it stays 0 when no point was gained and otherwise
        // matches the row.
        pc.hitPoints = 0;
        m.bodyState = static_cast<int16_t>(c.bodyState);
        m.statuses[6].value = c.poison;
        // A frame yields a fraction of a point, 0.1 at the normal rate, which is collected here
        // until a whole point is due. A remainder from the previous case would shift the count.
        gPCHitPointAccum[0] = 0.0f;
        pc.regenPercent = c.regenPercent;
        gPCCombatTimer[0] = c.combatMs;
        gFrameMs = 100;
        gFrameSec = 0.1f;
        // The 20 frames cover 2000 ms, so the 9000 ms combat timer of the last case cannot run out
        // during the loop.
        for (int frame = 0; frame < 20; ++frame) Party_RegenTick();  // two seconds
        EXPECT_EQ(m.hitPoints, c.expected) << c.bodyState << " " << c.poison;
        EXPECT_EQ(pc.hitPoints, c.expected == 50 ? 0 : m.hitPoints) << "the record follows a change";
    }
}

// This lookup takes no hero and so knows nothing of skills or sex. A preferred slot is honoured
// only if the item fits there: the dagger keeps 132, but the longsword asked for 132 goes to 131
// and a ring asked for 132 goes to 129.
TEST_F(Equipment, EquipSlotFollowsClassSubtypeAndTheAskedSlot) {
    struct Case {
        int item, preferred, slot;
    } cases[] = {
        {kDagger, 132, 132},
        {kDagger, -1, 131},
        {kLongsword, 132, 131},
        {kMagusStaff, -1, 131},
        {kTotem, -1, 133},
        {kShortBow, 131, 133},
        {kDevilsRing, 130, 130},
        {kDevilsRing, 132, 129},
        {kWoodenShield, -1, 132},
        {kGreaterHeal, 131, -1},
        {0, 131, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Item_EquipSlotFor(c.item, c.preferred), c.slot) << c.item << " asked " << c.preferred;
}

// The permission is tested per slot: a dagger needs skill 1 in the main hand but skills 1 and 8 in
// the off hand, and the battle axe needs skill 3 as well as 7. Sex 1 stands for a heroine.
TEST_F(Equipment, CanEquipByHandSkillsAndSex) {
    // The restriction is written into the item table for this test, so that the two amulet rows
    // differ by the hero's sex alone.
    gItemData[kAmulet].flags |= ITEM_FEMALE_ONLY;
    struct Case {
        const char* what;
        int item, equipSlot;
        std::initializer_list<int> skills;
        int sex, expected;
    } cases[] = {
        {"dagger in the main hand", kDagger, 131, {1}, 0, 1},
        {"its required skill", kDagger, 131, {}, 0, 0},
        {"dagger in the off hand", kDagger, 132, {1, 8}, 0, 1},
        {"off hand needs skill 8", kDagger, 132, {1}, 0, 0},
        {"sword not made for the off hand", kLongsword, 132, {2, 8}, 0, 0},
        {"two-handed needs skill 7", kBattleAxe, 131, {3}, 0, 0},
        {"two-handed with it", kBattleAxe, 131, {3, 7}, 0, 1},
        {"shield", kWoodenShield, 132, {16}, 0, 1},
        {"shield needs skill 16", kWoodenShield, 132, {}, 0, 0},
        {"no shield in the main hand", kWoodenShield, 131, {16}, 0, 0},
        {"bow", kShortBow, 133, {10}, 0, 1},
        {"bow needs skill 10", kShortBow, 133, {9}, 0, 0},
        {"thrown needs skill 9", kThrowingKnife, 133, {}, 0, 0},
        {"armour needs its skill", kLeatherDoublet, 123, {}, 0, 0},
        {"armour", kLeatherDoublet, 123, {11}, 0, 1},
        {"bracers need their skill", kBracers, 128, {}, 0, 0},
        {"a ring needs nothing", kDevilsRing, 129, {}, 0, 1},
        {"for heroines only", kAmulet, 121, {}, 0, 0},
        {"worn by a heroine", kAmulet, 121, {}, 1, 1},
        {"a potion is never worn", kGreaterHeal, 121, {}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Without this a skill granted for one row would carry over and let a later row pass that
        // expects a refusal.
        std::memset(pc.skills, 0, sizeof pc.skills);
        for (int k : c.skills) pc.skills[k].level = 1;
        pc.sex = static_cast<int16_t>(c.sex);
        Put(0, c.item);
        EXPECT_EQ(PC_CanEquip(pc, 0, c.equipSlot), c.expected);
        // The class test ignores skills, sex and the asked slot. A dagger without skill 1 gives 0
        // from PC_CanEquip but still 1 here; the potion alone gives 0 in both.
        EXPECT_EQ(PC_IsWearableClass(pc, 0), c.item == kGreaterHeal ? 0 : 1);
    }
}

// Each case puts one property of value 7 on a ring, wears it and takes it off again. The field
// must rise by exactly 7 and return to its old value, so a bonus applied twice or left behind
// shows up.
TEST_F(Equipment, EquipAndUnequipChangeTheStatisticsByPropertyCode) {
    ItemDef& ring = gItemData[kDevilsRing];
    std::memset(ring.bonus, 0, sizeof ring.bonus);  // only the instance's property counts
    // Sets the baseline from the bare hero before the first reading; the record was only zeroed
    // until now.
    PC_RecalcStats(&pc);
    using Field = int (*)();
    // Codes and array indices do not run in step: code 8 is index 3 in the record but index 2 in
    // the creature row, and codes 17 and 19 reach resistances 4 and 2. The fields are functions,
    // so that the same entry can be read before and after equipping.
    struct Case {
        int code;
        Field field;
        Field creatureField;  // the creature row's copy, when it keeps one
    } cases[] = {
        {1, [] { return int{gPCData[0].attributes[0][0]}; }, [] { return int{Monster[0].attributes[0]}; }},
        {4, [] { return int{gPCData[0].attributes[3][0]}; }, [] { return int{Monster[0].attributes[3]}; }},
        {6, [] { return int{gPCData[0].attributes[5][0]}; }, [] { return int{Monster[0].attributes[5]}; }},
        {7, [] { return int{gPCData[0].armourTotal}; }, [] { return int{Monster[0].combatValues[2]}; }},
        {8, [] { return int{gPCData[0].bonusTotals[3]}; }, [] { return int{Monster[0].bonusTotals[2]}; }},
        {9, [] { return int{gPCData[0].bonusTotals[1]}; }, [] { return int{Monster[0].bonusTotals[1]}; }},
        {10, [] { return int{gPCData[0].bonusTotals[6]}; }, nullptr},
        {11, [] { return int{gPCData[0].bonusTotals[4]}; }, [] { return int{Monster[0].bonusTotals[4]}; }},
        {12, [] { return int{gPCData[0].handBonus[0]}; }, nullptr},
        {13, [] { return int{gPCData[0].bonusTotals[7]}; }, nullptr},
        {14, [] { return int{gPCData[0].bonusTotals[5]}; }, [] { return int{Monster[0].bonusTotals[5]}; }},
        {15, [] { return int{gPCData[0].resistances[0][1]}; }, [] { return int{Monster[0].resistances[0]}; }},
        {16, [] { return int{gPCData[0].resistances[1][1]}; }, [] { return int{Monster[0].resistances[1]}; }},
        {17, [] { return int{gPCData[0].resistances[4][1]}; }, [] { return int{Monster[0].resistances[4]}; }},
        {18, [] { return int{gPCData[0].resistances[3][1]}; }, [] { return int{Monster[0].resistances[3]}; }},
        {19, [] { return int{gPCData[0].resistances[2][1]}; }, [] { return int{Monster[0].resistances[2]}; }},
        {20, [] { return int{gPCData[0].resistances[5][1]}; }, [] { return int{Monster[0].resistances[5]}; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        const int before = c.field();
        Put(0, kDevilsRing);
        pc.inventory[0].propertyCode[2] = static_cast<int16_t>(c.code);
        pc.inventory[0].propertyValue[2] = 7;
        PCInv_EquipItem(0, 129, 0);
        // A fatal check, because the sums below mean nothing if the ring was never put on.
        ASSERT_EQ(pc.inventory[129].itemId, kDevilsRing);
        EXPECT_EQ(c.field(), before + 7);
        if (c.creatureField) {
            EXPECT_EQ(c.creatureField(), c.field()) << "the creature row follows";
        }
        PCInv_EquipItem(0, 129, 0);  // taken off again
        EXPECT_EQ(pc.inventory[0].itemId, kDevilsRing);
        EXPECT_EQ(c.field(), before);
        pc.inventory[0] = ItemInstance{};
    }
    pc.attributes[4][1] = 30;  // the maximum hit points follow the effective attribute 4 of a ring's code 5
    Put(0, kDevilsRing);
    pc.inventory[0].propertyCode[0] = 5;
    pc.inventory[0].propertyValue[0] = 7;
    // The base attribute was written directly, so the totals must be brought up to date first.
    // Otherwise the baseline would still belong to attribute 0, and the growth below would appear
    // even if the ring added nothing.
    PC_RecalcStats(&pc);
    const int bare = pc.maxHitPoints;
    PCInv_EquipItem(0, 129, 0);
    EXPECT_GT(pc.maxHitPoints, bare);
    EXPECT_EQ(Monster[0].maxHitPoints, pc.maxHitPoints);
}

// The counterpart to the refusal with a full inventory: here there is room, so the item in the way
// is sent to a carried slot and the exchange goes through, in both directions.
TEST_F(Equipment, OffHandItemMovesATwoHandedWeaponOutFirst) {
    pc.skills[3].level = pc.skills[7].level = pc.skills[16].level = 1;
    Put(10, kBattleAxe);
    PCInv_EquipItem(0, 131, 10);
    ASSERT_EQ(pc.inventory[131].itemId, kBattleAxe);
    Put(11, kWoodenShield);
    PCInv_EquipItem(0, 132, 11);
    EXPECT_EQ(pc.inventory[132].itemId, kWoodenShield);
    EXPECT_TRUE(pc.inventory[132].flags & INST_EQUIPPED);
    EXPECT_EQ(pc.inventory[131].itemId, 0);
    const int axe = PCInv_FindItem(pc, kBattleAxe);
    // Fatal because -1 would be used as an index into the inventory two lines on.
    ASSERT_GE(axe, 0);
    EXPECT_LT(axe, 120) << "back among the carried items";
    EXPECT_FALSE(pc.inventory[axe].flags & INST_EQUIPPED);
    EXPECT_EQ(pc.weaponSlots[0], kNoSlot) << "no weapon in hand: the natural weapon";
    PCInv_EquipItem(0, 131, axe);  // and the axe in turn sends the shield back
    EXPECT_EQ(pc.inventory[131].itemId, kBattleAxe);
    EXPECT_EQ(pc.inventory[132].itemId, 0);
    EXPECT_GE(PCInv_FindItem(pc, kWoodenShield), 0);
    // By now this index names the slot the axe has left, not the axe itself. The call must do
    // nothing, whatever that slot holds.
    PCInv_EquipItem(0, 5, axe);  // a bag slot is no equipment slot
    EXPECT_EQ(pc.inventory[131].itemId, kBattleAxe);
}

// Power is (toolLevel x 5 + skill) x 5 and is added to the condition: level 1 without skill gives
// 25, so 10 becomes 35; skill 2 with level 0 gives 10, so 10 becomes 20. With both at 0 the call
// returns 0 and the stack of three stays whole.
TEST_F(Equipment, RepairWithoutPowerRepairsNothingAndKeepsTheKit) {
    struct Case {
        int toolLevel, skill, condition, conditionAfter;
    } cases[] = {{0, 0, 10, 10}, {1, 0, 10, 35}, {0, 2, 10, 20}};
    for (const Case& c : cases) {
        gItemData[kRepairKit].toolLevel = static_cast<int16_t>(c.toolLevel);
        pc.skills[35].level = c.skill;
        Put(0, kLongsword);
        pc.inventory[0].condition = c.condition;
        Put(1, kRepairKit);
        pc.inventory[1].count = 3;
        int r = PCInv_RepairItem(0, 0, 1);
        EXPECT_EQ(pc.inventory[0].condition, c.conditionAfter) << c.toolLevel << " " << c.skill;
        if (c.conditionAfter == c.condition) {
            EXPECT_EQ(r, 0);
            EXPECT_EQ(pc.inventory[1].count, 3) << "no charge used";
        }
    }
}

TEST_F(Equipment, SortOrderRanksClassesThenSubtypes) {
    // The rank tables read below are filled here; the fixture's SetUp does not do it.
    Item_InitSortOrder();
    // A bag in store order: sorted by class rank, then subtype rank, else kept in order.
    std::vector<int> bag = {kGreaterHeal, kAmulet,       kDevilsRing,    kLeatherDoublet, kShortBow, kLongsword,
                            kBracers,     kWoodenShield, kThrowingKnife, kRepairKit,      86 /* arrows */};
    // Pairs compare by their first part and use the second only on a tie, so the class rank
    // decides and the subtype rank orders items within one class.
    auto rank = [](int id) {
        const ItemDef& d = Item_Def(id);
        return std::pair{gItemClassOrder[d.itemClass], gItemSubtypeOrder[d.itemClass][d.subtype]};
    };
    // The sort must be stable: items of equal class and subtype rank keep the order they had in
    // the bag.
    std::stable_sort(bag.begin(), bag.end(), [&](int a, int b) { return rank(a) < rank(b); });
    const std::vector<int> sorted = {kLongsword,      kShortBow,     kThrowingKnife, 86,
                                     kLeatherDoublet, kWoodenShield, kBracers,       kAmulet,
                                     kDevilsRing,     kGreaterHeal,  kRepairKit};
    EXPECT_EQ(bag, sorted);
    EXPECT_EQ(gItemSubtypeOrder[ITEMCLASS_POTION][0], 0) << "classes without subtype ranks";
}

// Spell 145 is barred while the combat timer runs, and spell 122 when a chosen target is too far
// away; without a target it stays usable. The limit lies somewhere between 300 and 5000, and the
// test does not pin it closer.
TEST_F(Equipment, UsableFlagMarksSpellItemsThatCannotBeCastNow) {
    constexpr int kFightSpellItem = 900, kNearSpellItem = 901, kOtherSpellItem = 902;
    auto spellItem = [](int id, int itemClass, int spell) {
        // Starts from a blank definition, so nothing of the item that had this id can influence
        // the result.
        gItemData[id] = ItemDef{};
        gItemData[id].itemClass = static_cast<int16_t>(itemClass);
        gItemData[id].spellId = static_cast<int16_t>(spell);
    };
    spellItem(kFightSpellItem, ITEMCLASS_SPELL4, 145);
    spellItem(kNearSpellItem, ITEMCLASS_SPELL3, 122);
    spellItem(kOtherSpellItem, ITEMCLASS_SPELL3, 121);
    Monster[8] = MonsterData{};
    Monster[8].inUse = 1;
    Monster[8].height = Monster[0].height = 1600;
    struct Case {
        const char* what;
        int item, combatMs, target;
        float distance;
        bool unusable;
    } cases[] = {
        {"out of a fight", kFightSpellItem, 0, -1, 0, false},
        {"in a fight", kFightSpellItem, 3000, -1, 0, true},
        {"no target", kNearSpellItem, 0, -1, 0, false},
        {"target close by", kNearSpellItem, 0, 8, 300, false},
        {"target far off", kNearSpellItem, 0, 8, 5000, true},
        {"any other spell", kOtherSpellItem, 3000, 8, 5000, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        gPCCombatTimer[0] = c.combatMs;
        Monster[0].targetRow = c.target;
        Monster[8].position[0] = c.distance;
        Put(40, c.item);
        // Starting from the set flag makes the usable cases meaningful: the update has to clear
        // it, not merely refrain from setting it.
        pc.inventory[40].flags = INST_UNUSABLE;  // whatever it was, it is refreshed
        PCInv_UpdateUsableFlag(0, 40, c.item);
        EXPECT_EQ((pc.inventory[40].flags & INST_UNUSABLE) != 0, c.unusable);
    }
    // The timer is a global that SetUp does not reset, and the last case leaves it at 3000.
    gPCCombatTimer[0] = 0;
}

// An entry remembers both a slot and the item id it was set with. ActionBar_DropSlot takes nothing
// out of the inventory; it compares the slot's present item with the remembered id and forgets the
// entry if they differ.
TEST_F(Equipment, ActionBarForgetsEntriesWhoseSlotLostItsItem) {
    Put(3, kGreaterHeal);
    Put(4, kDevilsRing);
    ActionBar_Clear(&pc);
    ActionBar_Set(&pc, 0, 3);
    ActionBar_Set(&pc, 1, 4);
    ActionBar_Set(&pc, 5, 3);
    ActionBar_Set(&pc, 14, 3);  // second row: not the slot keys' row
    ActionBar_DropSlot(0, 3);
    EXPECT_EQ(pc.actionBar[0].kind, 1) << "the slot still holds its item";
    // The slot has to be emptied before the call, since the call judges by what the inventory
    // holds at that moment.
    pc.inventory[3] = ItemInstance{};
    ActionBar_DropSlot(0, 3);
    for (int e : {0, 5}) {
        EXPECT_EQ(pc.actionBar[e].kind, 0);
        EXPECT_EQ(pc.actionBar[e].slot, -1);
        EXPECT_EQ(pc.actionBar[e].itemId, kGreaterHeal) << "the item id stays";
    }
    EXPECT_EQ(pc.actionBar[14].slot, 3);
    EXPECT_EQ(pc.actionBar[1].slot, 4) << "other slots are left alone";
    // A slot that is filled again still counts as lost: entry 1 remembers the ring, and slot 4 now
    // holds a sword.
    Put(4, kLongsword);  // another item in the slot
    ActionBar_DropSlot(0, 4);
    EXPECT_EQ(pc.actionBar[1].kind, 0);
    // Forgotten entries carry slot -1 themselves, so this value does occur in the bar. The call
    // just has to return.
    ActionBar_DropSlot(0, -1);
}

}  // namespace
