// The NPC store: filled from its tables, its prices, and buying, selling, identification
// and repair driven through the store request as the merchant page sends it.
#include "script/npc_store.h"

#include <gtest/gtest.h>

#include "characters/pc_inventory.h"
#include "characters/pc_traits.h"
#include "net/npc_trade_messages.h"
#include "screens/hud_pages.h"
#include "trade_fixture.h"

namespace {

using namespace tradetest;

constexpr int kActSellItem = 5, kActBuyItem = 6;

struct Store : testing::Test {
    NPCDialogRec* rec = nullptr;
    void Open(int16_t tableA = 1, int16_t tableB = 2, int16_t slots = 16) {
        WriteWorld(tableA, tableB, slots);
        nettest::SinglePlayer();
        npctest::MakeNpc(kNpcRow, kMerchant);
        rec = Monster[kNpcRow].npc;
        ASSERT_NE(rec, nullptr);
        Hero(0, 1000);
    }
    int Slot(int itemId) const {
        for (int s = 0; s < rec->storeCount; ++s)
            if (rec->storeItems[s].itemId == itemId) return s;
        return -1;
    }
};

}  // namespace

TEST_F(Store, FilledFromTableAThenReservedStockFromTableB) {
    Open();
    const int expected[] = {kLongsword, kDagger, kShield, kChainMail, kHealPotion, kManaPotion, kArrows};
    for (int s = 0; s < 7; ++s) {
        SCOPED_TRACE(s);
        const ItemInstance& inst = rec->storeItems[s];
        EXPECT_EQ(inst.itemId, expected[s]);
        EXPECT_EQ(rec->storePrices[s], Item_Def(expected[s]).value) << "buy percent 100";
        EXPECT_EQ((inst.flags & kStoreReservedFlag) != 0, expected[s] == kArrows) << "table B is reserved";
    }
    EXPECT_EQ(rec->storeItems[7].itemId, 0);
    EXPECT_EQ(NPC_CountStoreItemsFor(kNpcRow, 0), 6);
    rec->cflag[0][kStoreChosenCounter] = 1;
    EXPECT_EQ(NPC_CountStoreItemsFor(kNpcRow, 0), 7) << "the chosen see the reserved stock";
    EXPECT_EQ(NPC_CountStoreItemsFor(kNpcRow, 8), 0);
}

