// The item pages drawn straight through their calls at 1280 x 1024 (virtual = screen
// pixels): the field codes each registers over its cells and buttons, the merchant's view
// list (filter, display order, paging), the loot bag's scroll clamp, the counts a trade
// moves, the tooltip sources the pages name and the tooltip the frame shows from them.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "characters/item_def.h"
#include "characters/item_instance.h"
#include "characters/pc_record.h"
#include "characters/spell_table.h"
#include "creatures/monster_data.h"
#include "net/net_state.h"
#include "render/mouse_fields.h"
#include "render/screen.h"
#include "screens/hud_pages.h"
#include "screens/item_pages.h"
#include "script/npc_dialog_rec.h"
#include "script/npc_store.h"
#include "shell/entry.h"
#include "shell/hud_state.h"
#include "shell/level_frame.h"
#include "shell/level_frame_local.h"
#include "shell/level_services.h"
#include "shell/player_input.h"
#include "tests/support/inventory_tabs.h"
#include "tools/kit/text_files.h"

namespace {

constexpr int kHero = 0;
constexpr int kMerchant = 20;
constexpr int kCorpse = 30;
constexpr int kFirstTestItem = 900;  // test definitions are written over these ids

// Writes a definition over item `id` for the test.
int Define(int id, int itemClass, int subtype = 0, uint32_t flags = 0, int value = 10) {
    ItemDef& d = gItemData[id];
    d.itemClass = static_cast<int16_t>(itemClass);
    d.subtype = static_cast<int16_t>(subtype);
    d.flags = flags;
    d.value = value;
    d.iconId = 1;
    return id;
}

// The code of the field under virtual point (x, y), 0 when none.
uint32_t CodeAt(int x, int y) {
    const int n = MouseField_Find(x, y);
    return n == 0 ? 0 : static_cast<uint32_t>(gMouseButtonSlots[n - 1].id);
}

// How many registered fields carry a code of family `family` (its kind bits).
int FieldsOf(uint32_t family, uint32_t mask) {
    int n = 0;
    for (int i = 0; i < gMouseFieldCount; ++i) n += (static_cast<uint32_t>(gMouseButtonSlots[i].id) & mask) == family;
    return n;
}

// Tabs 0 to 5, opened in that order, stand at `corners`: the first cell of each registers
// the tab's first slot.
void ExpectSixTabsAt(const vxtest::TabCorner (&corners)[kHudInventoryTabs]) {
    for (int t = 0; t < kHudInventoryTabs; ++t)
        EXPECT_EQ(CodeAt(corners[t].x + 23 + 5, corners[t].y + 33 + 5), 0x10000u + 20u * static_cast<uint32_t>(t))
            << "tab " << t;
}

class ItemPages : public ::testing::Test {
protected:
    void SetUp() override {
        InitSpells();
        gNumItems = MakeITEMS();
        gScreenWidth = 1280;
        gScreenHeight = 1024;
        gQuitGame = 1;  // the page art is not loaded here: its missing-page message must not wait for Enter
        gNetState = {};
        gHud = {};
        gHud.lootRow = gHud.qtySlot = -1;
        gHud.hoverInventory = gHud.hoverMerchant = gHud.hoverBar = gHud.hoverLoot = -1;
        gHud.highlight = -1;
        gHudOpenCardCount = 0;
        HUD_ResetTipSources();
        HUD_ClearCarry();
        std::memset(&gPCData[kHero], 0, sizeof(PCRecord));
        Monster[kHero] = MonsterData{};
        Monster[kHero].inUse = 1;
        Monster[kMerchant] = MonsterData{};
        Monster[kMerchant].inUse = 1;
        Monster[kMerchant].npc = &npc;
        Monster[kCorpse] = MonsterData{};
        Monster[kCorpse].inUse = 1;
        Mouse_ClearFields();
    }
    // A store of the given item ids (one each), all with price 5.
    void Stock(const std::vector<int>& ids) {
        stock.assign(ids.size(), ItemInstance{});
        prices.assign(ids.size(), 5);
        for (size_t i = 0; i < ids.size(); ++i) {
            stock[i].itemId = static_cast<int16_t>(ids[i]);
            stock[i].count = 1;
        }
        npc.storeItems = stock.data();
        npc.storePrices = prices.data();
        npc.storeCount = static_cast<int16_t>(ids.size());
    }
    void Loot(std::initializer_list<int> ids) {
        int n = 0;
        for (int id : ids) Monster[kCorpse].loot[n++] = id;
        Monster[kCorpse].lootLeft = n;
    }
    static std::vector<int> View() { return {gShopView, gShopView + gShopViewCount}; }

