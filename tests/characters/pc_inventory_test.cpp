#include <gtest/gtest.h>

#include <cstring>

#include "characters/item_def.h"
#include "characters/pc_inventory.h"
#include "characters/pc_record.h"
#include "characters/pc_stats.h"
#include "characters/spell_table.h"
#include "creatures/monster_data.h"
#include "net/inventory_messages.h"
#include "net/msg_types.h"
#include "tests/support/msg_probe.h"
#include "shell/random.h"

namespace {

class PCInventoryTest : public ::testing::Test {
protected:
    void SetUp() override {
        InitSpells();
        gNumItems = MakeITEMS();
        Stats_InitTables();
        std::memset(&pc, 0, sizeof pc);
        pc.level = 1;
    }
    PCRecord pc;
};

TEST_F(PCInventoryTest, FreeSlotByClass) {
    struct Case {
        int item, slot;
    } cases[] = {
        {29, 0},   {86, 0},  {27, 20},  {70, 20},  {165, 20}, {6, 40},  {60, 60},   {708, 60}, {198, 60},
        {117, 80}, {67, 80}, {122, 80}, {81, 100}, {30, 340}, {8, 390}, {952, 300}, {61, 60},  // a school-0 spell item
                                                                                               // the hero cannot use
                                                                                               // yet
        {0, -1},   {-4, -1},
    };
    for (const Case& c : cases) EXPECT_EQ(PCInv_FindFreeSlot(pc, c.item), c.slot) << c.item;
    pc.skills[18].level = 1;  // school 0
    pc.level = 8;  // spell 3 needs level 8
    EXPECT_EQ(PCInv_FindFreeSlot(pc, 61), 140);
    pc.level = 7;
    EXPECT_EQ(PCInv_FindFreeSlot(pc, 61), 60);
    // Full ranges overflow into 100..119, then anywhere below 120; ranges without overflow do not.
    for (int s = 0; s < 20; ++s) pc.inventory[s].itemId = 79;
    EXPECT_EQ(PCInv_FindFreeSlot(pc, 29), 100);
    for (int s = 100; s < 120; ++s) pc.inventory[s].itemId = 79;
    EXPECT_EQ(PCInv_FindFreeSlot(pc, 29), 20);
    for (int s = 390; s < 405; ++s) pc.inventory[s].itemId = 8;
    EXPECT_EQ(PCInv_FindFreeSlot(pc, 9), -1);
}

TEST_F(PCInventoryTest, AddsStacksFindsRemoves) {
    int gold = -1;
    EXPECT_EQ(PCInv_AddItem(&pc, -1, 86, ITEMAMOUNT_NEW, nullptr, &gold), 0);
    EXPECT_EQ(gold, 0);
    EXPECT_EQ(pc.inventory[0].count, 100);
    EXPECT_EQ(PCInv_AddItem(&pc, -1, 86, ITEMAMOUNT_ONE, nullptr, nullptr), 0);
    EXPECT_EQ(pc.inventory[0].count, 101);
    // A stack in the quick range wins over a free slot in the class range.
    ItemInstance potion;
    Item_MakeInstance(&potion, 60, ITEMAMOUNT_NEW);
    pc.inventory[105] = potion;
    EXPECT_EQ(PCInv_AddItem(&pc, -1, 60, ITEMAMOUNT_DEFINED, nullptr, nullptr), 105);
    EXPECT_EQ(pc.inventory[105].count, 2);
    // A non-stacking item takes a new slot each time.
    EXPECT_EQ(PCInv_AddItem(&pc, -1, 29, ITEMAMOUNT_NEW, nullptr, nullptr), 1);
    EXPECT_EQ(PCInv_AddItem(&pc, -1, 29, ITEMAMOUNT_NEW, nullptr, nullptr), 2);
    EXPECT_EQ(PCInv_FindItem(pc, 29), 1);
    EXPECT_EQ(PCInv_FindItemSlot(pc, 29), 1);
    // A ready instance keeps its bytes but loses the equipped bits.
    ItemInstance ready;
    Item_MakeInstance(&ready, 27, ITEMAMOUNT_NEW);
    ready.flags |= INST_EQUIPPED | INST_STORE_CLEARED;
    ready.condition = 17;
    int slot = PCInv_AddItem(&pc, -1, 27, ITEMAMOUNT_INSTANCE, &ready, nullptr);
    EXPECT_EQ(slot, 20);
    EXPECT_EQ(pc.inventory[20].condition, 17);
    EXPECT_EQ(pc.inventory[20].flags, INST_KNOWN);
    // Removing without a row clears only the id.
    EXPECT_EQ(PCInv_RemoveItem(&pc, -1, 27), 20);
    EXPECT_EQ(pc.inventory[20].itemId, 0);
    EXPECT_EQ(pc.inventory[20].condition, 17);
    EXPECT_EQ(PCInv_RemoveItem(&pc, -1, 27), -1);
    // Spell items: a copy goes to the school range once it opens, and never stacks there.
    EXPECT_EQ(PCInv_AddItem(&pc, -1, 61, ITEMAMOUNT_DEFINED, nullptr, nullptr), 60);
    pc.skills[18].level = 2;
    pc.level = 10;
    EXPECT_EQ(PCInv_AddItem(&pc, -1, 61, ITEMAMOUNT_DEFINED, nullptr, nullptr), 140);
    EXPECT_EQ(PCInv_AddItem(&pc, -1, 61, ITEMAMOUNT_DEFINED, nullptr, nullptr), 60);
    EXPECT_EQ(pc.inventory[60].count, 2);
    EXPECT_EQ(pc.inventory[140].count, 1);
    // No room without a row: the item is lost. With a row: dropped at the hero's feet.
    for (int s = 390; s < 405; ++s) pc.inventory[s].itemId = 8;
    EXPECT_EQ(PCInv_AddItem(&pc, -1, 9, ITEMAMOUNT_NEW, nullptr, nullptr), -1);
    gPCData[0] = pc;
    Monster[0].inUse = 1;
    const vxtest::MsgProbe drops(Z4sys_dropitem, kMsgDropItemSize + sizeof(ItemInstance));
    EXPECT_EQ(PCInv_AddItem(&gPCData[0], 0, 9, ITEMAMOUNT_NEW, nullptr, nullptr), -1);
    ASSERT_EQ(drops.seen().size(), 1u) << "the drop request, handled here in single player";
    EXPECT_EQ(drops.word(0, 4), 9);
}

TEST_F(PCInventoryTest, MoneyGoesToGold) {
    gRandSeed = 777;
    int gold = 0;
    EXPECT_EQ(PCInv_AddItem(&pc, -1, 731, ITEMAMOUNT_NEW, nullptr, &gold), 0);
    EXPECT_EQ(gold, 1000);
    EXPECT_EQ(pc.gold, 1000);
    pc.traits[0] = 1u << 4;
    for (int i = 0; i < 20; ++i) {
        int before = pc.gold;
        PCInv_AddItem(&pc, -1, 731, ITEMAMOUNT_NEW, nullptr, &gold);
        EXPECT_GE(gold, 1000);
        EXPECT_LT(gold, 1250);
        EXPECT_EQ(pc.gold, before + gold);
    }
    PC_SpendGold(&pc, pc.gold + 1);
    EXPECT_EQ(pc.gold, 0);
    PC_AddGold(&pc, 5);
    PC_SpendGold(&pc, 3);
    EXPECT_EQ(pc.gold, 2);
}

TEST_F(PCInventoryTest, Identification) {
    ItemInstance sword;
    Item_InitInstance(29, &sword);
    pc.inventory[0] = sword;
    pc.inventory[1] = sword;
    PCInv_AutoIdentify(&pc, 0);  // tier-6 definition: nothing
    EXPECT_FALSE(pc.inventory[0].flags & INST_KNOWN);
    PCInv_IdentifyItem(&pc, 29);
    EXPECT_FALSE(pc.inventory[1].flags & INST_KNOWN);
    ItemInstance staff;
    Item_InitInstance(116, &staff);  // generic name 0, tier 4
    pc.inventory[2] = staff;
    PCInv_AutoIdentify(&pc, 2);
    EXPECT_TRUE(pc.inventory[2].flags & INST_KNOWN);
    // An item shown by a generic name is identified only from a known copy in another slot.
    // The table's own generic-name items are all of tier 6, so the bracers are given a lower
    // tier here.
    const int generic = 613;
    const ItemDef saved = gItemData[generic];
    gItemData[generic].magicTier = 2;
    if (gItemData[generic].genericNameIndex == 0) gItemData[generic].genericNameIndex = 1;
    ItemInstance copy;
    Item_InitInstance(generic, &copy);
    copy.flags &= static_cast<uint16_t>(~INST_KNOWN);
    pc.inventory[40] = copy;
    pc.inventory[41] = copy;
    PCInv_AutoIdentify(&pc, 40);
    EXPECT_FALSE(pc.inventory[40].flags & INST_KNOWN) << generic;
    pc.inventory[41].flags |= INST_KNOWN;
    PCInv_AutoIdentify(&pc, 40);
    EXPECT_TRUE(pc.inventory[40].flags & INST_KNOWN) << generic;
    gItemData[generic] = saved;
    pc.inventory[3] = sword;
    pc.inventory[3].condition = 1;
    PCInv_UpgradeOld(&pc);
    EXPECT_EQ(pc.inventory[3].condition, 200);
    EXPECT_TRUE(pc.inventory[3].flags & INST_KNOWN);
}

TEST_F(PCInventoryTest, StartingKits) {
    struct Case {
        int heroClass;
        int mainHand;  // item in 131
        int offHand;   // item in 132
    } cases[] = {{1, 145, 360}, {2, 301, 0}, {3, 359, 360}, {4, 79, 79}};
    for (const Case& c : cases) {
        PCRecord hero;
        PC_InitNewHero(&hero, "KIT", 0, 0, c.heroClass);
        PC_GiveFullKit(&hero);
        EXPECT_EQ(hero.inventory[131].itemId, c.mainHand) << c.heroClass;
        EXPECT_TRUE(hero.inventory[131].flags & INST_EQUIPPED) << c.heroClass;
        EXPECT_EQ(hero.inventory[132].itemId, c.offHand) << c.heroClass;
        EXPECT_EQ(hero.weaponSlots[0], 131) << c.heroClass;
        EXPECT_EQ(hero.actionBar[0].kind, 1) << c.heroClass;
        if (c.heroClass == 1) {
            // The leather doublet is worn; the suede doublet sits in an ordinary slot.
            EXPECT_EQ(hero.inventory[123].itemId, 166);
            int suede = PCInv_FindItem(hero, 161);
            ASSERT_GE(suede, 0);
            EXPECT_LT(suede, 120);
            EXPECT_FALSE(hero.inventory[suede].flags & INST_EQUIPPED);
            EXPECT_EQ(hero.inventory[120].itemId, 193);
            EXPECT_EQ(hero.inventory[120].magicTier, 0);  // definition level 0
            EXPECT_EQ(hero.inventory[120].magicLevel, 1);
        }
        if (c.heroClass == 4) {
            EXPECT_EQ(hero.inventory[133].itemId, 270);
            EXPECT_EQ(hero.inventory[133].count, 50);
            EXPECT_EQ(hero.inventory[PCInv_FindItem(hero, 198)].count, 5);
            EXPECT_EQ(hero.inventory[340].itemId, 30);
            EXPECT_EQ(hero.inventory[340].count, 3);
            EXPECT_EQ(hero.weaponSlots[1], 132);
            EXPECT_EQ(hero.weaponSlots[2], 133);
        }
    }
    // Kit tiers: definition level 2 gives tier 2 at level 1, level 3 gives tier 3 at level 2.
    int slot = PCInv_GiveKitItem(&pc, 29, 0, -1);
    EXPECT_EQ(pc.inventory[slot].magicTier, 2);
    EXPECT_EQ(pc.inventory[slot].magicLevel, 1);
    slot = PCInv_GiveKitItem(&pc, 6, 0, -1);
    EXPECT_EQ(pc.inventory[slot].magicTier, 3);
    EXPECT_EQ(pc.inventory[slot].magicLevel, 2);
    EXPECT_TRUE(pc.inventory[slot].flags & INST_KNOWN);
}

}  // namespace