TEST_F(Store, LimitsOfBothTablesAndTheLastSlotRule) {
    struct Case {
        const char* what;
        int16_t tableA, tableB, slots;
        std::vector<int> ids;
    } cases[] = {
        // Table A stops at slots - 2; table B's single item may fill the last slots.
        {"three slots", 1, 2, 3, {kLongsword, kArrows, 0}},
        // At the limit a no-drop item takes the last slot instead.
        {"a no-drop item at the limit", 3, 0, 2, {0, kCandle}},
        {"no slots", 1, 2, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteWorld(c.tableA, c.tableB, c.slots);
        gItemData[kCandle].storeFlag = 1;
        npctest::MakeNpc(kNpcRow, kMerchant);
        const NPCDialogRec* r = Monster[kNpcRow].npc;
        ASSERT_EQ(r->storeCount, static_cast<int>(c.ids.size()));
        EXPECT_EQ(r->storeItems != nullptr, !c.ids.empty());
        for (size_t s = 0; s < c.ids.size(); ++s) EXPECT_EQ(r->storeItems[s].itemId, c.ids[s]) << s;
        DoneNPC(kNpcRow);
    }
}

TEST(StorePrices, OverATableOfItemsAndFactors) {
    InitSpells();
    gNumItems = MakeITEMS();
    NPCDialogRec rec{};
    ItemInstance stock[2]{};
    int32_t prices[2]{};
    rec.storeCount = 2;
    rec.storeItems = stock;
    rec.storePrices = prices;
    gItemData[kLongsword].value = 100;  // class 1, condition 200, identify grade 2

    struct Case {
        const char* what;
        int buy, sell;
        int itemId, count, level, condition;
        uint16_t flags;
        int tradeValue, storeSlot, sellPrice, repair, identify;
    } cases[] = {
        {"plain", 100, 25, kLongsword, 1, 0, 100, 0, 100, 100, 25, 8, 10},
        {"levelled", 100, 25, kLongsword, 1, 3, 200, INST_KNOWN, 300, 300, 75, 0, 0},
        {"dear merchant", 125, 30, kLongsword, 1, 0, 0, 0, 100, 125, 30, 18, 12},
        {"potions by the piece", 100, 25, kHealPotion, 4, 0, 0, 0, 100, 100, 25, 0, 0},
        {"arrows by the bundle", 100, 25, kArrows, 50, 0, 0, 0, 12, 12, 3, 0, 0},
        {"empty", 100, 25, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        rec.buyPercent = static_cast<int16_t>(c.buy);
        rec.sellPercent = static_cast<int16_t>(c.sell);
        Hero(0, 0);
        ItemInstance& inst = Put(0, 3, c.itemId, c.count, c.flags);
        inst.magicLevel = static_cast<int16_t>(c.level);
        inst.condition = c.condition;
        stock[0] = inst;
        EXPECT_EQ(Item_TradeValue(&inst, c.count), c.tradeValue);
        EXPECT_EQ(NPC_StoreSlotPrice(&rec, 0, c.count), c.itemId ? c.storeSlot : 1) << "never below 1";
        EXPECT_EQ(NPC_SellPrice(&rec, 0, 3, c.count), c.sellPrice);
        EXPECT_EQ(NPC_RepairPrice(&rec, 0, 3), c.repair);
        EXPECT_EQ(NPC_IdentifyPrice(&rec, 0, 3), c.identify);
    }
    EXPECT_EQ(NPC_StoreSlotPrice(&rec, 2, 1), 0) << "outside the store";
    EXPECT_EQ(NPC_SellPrice(&rec, 0, kInventorySlots, 1), 0);
    EXPECT_EQ(NPC_SellPrice(&rec, 8, 3, 1), 0);

    // An NPC that sells at 90 %: value 10 stocks at 9, value 1 at 1.
    rec.buyPercent = 90;
    gItemData[kDagger].value = 10;
    gItemData[kShield].value = 1;
    EXPECT_EQ(NPC_StoreItemPrice(&rec, kDagger), 9);
    EXPECT_EQ(NPC_StoreItemPrice(&rec, kShield), 1);
}

TEST(StorePrices, TradingAdjustment) {
    InitSpells();
    gNumItems = MakeITEMS();
    struct Case {
        const char* what;
        int skill, charisma;
        bool trait, charm;
        int price, paid, paidTo;
    } cases[] = {
        {"no skill, no bonus", 0, 40, false, false, 100, 100, 100},
        {"rate capped at 0.5", 30, 20, false, false, 100, 50, 150},
        {"rate 0.07", 1, 0, false, false, 99, 93, 105},
        {"the trait without skill: 0.2 and the attribute share", 0, 20, true, false, 100, 70, 130},
        {"the carried charm", 0, 0, false, true, 100, 85, 115},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Hero(0, 0);
        gPCData[0].skills[34].level = c.skill;
        gPCData[0].attributes[5][0] = static_cast<int16_t>(c.charisma);
        if (c.trait) PC_SetTrait(&gPCData[0], 11);
        if (c.charm) Put(0, 90, 253);
        EXPECT_EQ(Shop_AdjustPrice(0, c.price, 0), c.paid);
        EXPECT_EQ(Shop_AdjustPrice(0, c.price, 1), c.paidTo);
        EXPECT_EQ(Shop_AdjustPrice(0, c.price, 2), c.price) << "other modes";
        EXPECT_EQ(Shop_AdjustPrice(8, c.price, 0), c.price) << "not a party row";
    }
}

TEST_F(Store, BuyingThroughTheStoreRequest) {
    Open();
    // A longsword (unique, its slot keeps the definition's tier): the store keeps offering it.
    NetMsg_NPCBUYSELL(0, kNpcRow, NPCSTORE_BUY, Slot(kLongsword), 1);
    EXPECT_EQ(gPCData[0].gold, 1000 - 25);
    EXPECT_EQ(rec->gold, 500 + 25);
    EXPECT_EQ(Carried(0, kLongsword), 1);
    EXPECT_NE(gPCData[0].inventory[PCInv_FindItem(gPCData[0], kLongsword)].flags & INST_KNOWN, 0);
    EXPECT_EQ(rec->storeItems[0].itemId, kLongsword);
    EXPECT_TRUE(ScriptTold(rec, 0, kActBuyItem, kLongsword));
    EXPECT_EQ(gPCBusy[0], 0) << "answered";

    // Three heal potions at 25 each; potions never run out.
    NetMsg_NPCBUYSELL(0, kNpcRow, NPCSTORE_BUY, Slot(kHealPotion), 3);
    EXPECT_EQ(gPCData[0].gold, 975 - 75);
    EXPECT_EQ(Carried(0, kHealPotion), 3);
    EXPECT_EQ(rec->storeItems[Slot(kHealPotion)].count, Item_Def(kHealPotion).amount);

    // A stack of arrows in a limited slot: 3 of 10 priced 100 cost 30, 3 of 7 cost 43.
    const int arrows = Slot(kArrows);
    rec->storeItems[arrows].count = 10;
    rec->storePrices[arrows] = 100;
    NetMsg_NPCBUYSELL(0, kNpcRow, NPCSTORE_BUY, arrows, 3);
    EXPECT_EQ(gPCData[0].gold, 900 - 30);
    EXPECT_EQ(rec->storeItems[arrows].count, 7);
    EXPECT_EQ(rec->storePrices[arrows], NPC_StoreSlotPrice(rec, arrows, 7));
    rec->storePrices[arrows] = 100;
    NetMsg_NPCBUYSELL(0, kNpcRow, NPCSTORE_BUY, arrows, 3);
    EXPECT_EQ(gPCData[0].gold, 870 - 43);
    // More than the slot holds buys what it holds, and the slot empties.
    NetMsg_NPCBUYSELL(0, kNpcRow, NPCSTORE_BUY, arrows, 50);
    EXPECT_EQ(Carried(0, kArrows), 10);
    EXPECT_EQ(rec->storeItems[arrows].itemId, 0);
    EXPECT_EQ(rec->storePrices[arrows], 0);

    // Too little gold: nothing changes and the script hears -1.
    gPCData[0].gold = 41;
    rec->storePrices[Slot(kChainMail)] = 42;
    const int npcGold = rec->gold;
    NetMsg_NPCBUYSELL(0, kNpcRow, NPCSTORE_BUY, Slot(kChainMail), 1);
    EXPECT_EQ(gPCData[0].gold, 41);
    EXPECT_EQ(rec->gold, npcGold);
    EXPECT_EQ(Carried(0, kChainMail), 0);
    EXPECT_TRUE(ScriptTold(rec, 0, kActBuyItem, -1));
    EXPECT_EQ(gPCBusy[0], 0);
}

TEST_F(Store, SellingThroughTheStoreRequest) {
    Open();
    Put(0, 5, kStaff);
    NetMsg_NPCBUYSELL(0, kNpcRow, NPCSTORE_SELL, 5, 1);
    EXPECT_EQ(gPCData[0].gold, 1000 + 15) << "25 % of 60";
    EXPECT_EQ(rec->gold, 500 - 15);
    EXPECT_EQ(gPCData[0].inventory[5].itemId, 0);
    EXPECT_EQ(rec->storeItems[7].itemId, kStaff) << "the first empty slot";
    EXPECT_EQ(rec->storePrices[7], 60);
    EXPECT_TRUE(ScriptTold(rec, 0, kActSellItem, kStaff));
    EXPECT_EQ(gPCBusy[0], 0);

    // A unique item the store already holds is bought but not stored twice.
    Put(0, 6, kDagger);
    NetMsg_NPCBUYSELL(0, kNpcRow, NPCSTORE_SELL, 6, 1);
    EXPECT_EQ(gPCData[0].gold, 1015 + 15);
    EXPECT_EQ(gPCData[0].inventory[6].itemId, 0);
    EXPECT_EQ(rec->storeItems[8].itemId, 0);
    gPCData[0].gold = 1015;

    // Part of a stack goes onto the store's slot of the same item.
    Put(0, 340, kArrows, 30);
    const int arrows = Slot(kArrows);
    const int before = rec->storeItems[arrows].count;
    NetMsg_NPCBUYSELL(0, kNpcRow, NPCSTORE_SELL, 340, 20);
    EXPECT_EQ(gPCData[0].inventory[340].count, 10);
    EXPECT_EQ(rec->storeItems[arrows].count, before + 20);
    EXPECT_EQ(gPCData[0].gold, 1015 + NPC_SellPrice(rec, 0, 340, 20)) << "paid for the 20 sold";

    // A no-drop item: refused by an NPC that does not want it; one that wants it takes it.
    gItemData[kCandle].value = 5;
    Put(0, 80, kCandle);
    EXPECT_EQ(NPC_SellToStore(kNpcRow, 0, 80, 1, 1), 0);
    EXPECT_EQ(gPCData[0].inventory[80].itemId, kCandle);
    rec->wantedItems[2] = kCandle;
    EXPECT_EQ(NPC_SellToStore(kNpcRow, 0, 80, 1, 1), 1);
    EXPECT_EQ(gPCData[0].inventory[80].itemId, 0);
    EXPECT_GE(Slot(kCandle), 0);
}

TEST_F(Store, AFullStoreReplacesItsCheapestItem) {
    Open(1, 0, 4);  // table A alone: longsword and dagger
    rec->storeItems[2] = rec->storeItems[0];
    rec->storeItems[3] = rec->storeItems[0];
    gItemData[kDagger].value = 10;  // the cheapest
    gItemData[kChainMail].value = 500;
    gItemData[kCandle].value = 1;
    Put(0, 20, kChainMail);
    EXPECT_EQ(NPC_SellToStore(kNpcRow, 0, 20, 0, 1), 1);
    EXPECT_EQ(rec->storeItems[1].itemId, kChainMail) << "in place of the dagger";
    // A wanted no-drop item replaces the cheapest even when that is worth more.
    Put(0, 80, kCandle);
    rec->wantedItems[0] = kCandle;
    EXPECT_EQ(NPC_SellToStore(kNpcRow, 0, 80, 0, 1), 1);
    EXPECT_EQ(Slot(kCandle), 0) << "in place of a longsword, worth 50";
    // Worth less than everything, and not wanted: taken, not stored.
    gItemData[kShield].value = 1;
    Put(0, 21, kShield);
    EXPECT_EQ(NPC_SellToStore(kNpcRow, 0, 21, 0, 1), 1);
    EXPECT_EQ(Slot(kShield), -1);
    EXPECT_EQ(gPCData[0].inventory[21].itemId, 0);
}

TEST_F(Store, IdentifyAndRepairThroughTheStoreRequest) {
    Open();
    gItemData[kLongsword].value = 100;
    ItemInstance& sword = Put(0, 2, kLongsword, 1, 0);
    sword.condition = 100;  // half of 200
    NetMsg_NPCBUYSELL(0, kNpcRow, NPCSTORE_IDENTIFY, 2, 0);
    EXPECT_EQ(gPCData[0].gold, 1000 - 10) << "(2 + 8) x 100 x 0.01";
    EXPECT_NE(gPCData[0].inventory[2].flags & INST_KNOWN, 0);
    EXPECT_EQ(rec->gold, 510);
    EXPECT_TRUE(ScriptTold(rec, 0, kActBuyItem, kLongsword));
    NetMsg_NPCBUYSELL(0, kNpcRow, NPCSTORE_REPAIR, 2, 0);
    EXPECT_EQ(gPCData[0].gold, 990 - 8) << "15 - 15 x 100 / 200";
    EXPECT_EQ(gPCData[0].inventory[2].condition, 200);
    EXPECT_EQ(rec->gold, 518);
    EXPECT_EQ(gPCBusy[0], 0);

    // A trader pays less: skill 10 and no attribute share, rate 0.25.
    gPCData[0].skills[34].level = 10;
    gPCData[0].inventory[2].condition = 0;
    NetMsg_NPCBUYSELL(0, kNpcRow, NPCSTORE_REPAIR, 2, 0);
    EXPECT_EQ(gPCData[0].gold, 982 - 12) << "15 less 3";

    // Too little gold; and what a merchant does not repair stays as it is.
    gPCData[0].inventory[2].condition = 0;
    gPCData[0].gold = 1;
    EXPECT_EQ(NPC_RepairItem(kNpcRow, 0, 2), 0);
    EXPECT_EQ(gPCData[0].inventory[2].condition, 0);
    EXPECT_TRUE(ScriptTold(rec, 0, kActBuyItem, -1));
    gPCData[0].gold = 100;
    Put(0, 60, kHealPotion, 2).condition = 0;
    EXPECT_EQ(NPC_RepairItem(kNpcRow, 0, 60), 0);
    EXPECT_EQ(NPC_IdentifyItem(kNpcRow, 0, 61), 0) << "an empty slot";
    EXPECT_EQ(NPC_IdentifyItem(kNpcRow + 1, 0, 2), 0) << "no NPC there";
}

TEST_F(Store, TheDemoMerchantsTablesStockItsWares) {
    Open();
    std::string error;
    ASSERT_TRUE(kit::WriteDemoTreasureFiles(".", &error)) << error;
    LoadTreasureLists();
    LoadTreasureTables();
    DoneNPC(kNpcRow);
    npctest::WriteNpcFiles(Lexicon(), {{kMerchant, MerchantScript()}},
                           {{kMerchant, {"TAMSIN", 500, kit::kDemoMerchantStoreA, 12, kit::kDemoMerchantStoreB}}});
    npctest::MakeNpc(kNpcRow, kMerchant);
    rec = Monster[kNpcRow].npc;
    int stocked = 0;
    for (int s = 0; s < rec->storeCount; ++s) {
        const int id = rec->storeItems[s].itemId;
        if (!id) continue;
        ++stocked;
        EXPECT_NE(Item_Def(id).storeFlag, 0) << id;
        EXPECT_GE(rec->storePrices[s], 1) << id;
    }
    EXPECT_EQ(stocked, 7);
    EXPECT_EQ(NPC_CountStoreItemsFor(kNpcRow, 0), 6) << "the arrows are reserved";
}

TEST_F(Store, CountsOutsideWhatASlotHoldsAreBounded) {
    Open();
    // No count buys one potion, for one potion's price.
    NPC_BuyFromStore(kNpcRow, 0, Slot(kHealPotion), 0);
    EXPECT_EQ(gPCData[0].gold, 1000 - 25);
    EXPECT_EQ(Carried(0, kHealPotion), 1);
    // A slot the NPC does not sell.
    rec->storeItems[9] = rec->storeItems[0];
    rec->storeItems[9].itemId = -kLongsword;
    rec->storePrices[9] = 5;
    EXPECT_EQ(NPC_BuyFromStore(kNpcRow, 0, 9, 1), 0);
    EXPECT_EQ(gPCData[0].gold, 975);

    // Selling more of a stack than it holds sells the stack; one left stays with the PC.
    Put(0, 341, kArrows, 30);
    const int arrows = Slot(kArrows);
    const int before = rec->storeItems[arrows].count;
    NPC_SellToStore(kNpcRow, 0, 341, 0, 29);
    EXPECT_EQ(gPCData[0].inventory[341].count, 1);
    NPC_SellToStore(kNpcRow, 0, 341, 0, 500);
    EXPECT_EQ(gPCData[0].inventory[341].itemId, 0);
    EXPECT_EQ(rec->storeItems[arrows].count, before + 30);
    // A stack handed over (no count) goes whole.
    Put(0, 342, kArrows, 12);
    NPC_SellItem(kNpcRow, 0, 342);
    EXPECT_EQ(gPCData[0].inventory[342].itemId, 0);
    EXPECT_EQ(rec->storeItems[arrows].count, before + 42);
    EXPECT_EQ(gPCData[0].gold, 975) << "nothing paid";
}