    NPCDialogRec npc{};
    std::vector<ItemInstance> stock;
    std::vector<int32_t> prices;
};

}  // namespace

// Every page registers, over its cells and buttons, the codes the input step decodes.
TEST_F(ItemPages, EachPageRegistersTheFieldCodesOfItsCells) {
    const int sword = Define(kFirstTestItem, ITEMCLASS_WEAPON);
    gPCData[kHero].inventory[27].itemId = static_cast<int16_t>(sword);
    Loot({sword, sword, sword, sword, sword});
    Stock({sword, sword, sword, sword});
    gHud.openTabs[0] = 1;
    gHud.openTabCount = 1;

    // The quantity popup lies over the loot bag: it is drawn on its own.
    int field = UI_DrawInventoryPage(kHero, 0);
    field = UI_DrawLootBag(kCorpse, field);
    field = UI_DrawShopPage(kHero, kMerchant, field);
    EXPECT_EQ(field, gMouseFieldCount);

    struct Case {
        const char* what;
        int x, y;
        uint32_t code;
    };
    // Tab 1 alone: right column, its gold strip on the action bar's line (top 944 - 291).
    // The loot bag and the popup are centred on (640, 512); the merchant page is at (16, 152).
    const Case cases[] = {
        {"tab 1, column 2, row 1: slot 27", 951 + 23 + 110 + 5, 653 + 33 + 55 + 5, 0x10000 + 27},
        {"tab 1, empty first cell: slot 20", 951 + 23 + 5, 653 + 33 + 5, 0x10000 + 20},
        {"tab 1, last cell: slot 39", 951 + 23 + 220 + 5, 653 + 33 + 165 + 5, 0x10000 + 39},
        {"tab 1 close", 951 + 292 + 5, 653 + 8 + 5, 0x408101},
        {"loot entry 1", 517 + 20 + 5, 355 + 40 + 60 + 5, 0x10000001},
        {"loot scroll back", 517 + 215 + 5, 355 + 60 + 5, 0x400400},
        {"loot scroll forward", 517 + 215 + 5, 355 + 250 + 5, 0x400401},
        {"loot take all", 517 + 64 + 10, 355 + 276 + 10, 0x400402},
        {"loot close", 517 + 220 + 5, 355 + 8 + 5, 0x408400},
        {"the loot bag's ground, by an entry's name", 517 + 150, 355 + 45, kHudBoxPlate},
        {"quantity down", 502 + 70 + 5, 448 + 40 + 5, 0x400500},
        {"quantity up", 502 + 182 + 5, 448 + 40 + 5, 0x400501},
        {"quantity OK", 523 + 10, 532 + 10, 0x408500},
        {"quantity cancel", 647 + 10, 532 + 10, 0x408501},
        {"merchant entry 3: right column, second row", 16 + 34 + 221 + 5, 233 + 60 + 5, 0x20000 + 3},
        {"merchant entry 0", 16 + 34 + 5, 233 + 5, 0x20000},
        {"merchant repair", 16 + 190 + 10, 152 + 570 + 10, 0x40200},
        {"merchant page back", 16 + 150 + 5, 152 + 573 + 5, 0x400200},
        {"merchant page forward", 16 + 320 + 5, 152 + 573 + 5, 0x400201},
        {"merchant leave", 16 + 470 + 5, 152 + 10 + 5, 0x408200},
    };
    auto quantity = [](const Case& c) {
        return (c.code & 0xFFFFFF00u) == 0x400500u || (c.code & 0xFFFFFF00u) == 0x408500u;
    };
    for (const Case& c : cases)
        if (!quantity(c)) {
            EXPECT_EQ(CodeAt(c.x, c.y), c.code) << c.what;
        }
    EXPECT_EQ(FieldsOf(HUDFIELD_INVENTORY, 0xFFFF0000u), 20) << "every cell, filled or not";
    EXPECT_EQ(FieldsOf(HUDFIELD_LOOT, 0xFFFF0000u), 4) << "four rows at a time";
    Mouse_ClearFields();
    EXPECT_EQ(UI_DrawQuantityPopup(3, 640, 512, 0), 5) << "four buttons and the popup's ground";
    for (const Case& c : cases)
        if (quantity(c)) {
            EXPECT_EQ(CodeAt(c.x, c.y), c.code) << c.what;
        }
    EXPECT_EQ(CodeAt(502 + 10, 448 + 10), kHudBoxPlate) << "the popup's ground";
    for (const Case& c : cases) EXPECT_NE(HUD_FieldKind(c.code), HudFieldKind::None) << c.what;
}

TEST_F(ItemPages, DrawOnlyRegistersNothing) {
    const int sword = Define(kFirstTestItem, ITEMCLASS_WEAPON);
    Loot({sword});
    Stock({sword});
    gHud.openTabs[0] = 0;
    gHud.openTabCount = 1;
    EXPECT_EQ(UI_DrawInventoryPage(kHero, -1), -1);
    EXPECT_EQ(UI_DrawLootBag(kCorpse, -1), -1);
    EXPECT_EQ(UI_DrawQuantityPopup(1, 640, 512, -1), -1);
    EXPECT_EQ(UI_DrawShopPage(kHero, kMerchant, -1), -1);
    EXPECT_EQ(gMouseFieldCount, 0);
}

TEST_F(ItemPages, SixTabsFillTheRightColumnUnderTheCompassAndGoOnToTheLeft) {
    for (int t = 0; t < kHudInventoryTabs; ++t) gHud.openTabs[t] = t;
    gHud.openTabCount = kHudInventoryTabs;
    UI_DrawInventoryPage(kHero, 0);
    // The first cell of each tab: the first tab above the gold strip, then 278 apart; the
    // third would cover the compass panel's lower half (166 x 200 in the top right corner) and
    // starts the column left of the first; the fifth would cover the right end of the target's
    // status frame (x 358 to 658, y 16 to 126) and starts a third column.
    // The replayed games read their snaps at these places (tests/support/inventory_tabs.h).
    ExpectSixTabsAt(vxtest::kSixTabs);
}

TEST_F(ItemPages, BesideACardOrTheMerchantPageSixTabsKeepToTheTwoRightColumns) {
    // A third column would lie under the card or over the merchant page: the tabs take the
    // two columns three high, the third tab of the first over the compass panel's foot.
    const std::function<void()> opens[] = {
        [] {
            gHud.openCards[0] = HUDCARD_SKILLS;
            gHudOpenCardCount = 1;
        },
        [] { gPCActionMode[kHero] = ACTMODE_TRADING; },
    };
    const int32_t mode = gPCActionMode[kHero];
    for (const auto& open : opens) {
        gHudOpenCardCount = 0;
        gPCActionMode[kHero] = mode;
        open();
        for (int t = 0; t < kHudInventoryTabs; ++t) gHud.openTabs[t] = t;
        gHud.openTabCount = kHudInventoryTabs;
        gMouseFieldCount = 0;
        UI_DrawInventoryPage(kHero, 0);
        ExpectSixTabsAt(vxtest::kSixTabsBesidePage);
    }
    gHudOpenCardCount = 0;
    gPCActionMode[kHero] = mode;
}

TEST_F(ItemPages, InANetworkGameTheLootBagHasNoTakeAll) {
    const int sword = Define(kFirstTestItem, ITEMCLASS_WEAPON);
    Loot({sword});
    gNetState.running = 1;
    UI_DrawLootBag(kCorpse, 0);
    EXPECT_EQ(CodeAt(517 + 64 + 10, 355 + 276 + 10), kHudBoxPlate) << "the bag's ground";
    EXPECT_EQ(CodeAt(517 + 220 + 5, 355 + 8 + 5), 0x408400u);
}

TEST_F(ItemPages, MerchantSortsByClassRankThenSubtypeRankElseStoreOrder) {
    struct Item {
        int cls, sub;
    };
    struct Case {
        const char* what;
        std::vector<Item> items;
        std::vector<int> order;
    };
    const Case cases[] = {
        {"class-1 subtypes 3 then 0: rank 0 first", {{1, 0}, {1, 3}}, {1, 0}},
        {"class ranks: 17 (6) before 8 (7) before 7 (10)", {{7, 0}, {8, 0}, {17, 0}}, {2, 1, 0}},
        {"equal ranks keep store order", {{9, 0}, {1, 2}, {9, 0}, {1, 2}}, {1, 3, 0, 2}},
        {"armour subtypes 5, 0, 7 rank 0, 1, 2", {{4, 7}, {4, 0}, {4, 5}}, {2, 1, 0}},
        {"subtypes count only in their class", {{2, 3}, {2, 0}, {23, 1}}, {0, 1, 2}},
        {"a later low rank overtakes each head in turn", {{20, 0}, {5, 0}, {0, 0}, {5, 0}}, {2, 1, 3, 0}},
    };
    for (const Case& c : cases) {
        std::vector<int> ids;
        for (size_t i = 0; i < c.items.size(); ++i)
            ids.push_back(Define(kFirstTestItem + static_cast<int>(i), c.items[i].cls, c.items[i].sub));
        Stock(ids);
        Shop_BuildView(kHero, kMerchant);
        EXPECT_EQ(View(), c.order) << c.what;
    }
}

TEST_F(ItemPages, MerchantListsWhatTheCharacterMaySeeAndMarksItKnown) {
    const int plain = Define(kFirstTestItem, ITEMCLASS_WEAPON);
    const int money = Define(kFirstTestItem + 1, ITEMCLASS_MONEY);
    const int unlisted = Define(kFirstTestItem + 2, ITEMCLASS_WEAPON, 0, ITEM_NOT_LISTED);
    Stock({plain, money, unlisted, plain, plain, 0, -plain});
    stock[3].flags = INST_EQUIPPED;
    stock[4].flags = kStoreReservedFlag;
    Shop_BuildView(kHero, kMerchant);
    EXPECT_EQ(View(), (std::vector<int>{0})) << "money, unlisted, equipped, reserved and empty places are hidden";
    npc.cflag[kHero][kStoreChosenCounter] = 1;
    Shop_BuildView(kHero, kMerchant);
    EXPECT_EQ(View(), (std::vector<int>{0, 4})) << "the chosen character sees reserved stock";
    EXPECT_EQ(Shop_BuildView(1, kMerchant), 1) << "another character does not";

    EXPECT_FALSE(stock[4].flags & INST_KNOWN);
    UI_DrawShopPage(kHero, kMerchant, 0);
    EXPECT_TRUE(stock[4].flags & INST_KNOWN) << "shown entries become known";
    EXPECT_FALSE(stock[3].flags & INST_KNOWN);
}

TEST_F(ItemPages, MerchantPagesSixteenEntriesAndClampsItsPage) {
    const int sword = Define(kFirstTestItem, ITEMCLASS_WEAPON);
    struct Case {
        int entries, page;
        int pageMax, shownPage, fields;
    };
    const Case cases[] = {
        {17, 0, 1, 0, 16}, {17, 1, 1, 1, 1}, {16, 1, 1, 1, 0}, {16, 5, 1, 1, 0}, {1, 3, 0, 0, 1}, {40, 2, 2, 2, 8},
    };
    for (const Case& c : cases) {
        Stock(std::vector<int>(static_cast<size_t>(c.entries), sword));
        gHud.merchantScroll = c.page;
        Mouse_ClearFields();
        UI_DrawShopPage(kHero, kMerchant, 0);
        EXPECT_EQ(gHud.merchantLength, c.pageMax) << c.entries << " entries";
        EXPECT_EQ(gHud.merchantScroll, c.shownPage) << c.entries << " entries, page " << c.page;
        EXPECT_EQ(FieldsOf(HUDFIELD_MERCHANT, 0xFFFF0000u), c.fields) << c.entries << " entries, page " << c.page;
    }
    // The page buttons stop at the last page the page counted.
    Stock(std::vector<int>(17, sword));
    gHud.merchantScroll = 0;
    UI_DrawShopPage(kHero, kMerchant, -1);
    for (int i = 0; i < 3; ++i) HUD_PressField(kHero, 0x400201);
    EXPECT_EQ(gHud.merchantScroll, 1);
    HUD_PressField(kHero, 0x400200);
    HUD_PressField(kHero, 0x400200);
    EXPECT_EQ(gHud.merchantScroll, 0);
    // With no visible entry the page still draws its buttons and reads page 1 of 1.
    Stock({Define(kFirstTestItem + 1, ITEMCLASS_MONEY)});
    Mouse_ClearFields();
    UI_DrawShopPage(kHero, kMerchant, 0);
    EXPECT_EQ(gHud.merchantLength, 0);
    EXPECT_EQ(CodeAt(16 + 470 + 5, 152 + 10 + 5), 0x408200u);
}

TEST_F(ItemPages, MerchantPageMovesRightOfAnOpenCharacterSheet) {
    Stock({Define(kFirstTestItem, ITEMCLASS_WEAPON)});
    gHud.openCards[0] = HUDCARD_CHARACTER;
    gHudOpenCardCount = 1;
    UI_DrawShopPage(kHero, kMerchant, 0);
    EXPECT_EQ(CodeAt(532 + 34 + 5, 233 + 5), 0x20000u);
    EXPECT_EQ(CodeAt(16 + 34 + 5, 233 + 5), 0u);
}

TEST_F(ItemPages, LootBagClampsItsScrollAndTheButtonsStopThere) {
    const int sword = Define(kFirstTestItem, ITEMCLASS_WEAPON);
    Loot({sword, sword, sword, sword, sword});
    gHud.lootRow = kCorpse;
    gHud.lootScroll = 3;  // left from a larger bag
    UI_DrawLootBag(kCorpse, 0);
    EXPECT_EQ(gHud.lootLength, 1) << "five entries scroll to at most 1";
    EXPECT_EQ(gHud.lootScroll, 1);
    EXPECT_EQ(FieldsOf(HUDFIELD_LOOT, 0xFFFF0000u), 1) << "the second four show the fifth entry alone";
    EXPECT_EQ(CodeAt(517 + 20 + 5, 355 + 40 + 5), 0x10000004u);
    HUD_PressField(kHero, 0x400401);
    EXPECT_EQ(gHud.lootScroll, 1) << "forward stops at the last row";
    HUD_PressField(kHero, 0x400400);
    HUD_PressField(kHero, 0x400400);
    EXPECT_EQ(gHud.lootScroll, 0) << "back stops at 0";
    // A bag of four does not scroll at all.
    Loot({sword, sword, sword, sword});
    UI_DrawLootBag(kCorpse, 0);
    EXPECT_EQ(gHud.lootLength, 0);
}

TEST_F(ItemPages, ItemCountAtCountsWhatATradeMoves) {
    const int sword = Define(kFirstTestItem, ITEMCLASS_WEAPON);
    const int arrows = Define(kFirstTestItem + 1, ITEMCLASS_ARROW, 0, ITEM_STACKS);
    const int quest = Define(kFirstTestItem + 2, ITEMCLASS_SPECIAL, 0, ITEM_QUEST | ITEM_STACKS);
    const int unlisted = Define(kFirstTestItem + 3, ITEMCLASS_POTION, 0, ITEM_NOT_LISTED);
    const int crystals = Define(kFirstTestItem + 4, ITEMCLASS_CRYSTAL, 0, ITEM_STACKS);
    const int charged = Define(kFirstTestItem + 5, ITEMCLASS_CHARGED, 0, ITEM_STACKS);
    PCRecord& pc = gPCData[kHero];
    const int heroItems[][2] = {{sword, 3}, {arrows, 40}, {quest, 2}, {unlisted, 1}, {crystals, 7}};
    for (int s = 0; s < 5; ++s) {
        pc.inventory[s].itemId = static_cast<int16_t>(heroItems[s][0]);
        pc.inventory[s].count = heroItems[s][1];
    }
    pc.inventory[139] = pc.inventory[1];
    pc.inventory[140] = pc.inventory[1];
    Stock({sword, arrows, crystals, charged, 0});
    for (int e = 0; e < 4; ++e) stock[static_cast<size_t>(e)].count = 9;

    struct Case {
        const char* what;
        int index, mode, count;
    };
    const Case cases[] = {
        {"hero: a single item", 0, 1, 1},
        {"hero: a stack", 1, 1, 40},
        {"hero: a quest item", 2, 1, 0},
        {"hero: an unlisted item", 3, 1, 0},
        {"hero: a stacking crystal", 4, 1, 7},
        {"hero: an empty slot", 5, 1, 0},
        {"hero: the last equipment slot", 139, 1, 40},
        {"hero: past the trade slots", 140, 1, 0},
        {"hero: a negative slot", -1, 1, 0},
        {"stock: a single item", 0, 0, 1},
        {"stock: a stack", 1, 0, 9},
        {"stock: crystals sell one at a time", 2, 0, 1},
        {"stock: charged items sell one at a time", 3, 0, 1},
        {"stock: an empty place", 4, 0, 0},
        {"stock: past the store", 5, 0, 0},
        {"another mode", 1, 2, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(UI_ItemCountAt(kHero, kMerchant, c.index, c.mode), c.count) << c.what;
    EXPECT_EQ(UI_ItemCountAt(kHero, kCorpse, 1, 0), 0) << "a creature without a store";
}

TEST_F(ItemPages, HoveredCellsNameTheirTooltipSourceAndAnchor) {
    const int sword = Define(kFirstTestItem, ITEMCLASS_WEAPON);
    gPCData[kHero].inventory[27].itemId = static_cast<int16_t>(sword);
    Loot({sword, sword});
    Stock({sword, sword});
    gHud.openTabs[0] = 1;
    gHud.openTabCount = 1;
    gHud.hoverInventory = 27;
    gHud.hoverLoot = 1;
    gHud.hoverMerchant = 1;
    UI_DrawInventoryPage(kHero, 0);
    UI_DrawLootBag(kCorpse, -1);
    UI_DrawShopPage(kHero, kMerchant, -1);
    EXPECT_EQ(gTipInvSlot, 27);
    EXPECT_EQ(gTipAnchor[TIPANCHOR_INVENTORY].x, -(951 + 23 + 110 - 10)) << "above and left of the cell";
    EXPECT_EQ(gTipAnchor[TIPANCHOR_INVENTORY].y, -(653 + 33 + 55));
    EXPECT_EQ(gTipLoot, 1);
    EXPECT_EQ(gTipAnchor[TIPANCHOR_LOOT].x, 517 + 20 + 52);
    EXPECT_EQ(gTipAnchor[TIPANCHOR_LOOT].y, -(355 + 40 + 60));
    EXPECT_EQ(gTipStock, 1);
    EXPECT_EQ(gTipAnchor[TIPANCHOR_MERCHANT].x, 16 + 34 + 221 + 52);
    EXPECT_EQ(gTipAnchor[TIPANCHOR_MERCHANT].y, -233);

    // An empty hovered slot shows no tooltip.
    HUD_ResetTipSources();
    gHud.hoverInventory = 26;
    UI_DrawInventoryPage(kHero, -1);
    EXPECT_EQ(gTipInvSlot, -1);
}

// Every word the item pages show is a text of the kit's string file, not a placeholder.
TEST(ItemPageTexts, TheKitHoldsEveryWordThePagesShow) {
    const std::map<int32_t, std::string> texts = kit::DemoSystemStrings();
    std::vector<int> ids = {5120, 5266, 5143, 5052, 5207, 5216};
    for (int t = 0; t < kHudInventoryTabs; ++t) ids.push_back(5195 + t);
    for (int kind = 0; kind < 16; ++kind) ids.push_back(1600 + kind);
    for (int id : ids) {
        const auto it = texts.find(id);
        ASSERT_NE(it, texts.end()) << id;
        EXPECT_FALSE(it->second.empty()) << id;
        EXPECT_NE(it->second.rfind("Message ", 0), 0u) << id << ": " << it->second;
        EXPECT_EQ(it->second.find('%'), std::string::npos) << id << ": a word, not a format";
    }
}
