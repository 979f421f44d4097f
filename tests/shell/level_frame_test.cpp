// The level frame's HUD: field codes decoded into their handlers, drags, the quantity popup,
// the request words, hot keys, talks and trades, and the order of one whole frame.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "characters/item_def.h"
#include "characters/item_instance.h"
#include "characters/party_roster.h"
#include "characters/pc_equipment.h"
#include "characters/pc_record.h"
#include "characters/spell_table.h"
#include "creatures/combat_events.h"
#include "creatures/monster_data.h"
#include "creatures/monster_update.h"
#include "net/msg_types.h"
#include "net/npc_trade_messages.h"
#include "objects/gobj.h"
#include "objects/object_grid.h"
#include "render/card_device.h"
#include "render/cursor.h"
#include "render/gui_page.h"
#include "render/mouse_fields.h"
#include "render/screen.h"
#include "render/video_texture.h"
#include "render/virtual_screen.h"
#include "screens/hud_cards.h"
#include "screens/hud_pages.h"
#include "screens/pc_rest.h"
#include "script/npc_dialog_rec.h"
#include "shell/bindings.h"
#include "shell/control_pc.h"
#include "shell/entry.h"
#include "shell/hud_state.h"
#include "shell/level_frame.h"
#include "shell/level_services.h"
#include "shell/message_log.h"
#include "shell/player_input.h"
#include "shell/player_move.h"
#include "shell/player_targets.h"
#include "tests/support/service_calls.h"
#include "shell/spoke.h"
#include "shell/stay.h"
#include "shell/view_projection.h"
#include "shell/world_to_screen.h"
#include "tests/shell/dialog_fixture.h"
#include "tests/render/model_coll_fixture.h"
#include "tests/shell/fight_requests.h"
#include "tests/support/input_feed.h"
#include "tests/support/inventory_tabs.h"
#include "tests/support/msg_probe.h"
#include "tools/kit/sky_files.h"

namespace {

constexpr int kLongsword = 29;
constexpr int kGreaterHeal = 226;
constexpr int kMerchant = 20;

constexpr uint32_t Inventory(int slot) { return HUDFIELD_INVENTORY | static_cast<uint32_t>(slot); }
constexpr uint32_t BarSlot(int slot) { return HUDFIELD_BARSLOT | static_cast<uint32_t>(slot); }
constexpr uint32_t Step(uint32_t sub, int index) { return HUDFIELD_BUTTON | sub | static_cast<uint32_t>(index); }

class LevelFrame : public ::testing::Test {
protected:
    void SetUp() override {
        InitSpells();
        gNumItems = MakeITEMS();
        HUD_ResetStayWords();
        gControlPC = 0;
        gPartyCount = 1;
        gPartyList[0] = 0;
        std::memset(&pc, 0, sizeof pc);
        Monster[0] = MonsterData{};
        Monster[0].inUse = 1;
        Monster[0].targetRow = -1;
        gPCActionMode[0] = ACTMODE_STANCE;
        gCombatMode = 1;
        gMouseFlags = 0;
        gQuitGame = 1;  // the HUD's page art is not loaded here: its missing-page message must not wait for Enter
        std::string error;
        ASSERT_TRUE(kit::WriteSkyTextures(".", &error)) << error;  // spoke 0's frame loads its clouds
        ServiceCall_Clear();
        gFrameBoxObserver = dialogtest::NoteFrameBox;
    }
    void TearDown() override { gFrameBoxObserver = nullptr; }
    PCRecord& pc = gPCData[0];
    void Put(int slot, int item) { Item_MakeInstance(&pc.inventory[slot], item, ITEMAMOUNT_DEFINED); }
    void Trade() {
        Monster[kMerchant] = MonsterData{};
        Monster[kMerchant].inUse = 1;
        gPCActionMode[0] = ACTMODE_TRADING;
        gPCActionSubject[0] = kMerchant;
    }
    // A trade with the merchant of `store`, where a right press on a stack of five greater
    // heals in slot 3 asks how many to sell.
    void AskHowManyOfSlot3(NPCDialogRec* store) {
        Trade();
        Monster[kMerchant].npc = store;
        Put(3, kGreaterHeal);
        pc.inventory[3].count = 5;
        gMouseFlags = 0x2;
        HUD_HoverField(0, Inventory(3));
        gMouseFlags = 0;
        ASSERT_EQ(gHud.qtySlot, 3);
    }
};

TEST(HudFieldCodes, KindBitsChooseTheHandlerInTableOrder) {
    struct Case {
        uint32_t code;
        HudFieldKind kind;
    };
    const Case cases[] = {
        {0x8000D00, HudFieldKind::Passive},
        {0x20005, HudFieldKind::Merchant},
        {0x10000 | 404, HudFieldKind::Inventory},
        {0x10000003, HudFieldKind::Loot},
        {0x200000 | 17, HudFieldKind::BarSource},
        {0x80000002u, HudFieldKind::QuestLine},
        {0x100000 | 11, HudFieldKind::BarSlot},
        {0x2000103, HudFieldKind::Tab},
        {0x40200, HudFieldKind::Mode},
        {0x408300, HudFieldKind::Button},
        {0x800000 | 56, HudFieldKind::Skill},
        {0x80105, HudFieldKind::Attribute},
        {0x1000000 | 7, HudFieldKind::Trait},
        {0x40000001, HudFieldKind::TalkChoice},
        {0x0, HudFieldKind::None},
        // Two kind bits: the earlier row of the table wins.
        {0x20000 | 0x10000, HudFieldKind::Merchant},
        {0x400000 | 0x800000, HudFieldKind::Button},
        {0x8000000 | 0x20000, HudFieldKind::Passive},
    };
    for (const Case& c : cases) EXPECT_EQ(HUD_FieldKind(c.code), c.kind) << std::hex << c.code;
    EXPECT_EQ(HUD_SubCode(0x408300), 0x300u);
    EXPECT_EQ(HUD_Index16(0x10000 | 404), 404);
}

TEST(HudFieldCodes, HoveredButtonsSetTheirHighlightCodes) {
    struct Case {
        uint32_t code;
        int32_t highlight;
    };
    const Case cases[] = {
        {0x408103, 0x8003},     {0x408200, 0x10000},    {0x408300, 0x80000},    {0x408400, 0x200000},
        {0x408900, 0x10000000}, {0x408B00, 0x10000000}, {0x408A00, 0x20000000}, {0x408501, 0x1000001},
        {0x408000, 0x100},      {0x408705, 0x4000},     {0x408706, -1},         {0x400201, 0x20001},
        {0x400300, 0x100000},   {0x400402, 0x400002},   {0x400A01, 0x40000001}, {0x400501, 0x800001},
        {0x400602, 0x2000002},  {0x400801, 0x4000001},  {0x400701, 0x201},
    };
    for (const Case& c : cases) EXPECT_EQ(HUD_ButtonHighlight(c.code), c.highlight) << std::hex << c.code;
}

TEST_F(LevelFrame, DraggingSwapsTwoSlotsAndAnUnusableEquipSlotChangesNothing) {
    Put(2, kLongsword);
    Put(5, kGreaterHeal);
    HUD_PressField(0, Inventory(2));
    EXPECT_EQ(HUD_Carried(), 2);
    EXPECT_EQ(gHud.dragOrigin, 2);
    gMouseFlags = 0;  // the left button is let go over slot 5
    HUD_HoverField(0, Inventory(5));
    EXPECT_EQ(pc.inventory[2].itemId, kGreaterHeal);
    EXPECT_EQ(pc.inventory[5].itemId, kLongsword);
    EXPECT_EQ(HUD_Carried(), -1);

    // The sword on the main-hand slot without the sword skill: refused.
    HUD_PressField(0, Inventory(5));
    gMouseFlags = 0;
    HUD_HoverField(0, Inventory(131));
    EXPECT_EQ(pc.inventory[5].itemId, kLongsword);
    EXPECT_EQ(pc.inventory[131].itemId, 0);
    EXPECT_EQ(HUD_Carried(), -1);
}

TEST_F(LevelFrame, ReleasingAStackOnTheMerchantOpensTheQuantityPopup) {
    vxtest::MsgProbe request(Z4sys_npcbuysell, kMsgNpcBuySellSize, 5);
    Trade();
    Put(3, kGreaterHeal);
    pc.inventory[3].count = 5;  // a stack the merchant takes whole
    HUD_PressField(0, Inventory(3));
    gMouseFlags = 0;
    HUD_HoverField(0, HUDFIELD_MERCHANT | 0);
    EXPECT_EQ(gHud.qtySlot, 3);
    EXPECT_EQ(gHud.qtyValue, 1);
    EXPECT_EQ(gHud.qtyMax, 5);
    HUD_PressField(0, Step(0x500, 0));
    EXPECT_EQ(gHud.qtyValue, 1) << "not below 1";
    for (int i = 0; i < 6; ++i) HUD_PressField(0, Step(0x500, 1));
    EXPECT_EQ(gHud.qtyValue, 5) << "not above the maximum";
    HUD_PressField(0, Step(0x8500, 0));
    EXPECT_EQ(gHud.qtySlot, -1);
    EXPECT_EQ(ServiceCall_Count("Probe147(0, 20, 1, 3, 5)"), 1) << "the sale request";
}

TEST_F(LevelFrame, RightPressOnAnItemSellsItOrStartsTheRepairKit) {
    vxtest::MsgProbe request(Z4sys_npcbuysell, kMsgNpcBuySellSize, 5);
    Put(8, 949);  // a repair kit
    gMouseFlags = 0x2;
    HUD_HoverField(0, Inventory(8));
    EXPECT_EQ(gHud.shopMode, SHOPMODE_REPAIR);
    EXPECT_EQ(gHud.repairKit, 8);
    EXPECT_EQ(gHud.hoverInventory, 8);

    HUD_ResetPointerWords();
    Trade();
    Put(9, kGreaterHeal);
    pc.inventory[9].count = 3;
    gMouseFlags = 0x2;
    HUD_HoverField(0, Inventory(9));
    EXPECT_EQ(gHud.qtySlot, 9);
    EXPECT_EQ(gHud.qtyMax, 3);
    pc.inventory[9].count = 1;
    gMouseFlags = 0x2;
    HUD_HoverField(0, Inventory(9));
    EXPECT_EQ(ServiceCall_Count("Probe147(0, 20, 1, 9, 1)"), 1) << "one is sold at once";
}

// The quantity popup ends with its store, whatever ends the store: the endings the player
// makes end it at once, those the frame finds (or a message brings) by the next frame. When
// the store opens again no question is left over, and OK sells nothing.
TEST_F(LevelFrame, TheQuantityPopupEndsWithItsStoreHoweverTheStoreEnds) {
    vxtest::MsgProbe request(Z4sys_npcbuysell, kMsgNpcBuySellSize, 5);  // notes "Probe147(PC, NPC, 1, slot, count)"
    static NPCDialogRec merchant{};
    struct Ending {
        const char* what;
        void (*end)();
        bool frame;  // found by the next frame
    };
    const Ending endings[] = {
        {"Escape",
         [] {
             gReqGameMenu = 1;
             HUD_TakeRequests(0);
         },
         false},
        {"the store's close button", [] { HUD_PressField(0, Step(0x8200, 0)); }, false},
        {"a card key",
         [] {
             gReqStatsPage = 1;
             HUD_TakeRequests(0);
         },
         false},
        {"walking away", [] { Monster[kMerchant].position[0] = 4096.0f + 1024.0f + 10.0f; }, true},
        {"the merchant gone", [] { Monster[kMerchant].inUse = 0; }, true},
        {"the host's talk mode", [] { PC_SetHandMode(0, ACTMODE_TALKING, kMerchant, 0); }, true},
        {"another hand mode", [] { PC_SetHandMode(0, ACTMODE_STANCE, -1, 0); }, true},
    };
    for (const Ending& e : endings) {
        SCOPED_TRACE(e.what);
        AskHowManyOfSlot3(&merchant);
        ASSERT_FALSE(HasFatalFailure());
        e.end();
        if (e.frame) Level_Frame();
        EXPECT_NE(gPCActionMode[0], ACTMODE_TRADING) << "the store ended";
        EXPECT_EQ(gHud.qtySlot, -1);
        // The store opens again ("Wares"): OK, were the old popup still there, would sell.
        Monster[kMerchant].inUse = 1;
        Monster[kMerchant].position[0] = 0.0f;
        PC_SetHandMode(0, ACTMODE_TRADING, kMerchant, 0);
        EXPECT_EQ(gHud.qtySlot, -1);
        HUD_PressField(0, Step(0x8500, 0));
        EXPECT_EQ(ServiceCall_Count("Probe147(0, 20, 1, 3, 1)"), 0) << "nothing sold";
        ServiceCall_Clear();
        gPCActionMode[0] = ACTMODE_STANCE;
        HUD_ClosePages();
    }
    Monster[kMerchant].npc = nullptr;
}

// The pointer carries slot `from`'s item and lets it go over slot `to`.
void DragSlot(int from, int to) {
    HUD_PressField(0, Inventory(from));
    gMouseFlags = 0;
    HUD_HoverField(0, Inventory(to));
}

// Slot 3's stack is dragged to slot 4, and a stack of `count` of `item` from slot 6 onto slot 3.
void PutStackInPlaceOfSlot3(PCRecord& pc, int item, int count) {
    DragSlot(3, 4);
    Item_MakeInstance(&pc.inventory[6], item, ITEMAMOUNT_DEFINED);
    pc.inventory[6].count = count;
    DragSlot(6, 3);
}

// The quantity popup asks about one stack in one trade. The bags beside it still take the
// pointer: when the slot no longer holds the item the popup was opened on, or the trade goes
// to another partner, the popup ends (at once on OK, which then sells nothing, and by the next
// frame otherwise). A stack that only shrank is still the same item: OK sells what is left of
// the chosen count.
TEST_F(LevelFrame, TheQuantityPopupEndsWhenItsItemOrItsPartnerChanges) {
    vxtest::MsgProbe request(Z4sys_npcbuysell, kMsgNpcBuySellSize, 5);  // notes "Probe147(PC, NPC, 1, slot, count)"
    static NPCDialogRec merchant{};
    static NPCDialogRec other{};
    constexpr int kOtherMerchant = kMerchant + 1;
    static constexpr int kCurePoison = 237;  // potions that stack as the greater heal does
    struct Change {
        const char* what;
        void (*change)(PCRecord& pc);
        const char* sale;  // the sale OK makes afterwards, nullptr: none
    };
    const Change changes[] = {
        {"nothing", [](PCRecord&) {}, "Probe147(0, 20, 1, 3, 3)"},
        {"two of the stack used", [](PCRecord& pc) { pc.inventory[3].count = 2; }, "Probe147(0, 20, 1, 3, 2)"},
        {"the stack dragged to an empty slot",
         [](PCRecord& pc) {
             DragSlot(3, 4);
             EXPECT_EQ(pc.inventory[3].itemId, 0);
         },
         nullptr},
        {"a sword dragged onto the stack (the two change places)",
         [](PCRecord& pc) {
             Item_MakeInstance(&pc.inventory[5], kLongsword, ITEMAMOUNT_DEFINED);
             DragSlot(5, 3);
             EXPECT_EQ(pc.inventory[3].itemId, kLongsword);
         },
         nullptr},
        {"a stack of another item put in its place",
         [](PCRecord& pc) {
             PutStackInPlaceOfSlot3(pc, kCurePoison, 5);
             EXPECT_EQ(pc.inventory[3].itemId, kCurePoison);
         },
         nullptr},
        {"a stack alike put in its place (two potions)",
         [](PCRecord& pc) {
             PutStackInPlaceOfSlot3(pc, kGreaterHeal, 2);
             EXPECT_EQ(pc.inventory[3].count, 2);
         },
         "Probe147(0, 20, 1, 3, 2)"},
        {"a trade with another merchant",
         [](PCRecord&) {
             Monster[kOtherMerchant].inUse = 1;
             Monster[kOtherMerchant].npc = &other;
             PC_SetHandMode(0, ACTMODE_TRADING, kOtherMerchant, 0);
         },
         nullptr},
    };
    for (const Change& c : changes) {
        for (const bool frame : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (frame ? ", then a frame" : ", then OK at once"));
            std::memset(&pc.inventory, 0, sizeof pc.inventory);
            Monster[kOtherMerchant] = MonsterData{};
            AskHowManyOfSlot3(&merchant);
            ASSERT_FALSE(HasFatalFailure());
            for (int i = 0; i < 2; ++i) HUD_PressField(0, Step(0x500, 1));
            ASSERT_EQ(gHud.qtyValue, 3);
            c.change(pc);
            gMouseFlags = 0;
            if (frame) {
                Level_Frame();
                ASSERT_EQ(gPCActionMode[0], ACTMODE_TRADING) << "the trade goes on";
                EXPECT_EQ(gHud.qtySlot, c.sale ? 3 : -1);
            }
            HUD_PressField(0, Step(0x8500, 0));
            EXPECT_EQ(gHud.qtySlot, -1);
            if (c.sale) {
                EXPECT_EQ(ServiceCall_Count(c.sale), 1) << "the sale";
                EXPECT_EQ(ServiceCall_Count("Probe147("), 1) << "and no other";
            } else {
                EXPECT_EQ(ServiceCall_Count("Probe147("), 0) << "nothing sold";
            }
            ServiceCall_Clear();
            gPCActionMode[0] = ACTMODE_STANCE;
            HUD_ClearCarry();
            HUD_ClosePages();
        }
    }
    std::memset(&pc.inventory, 0, sizeof pc.inventory);
    Monster[kMerchant].npc = nullptr;
    Monster[kOtherMerchant] = MonsterData{};
}

TEST_F(LevelFrame, GameMenuKeyClosesTheLootBagFirstAndOtherwiseOpensTheGameMenu) {
    gHud.lootRow = 30;
    gReqGameMenu = 1;
    HUD_TakeRequests(0);
    EXPECT_EQ(gHud.lootRow, -1);
    EXPECT_EQ(gHudOpenCardCount, 0);
    EXPECT_EQ(gStayPendingScreen, 0);

    Monster[0].targetRow = 40;
    gReqGameMenu = 1;
    HUD_TakeRequests(0);
    EXPECT_EQ(Monster[0].targetRow, -1) << "the target is dropped before the menu opens";
    EXPECT_EQ(gHudOpenCardCount, 0);

    gReqGameMenu = 1;
    HUD_TakeRequests(0);
    EXPECT_EQ(gHudOpenCardCount, 1);
    EXPECT_EQ(gHud.openCards[0], HUDCARD_GAMEMENU);
    EXPECT_EQ(gStayPendingScreen, 19) << "the save and load screen";
    EXPECT_EQ(gReqGameMenu, 0);
}

TEST_F(LevelFrame, GameMenuKeyLeavesATradeForTheTalkAndThenEndsTheTalk) {
    vxtest::MsgProbe doneTrade(Z4sys_npcdonetrade, 12, 2);
    vxtest::MsgProbe doneTalk(Z4sys_npcdonetalk, 12, 2);
    Trade();
    NPCDialogRec merchant{};
    Monster[kMerchant].npc = &merchant;
    gReqGameMenu = 1;
    HUD_TakeRequests(0);
    EXPECT_EQ(gPCActionMode[0], ACTMODE_TALKING);
    gReqGameMenu = 1;
    HUD_TakeRequests(0);
    EXPECT_EQ(gPCActionMode[0], ACTMODE_STANCE);
    // The requests reach their handlers at once in single player; the probes note "Probe173(NPC
    // row, PC row)" (end of the trade) and "Probe167(NPC row, PC row)" (end of the talk).
    EXPECT_EQ(ServiceCall_Count("Probe173(20, 0)"), 1);
    EXPECT_EQ(ServiceCall_Count("Probe167(20, 0)"), 1);
    Monster[kMerchant].npc = nullptr;
}

TEST_F(LevelFrame, InventoryKeyClosesOpenTabsOrOpensAllSix) {
    HUD_ToggleInventoryTab(3);
    gReqMouseMenu = 1;
    HUD_TakeRequests(0);
    EXPECT_EQ(gHud.openTabCount, 0);
    gReqMouseMenu = 1;
    HUD_TakeRequests(0);
    ASSERT_EQ(gHud.openTabCount, 6);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(gHud.openTabs[i], vxtest::kInventoryKeyTabs[i]);
    HUD_ToggleInventoryTab(1);
    ASSERT_EQ(gHud.openTabCount, 5);
    EXPECT_EQ(gHud.openTabs[1], 3) << "later tabs move down";
}

TEST_F(LevelFrame, CardsToggleAndOnlyOneIsOpen) {
    gReqQuestLog = 1;
    HUD_TakeRequests(0);
    EXPECT_EQ(gHud.openCards[0], HUDCARD_QUESTLOG);
    gReqEquipPage = 1;
    HUD_TakeRequests(0);
    EXPECT_EQ(gHudOpenCardCount, 1);
    EXPECT_EQ(gHud.openCards[0], HUDCARD_CHARACTER);
    EXPECT_EQ(gQuestLog.count, 0) << "closing the quest log frees its store";
    HUD_PressField(0, HUDFIELD_TAB | 0);  // the character card's tab again: it closes
    EXPECT_EQ(gHudOpenCardCount, 0);
}

TEST_F(LevelFrame, ACardKeyWhileTradingOnlyEndsTheTradeAndTheNextPressOpensTheCard) {
    Trade();
    gReqStatsPage = 1;
    HUD_TakeRequests(0);
    EXPECT_EQ(gPCActionMode[0], ACTMODE_STANCE);
    EXPECT_EQ(gHudOpenCardCount, 0);
    gReqStatsPage = 1;
    HUD_TakeRequests(0);
    EXPECT_EQ(gHudOpenCardCount, 1);
    EXPECT_EQ(gHud.openCards[0], HUDCARD_SKILLS);
}

TEST_F(LevelFrame, HotKeyZeroUsesBarSlotNineAndAMovedItemEmptiesTheSlot) {
    Put(7, kGreaterHeal);
    ActionBar_Set(&pc, 9, 7);
    HUD_TakeHotKey(0, '0');
    EXPECT_EQ(gHud.useSlot, 9);
    {
        vxtest::ObjectRequestProbes requests;
        HUD_UseChosenSlot(0);
        EXPECT_EQ(ServiceCall_Count(vxtest::ProbeLine(Z4sys_useitem, {0, -1, 7}).c_str()), 1);
    }

    pc.inventory[7] = ItemInstance{};  // moved elsewhere
    HUD_TakeHotKey(0, '0');
    EXPECT_EQ(gHud.useSlot, -1);
    EXPECT_EQ(pc.actionBar[9].kind, 0);
    EXPECT_EQ(pc.actionBar[9].slot, -1);
}

TEST_F(LevelFrame, BarPickGoesToTheBarAndTheOldEntryBecomesThePick) {
    Put(4, kGreaterHeal);
    Put(6, kGreaterHeal);
    ActionBar_Set(&pc, 2, 6);
    HUD_PressField(0, HUDFIELD_BARSOURCE | 4);
    EXPECT_EQ(HUD_BarPick(), 4);
    HUD_PressField(0, BarSlot(2));
    EXPECT_EQ(pc.actionBar[2].slot, 4);
    EXPECT_EQ(HUD_BarPick(), 6) << "a swap";
    HUD_ResetPointerWords();
    HUD_PressField(0, BarSlot(2));
    EXPECT_EQ(gHud.useSlot, 2);
    EXPECT_EQ(gHud.usedBarSlot, 2);
    EXPECT_EQ(gHud.usedBarTimer, 100);
    gHud.shopMode = SHOPMODE_REPAIR;
    gHud.useSlot = -1;
    HUD_PressField(0, BarSlot(2));
    EXPECT_EQ(gHud.useSlot, -1) << "no use in shop mode";
}

TEST_F(LevelFrame, AttributeStepsAndSkillPointsMoveBetweenPools) {
    pc.attributePoints = 1;
    HUD_PressField(0, HUDFIELD_ATTRIBUTE | kHudAttrRaise | 2);
    HUD_PressField(0, HUDFIELD_ATTRIBUTE | kHudAttrRaise | 2);
    EXPECT_EQ(gHud.attrPending[2], 1);
    EXPECT_EQ(pc.attributePoints, 0);
    HUD_PressField(0, HUDFIELD_ATTRIBUTE | kHudAttrLower | 2);
    HUD_PressField(0, HUDFIELD_ATTRIBUTE | kHudAttrLower | 2);
    EXPECT_EQ(gHud.attrPending[2], 0);
    EXPECT_EQ(pc.attributePoints, 1);
    pc.skillPoints = 1;
    HUD_PressField(0, HUDFIELD_SKILL | 12);
    HUD_PressField(0, HUDFIELD_SKILL | 12);
    EXPECT_EQ(pc.skills[12].level, 1);
    EXPECT_EQ(pc.skillPoints, 0);
}

TEST_F(LevelFrame, WalkingAwayFromTheMerchantEndsTheTrade) {
    Trade();
    Monster[kMerchant].position[0] = 4096.0f + 1024.0f - 10.0f;
    gReqGameMenu = 0;
    // Within the talk range + 1024 the trade goes on; one step further it ends.
    Level_Frame();
    EXPECT_EQ(gPCActionMode[0], ACTMODE_TRADING);
    Monster[kMerchant].position[0] = 4096.0f + 1024.0f + 10.0f;
    Level_Frame();
    EXPECT_EQ(gPCActionMode[0], ACTMODE_STANCE);
}

// The click acts on what the frame's own pick finds under the free pointer: a talkable NPC
// named by an earlier frame but under the pointer no more is neither talked to nor kept;
// with nothing under the pointer the click attacks.
TEST_F(LevelFrame, AClickTakesTheFramesOwnPickNotAnEarlierOne) {
    vxtest::MsgProbe initTalk(Z4sys_npcinittalk, 12, 2);  // notes "Probe166(NPC row, PC row)"
    Monster[30] = MonsterData{};
    Monster[30].inUse = 1;
    Monster[30].npcNumber = 5;
    static NPCDialogRec npc{};
    Monster[30].npc = &npc;
    Monster[30].position[2] = 1000.0f;
    gMouseOverTag = OBJTAG_MONSTER + 30;
    gActionButton = 3;
    Level_Frame();
    EXPECT_EQ(gMouseOverTag, 0) << "nothing is under the pointer in this frame";
    EXPECT_EQ(Monster[0].targetRow, -1);
    EXPECT_EQ(ServiceCall_Count("Probe166(30, 0)"), 0) << "no talk request";
    EXPECT_EQ(FightRequests(PCREQ_FIGHT, -2), 1) << "nothing under the pointer: an attack";
}

namespace {

// A talkable NPC of creature row `row` with a body of a box model, standing 3000 ahead of the
// hero in the camera's view, and the main view over the whole screen as the card's set-up
// makes it. Its box is 400 wide and 800 tall, or with `wall` as wide and as tall as the view
// reaches: every point of the screen shows it.
struct TalkBoxNpc {
    static constexpr int kNpcModel = 172 + 600;
    static constexpr float kHalf = 200.0f;
    static constexpr float kWallHalf = 100000.0f;
    NPCDialogRec talk{};
    GOBJ body{};
    int row;

    explicit TalkBoxNpc(int r, bool wall = false) : row(r) {
        colltest::OpenModels();
        const char* name = wall ? "TALKWALL" : "TALKBOX";
        const kit::GlbScene box = colltest::PropScene(
            name, {wall ? colltest::BoxMesh(name, -kWallHalf, kWallHalf, -kWallHalf, kWallHalf, -kHalf, kHalf)
                        : colltest::BoxMesh(name, -kHalf, kHalf, 0, 4 * kHalf, -kHalf, kHalf)});
        FreeZEMModelInstance(colltest::LoadScene(kNpcModel + (wall ? 1 : 0), name, box));
        Monster[row] = MonsterData{};
        MonsterData& npc = Monster[row];
        npc.inUse = 1;
        npc.npcNumber = 5;
        npc.riddenMount = npc.mountIndex = -1;
        npc.npc = &talk;
        npc.position[2] = 3000.0f;  // ahead of the camera, within talking range of the hero
        body.tag = OBJTAG_MONSTER + row;
        body.kindCode = 1;
        body.gridCell = -1;
        body.radius = wall ? kWallHalf : kHalf;
        body.halfHeight = wall ? kWallHalf : 2 * kHalf;
        GOBJ_CalcBoundRadius(&body);
        body.model = LoadGrannyModel(kNpcModel + (wall ? 1 : 0), body.tag, ZEMLOAD_NOANIM | ZEMLOAD_NOSHADOW);
        std::memcpy(body.base, npc.position, sizeof body.base);
        ADDOLIST(&body, body.base);
        GOBJ_SetPosition(&body, body.base);
        npc.obj = &body;
        gMainView.x = gMainView.y = 0;
        gMainView.w = gScreenWidth;
        gMainView.h = gScreenHeight;
        View_SetFOV(&gMainView, gViewZoom);
    }
    ~TalkBoxNpc() {
        OLIST_Unlink(&body);
        Monster[row].obj = nullptr;
    }
};

}  // namespace

// A click on an NPC that the frame's pick finds under the free pointer, in talking range,
// targets it and is no attack; it asks to talk only when the NPC talks (it has turned against
// no PC), as the use key does.
TEST_F(LevelFrame, ClickOnATalkableNpcUnderThePointerInRangeStartsTheTalkAndDoesNotAttack) {
    vxtest::MsgProbe initTalk(Z4sys_npcinittalk, 12, 2);  // notes "Probe166(NPC row, PC row)"
    TalkBoxNpc npc(30);
    gHudCombatModeChoice = 1;  // the player keeps the free pointer up
    Level_Frame();  // places the camera
    int x = 0, y = 0;
    ASSERT_EQ(WorldToScreen(&gMainView, npc.body.centre, &x, &y), 0) << "the NPC is in view";
    gMouse.x = x;
    gMouse.y = y;
    const struct {
        int8_t talkByte;  // 0xFF: the NPC talks; 0: it turned against PC row 0
        int requests;
    } cases[] = {{-1, 1}, {0, 0}};
    for (const auto& c : cases) {
        npc.talk.hostileTo = c.talkByte;
        Monster[0].targetRow = -1;
        gPCTargetLock[0] = 0;
        ServiceCall_Clear();
        FightRequests(PCREQ_FIGHT, -2);  // clears what the frame that placed the camera asked
        gActionButton = 3;
        Level_Frame();
        EXPECT_EQ(gMouseOverTag, OBJTAG_MONSTER + 30) << "the pick finds the NPC under the pointer";
        EXPECT_EQ(Monster[0].targetRow, 30);
        EXPECT_EQ(gPCTargetLock[0], 1);
        EXPECT_EQ(ServiceCall_Count("Probe166(30, 0)"), c.requests) << "talk byte " << int{c.talkByte};
        EXPECT_EQ(FightRequests(PCREQ_FIGHT, -2), 0) << "no attack";
        EXPECT_EQ(gActionButton & 1, 0);
    }
}

// The same NPC behind the ground of an open bag (all six open, the bag's margin over it): the
// pointer there names nothing in the world and shows no label, a click on it neither targets
// the NPC, asks it to talk nor attacks, and a long press with the mouse moving starts no look
// and turns nothing. Without the bags the same pointer, click and press do each of these.
TEST_F(LevelFrame, ACreatureBehindAPageIsNeitherPointedAtClickedNorLookedAtThroughIt) {
    setenv("VORNAK_FIXED_FRAME_MS", "16", 1);  // a long press is timed by the frame clock, as a replay's
    ASSERT_TRUE(vxtest::StartInputDevices());
    gFullScreen = 3;  // the buttons come from the device's buffer, read as each presented frame reads it
    // The art of the standing HUD and the bags counts as loaded (there is no card to draw on):
    // the warning of a missing page would wait for Enter, and that wait takes the button's press.
    static VideoTexture art;
    for (int page : {0, 1, 2, 3, 4, 5, 6, 7, 14, 19, 20}) gGUIPages[page].texture = &art;
    auto press = [](bool down) {
        vxtest::FeedButton(0, down);
        Cursor_Animate();
    };
    vxtest::MsgProbe initTalk(Z4sys_npcinittalk, 12, 2);  // notes "Probe166(NPC row, PC row)"
    TalkBoxNpc npc(30);
    npc.talk.hostileTo = -1;
    gHudCombatModeChoice = 1;
    Level_Frame();  // places the camera
    int x = 0, y = 0;
    ASSERT_EQ(WorldToScreen(&gMainView, npc.body.centre, &x, &y), 0) << "the NPC is in view";
    gMouse.x = x;
    gMouse.y = y;
    // Frames until `ms` of the frame clock have passed.
    auto framesFor = [](uint32_t ms, const std::function<void()>& each) {
        for (const uint32_t start = plat::GetFrameClockMs(); plat::GetFrameClockMs() - start < ms;) {
            each();
            Level_Frame();
        }
    };
    for (const bool bags : {true, false}) {
        SCOPED_TRACE(bags ? "behind the bags" : "with no page open");
        gHud.openTabCount = 0;
        if (bags)
            for (int t = 0; t < kHudInventoryTabs; ++t) HUD_ToggleInventoryTab(t);
        Monster[0].targetRow = -1;
        gPCTargetLock[0] = 0;
        gActionButton = 0;
        Level_Frame();  // the bags opening put the free pointer by the screen's middle
        gMouse.x = x;
        gMouse.y = y;
        Level_Frame();
        if (bags) {
            // A bag's ground, where no cell or button of the bag lies.
            bool inBag = false;
            for (const vxtest::TabCorner& c : vxtest::kSixTabs)
                inBag = inBag || (x >= GUI_ScaleX(c.x) && x < GUI_ScaleX(c.x + 319) && y >= GUI_ScaleY(c.y) &&
                                  y < GUI_ScaleY(c.y + 268));
            ASSERT_TRUE(inBag) << "the NPC at " << x << "," << y << " stands behind a bag";
            const int field = MouseField_Find(x, y);
            ASSERT_TRUE(field == 0 || static_cast<uint32_t>(MouseButton_Id(field)) == kHudBoxPlate)
                << "the pointer lies on the bag's ground";
        }
        ServiceCall_Clear();
        FightRequests(PCREQ_FIGHT, -2);
        gTipLineCount = 0;
        Level_Frame();
        EXPECT_EQ(gMouseOverTag, bags ? 0 : OBJTAG_MONSTER + 30) << "what the pointer names in the world";
        EXPECT_EQ(gTipLineCount > 0, !bags) << "the NPC's label";
        // A click.
        press(true);
        Level_Frame();
        press(false);
        Level_Frame();
        EXPECT_EQ(Monster[0].targetRow, bags ? -1 : 30);
        EXPECT_EQ(ServiceCall_Count("Probe166(30, 0)"), bags ? 0 : 1) << "a request to talk";
        EXPECT_EQ(FightRequests(PCREQ_FIGHT, -2), 0) << "no attack";
        // A long press with the mouse moving.
        Monster[0].targetRow = -1;
        gPCTargetLock[0] = 0;
        bool looked = false, turned = false;
        press(true);
        framesFor(4 * kLongHoldMs, [&] {
            vxtest::FeedInput(plat::ReplayKind::Move, 3, 1);
            Cursor_Animate();
            looked = looked || gMouseLookLeftHold;
            turned = turned || gMouseTurn[0] != 0.0f || gMouseTurn[1] != 0.0f;
        });
        looked = looked || gMouseLookLeftHold;
        if (bags) {
            EXPECT_EQ(static_cast<uint32_t>(MouseButton_Id(MouseField_Find(gMouse.x, gMouse.y))), kHudBoxPlate)
                << "the pointer stays on the bag's ground";
        }
        press(false);
        Level_Frame();
        EXPECT_EQ(looked, !bags) << "the left-hold look";
        EXPECT_EQ(turned, !bags) << "the view turned";
        EXPECT_EQ(Monster[0].targetRow, -1) << "a long press targets nothing";
        EXPECT_EQ(FightRequests(PCREQ_FIGHT, -2), 0) << "and attacks nothing";
        gMouse.x = x;  // a look ends with the pointer back where it began; keep it there
        gMouse.y = y;
    }
    gHud.openTabCount = 0;
    gFullScreen = 0;
}

namespace {

// A point of the virtual 1280 x 1024 screen, placed from the left edge (-1), the centre (0) or
// the right edge (1) as the art there is; what the HUD draws there for a case, and what
// the case sets up first (null for nothing).
struct HudPoint {
    const char* what;
    int x, y, anchor;
    void (*setUp)();
};

// Moves the free pointer onto the point.
void PointAt(const HudPoint& p) {
    GUI_SetHorzAnchor(p.anchor);
    gMouse.x = GUI_ScaleX(p.x);
    GUI_SetHorzAnchor(0);
    gMouse.y = GUI_ScaleY(p.y);
}

// The device's left button pressed and let go, a frame each.
void ClickThroughTheDevice() {
    vxtest::FeedButton(0, true);
    Cursor_Animate();
    Level_Frame();
    vxtest::FeedButton(0, false);
    Cursor_Animate();
    Level_Frame();
}

// The art of the standing HUD, the pages and the frame boxes counts as loaded (there is no
// card to draw on): the warning of a missing page would wait for Enter, and that wait takes
// the button's press.
void HudArtLoaded() {
    static VideoTexture art;
    for (int page : {0, 1, 2, 3, 4, 5, 6, 7, 11, 14, 15, 19, 20}) gGUIPages[page].texture = &art;
}

constexpr int kFoe = 30;

void CastASpell() {
    Monster[0].castHold = 2000000;
    Monster[0].castHoldLeft = 1000000;
}
void SpeakALine() {
    Dialog_FormatMessage("Halt! Who goes there at this late hour?", DIALOG_SPEECH_BOX, 0);
    gDialogHoldTimer = -1;
}

}  // namespace

// What the standing HUD draws takes the clicks on it: with a target taken and the sky behind,
// a click on the hero's status frame, the target's frame, the action bar beside its slots,
// the compass panel's map or clock, the casting bar or the speech box swings at nothing; the
// same click on the sky swings at the target.
TEST_F(LevelFrame, AClickOnTheHudsArtWithATargetTakenSwingsAtNothing) {
    setenv("VORNAK_FIXED_FRAME_MS", "16", 1);
    ASSERT_TRUE(vxtest::StartInputDevices());
    gFullScreen = 3;  // the buttons come from the device's buffer, read as each presented frame reads it
    HudArtLoaded();
    gGUIFonts[kDialogFont] = dialogtest::FixedFont();
    TalkBoxNpc foe(kFoe);  // the target, standing at the screen's middle, away from the points
    // The hero's body, from which it keeps its target in sight.
    GOBJ hero{};
    hero.tag = OBJTAG_MONSTER + 0;
    hero.gridCell = -1;
    hero.radius = 256.0f;
    hero.halfHeight = 800.0f;
    GOBJ_CalcBoundRadius(&hero);
    ADDOLIST(&hero, hero.base);
    GOBJ_SetPosition(&hero, hero.base);
    Monster[0].obj = &hero;
    gHudCombatModeChoice = 1;
    const HudPoint points[] = {
        {"the hero's frame", 200, 60, -1, nullptr},
        {"the target's frame", 520, 60, -1, nullptr},
        {"the action bar beside its slots", 270, 990, 0, nullptr},
        {"the compass panel's map", 1193, 80, 1, nullptr},
        {"the compass panel's clock", 1193, 190, 1, nullptr},
        {"the casting bar", 600, 912, 0, CastASpell},
        {"the speech box", 760, 140, 0, SpeakALine},  // right of the target's frame
        {"the sky", 300, 600, 0, nullptr},
    };
    for (const HudPoint& p : points) {
        SCOPED_TRACE(p.what);
        const bool sky = std::string(p.what) == "the sky";
        Dialog_Reset();
        Monster[0].castHold = Monster[0].castHoldLeft = 0;
        if (p.setUp) p.setUp();
        Monster[0].targetRow = kFoe;
        gPCTargetLock[0] = 1;
        PointAt(p);
        Level_Frame();
        EXPECT_EQ(MouseField_Find(gMouse.x, gMouse.y) != 0, !sky) << "a field under the pointer";
        FightRequests(PCREQ_FIGHT, -2);
        ClickThroughTheDevice();
        EXPECT_EQ(FightRequests(PCREQ_FIGHT, -2), sky ? 1 : 0) << "a swing at the target";
        EXPECT_EQ(Monster[0].targetRow, kFoe);
    }
    Dialog_Reset();
    Monster[0].castHold = Monster[0].castHoldLeft = 0;
    OLIST_Unlink(&hero);
    Monster[0].obj = nullptr;
    gGUIFonts[kDialogFont] = nullptr;
    gFullScreen = 0;
}

// During a trade, with a creature standing behind the whole screen: a click on the merchant's
// portrait (in the frame the merchant page draws at the target's place), on the hero's frame,
// the action bar or the compass panel picks nothing behind it and leaves the trade open; the
// same click on the world targets the creature and ends the trade.
TEST_F(LevelFrame, DuringATradeAClickOnTheHudsArtLeavesTheCreatureBehindItAndTheTradeAlone) {
    setenv("VORNAK_FIXED_FRAME_MS", "16", 1);
    ASSERT_TRUE(vxtest::StartInputDevices());
    gFullScreen = 3;
    HudArtLoaded();
    constexpr int kBehind = 30;
    TalkBoxNpc creature(kBehind, true);
    Monster[kBehind].npc = nullptr;  // a creature, no NPC
    Monster[kBehind].npcNumber = 0;
    gPCLookAngles[0][0] = 120;  // the view looks down: the pick meets the creature at the screen's top too
    gHudCombatModeChoice = 1;
    static NPCDialogRec store{};
    static ItemInstance stock[1];
    static int32_t prices[1] = {10};
    Item_MakeInstance(&stock[0], kGreaterHeal, ITEMAMOUNT_DEFINED);
    store.storeItems = stock;
    store.storePrices = prices;
    store.storeCount = 1;
    const HudPoint points[] = {
        {"the merchant's portrait", 358 + 11 + 33, 46 + 33, -1, nullptr},
        {"the hero's frame", 200, 60, -1, nullptr},
        {"the action bar beside its slots", 270, 990, 0, nullptr},
        {"the compass panel's map", 1193, 80, 1, nullptr},
        {"the world", 800, 600, 0, nullptr},  // right of the merchant page
    };
    for (const HudPoint& p : points) {
        SCOPED_TRACE(p.what);
        const bool world = std::string(p.what) == "the world";
        Trade();
        Monster[kMerchant].npc = &store;
        Monster[0].targetRow = kMerchant;
        Level_Frame();  // the trade's page puts the free pointer by the screen's middle
        PointAt(p);
        Level_Frame();
        EXPECT_EQ(gMouseOverTag, world ? OBJTAG_MONSTER + kBehind : 0) << "what the pointer names in the world";
        ClickThroughTheDevice();
        EXPECT_EQ(gPCActionMode[0] == ACTMODE_TRADING, !world) << "the trade goes on";
        EXPECT_EQ(Monster[0].targetRow == kBehind, world) << "the creature taken as the target";
        EXPECT_EQ(FightRequests(PCREQ_FIGHT, -2), 0) << "no swing";
        gPCActionMode[0] = ACTMODE_STANCE;
        HUD_ClosePages();
    }
    Monster[kMerchant].npc = nullptr;
    gFullScreen = 0;
}

TEST_F(LevelFrame, TheBlockKeyAsksToBlockAndItsReleaseEndsBlocking) {
    ASSERT_TRUE(vxtest::StartInputDevices());
    InitBindings();
    ConLex_Process("bind K_LSHIFT +blockbutton");
    // The art of the status frame, the action bar and the compass panel counts as loaded
    // (there is no card to draw on): the warning of a missing page would wait for Enter, and
    // that wait takes the key's press.
    static VideoTexture panel;
    for (int page : {0, 1, 2, 3, 5, 6, 7, 14, 19, 20}) gGUIPages[page].texture = &panel;
    gBlockingOn = 0;  // the key's press also toggles blocking: here it switches it on
    vxtest::FeedKey(42, true);
    Level_Frame();
    EXPECT_EQ(gBlockingOn, 1);
    EXPECT_EQ(gPCActionRequests[0].kind, PCREQ_BLOCK) << "single player: the request is stored at once";
    EXPECT_EQ(gMoveFrozen, 0) << "the guard waits for the creature update";
    UpdatePCMonster(0);
    EXPECT_EQ(gPCActionRequests[0].kind, PCREQ_NONE);
    EXPECT_EQ(Monster[0].actionState, ACTION_BLOCKING) << "the answer raised the guard";
    EXPECT_EQ(gMoveFrozen, 1) << "and froze the walking keys";
    Level_Frame();
    EXPECT_EQ(Monster[0].actionState, ACTION_BLOCKING) << "held: blocking goes on";
    EXPECT_EQ(gMoveFrozen, 1);
    vxtest::FeedKey(42, false);
    Level_Frame();
    EXPECT_EQ(Monster[0].actionState, ACTION_FREE);
    EXPECT_EQ(Monster[0].blockingTime, 200) << "a pause before the next block";
    EXPECT_EQ(gMoveFrozen, 0) << "the walking keys are back";
    EXPECT_EQ(gBlockTarget, 0);
}

// The player's own mode lets the mouse turn the view; "i" then opens the bags, which free the
// pointer by the screen's middle, and it stays there for the player to find (the look that
// ended had kept no place of the pointer to put it back to).
TEST_F(LevelFrame, BagsOpenedAfterTheViewTurnedWithTheMouseShowThePointerByTheMiddle) {
    ASSERT_TRUE(vxtest::StartInputDevices());
    InitBindings();
    ConLex_Process("bind i mouse_menu");
    // The HUD's art and the bags' count as loaded (there is no card to draw on): the warning
    // of a missing page would wait for Enter.
    static VideoTexture art;
    for (int page : {0, 1, 2, 3, 4, 5, 6, 7, 14, 19, 20}) gGUIPages[page].texture = &art;
    gHudCombatModeChoice = 0;
    gCombatMode = 0;
    SetupMouseTimer();  // the pointer starts in the middle
    bool looked = false, turned = false;
    for (int i = 0; i < 8; ++i) {
        vxtest::FeedInput(plat::ReplayKind::Move, 12, 0);
        Cursor_Animate();
        Level_Frame();
        looked = looked || gMouseLookRight;
        turned = turned || gMouseTurn[1] != 0.0f;
    }
    ASSERT_TRUE(looked) << "the world held the mouse";
    ASSERT_TRUE(turned) << "and the view turned with it";

    constexpr int kKeyI = 23;
    vxtest::FeedKey(kKeyI, true);
    Level_Frame();
    vxtest::FeedKey(kKeyI, false);
    for (int i = 0; i < 4; ++i) {
        Cursor_Animate();
        Level_Frame();
    }
    ASSERT_EQ(gHud.openTabCount, kHudInventoryTabs) << "the bags are open";
    ASSERT_EQ(gCombatMode, 1) << "the pointer is free";
    const int x = gScreenWidth / 2 + GUI_ScaleX(150);
    const int y = gScreenHeight / 2 + static_cast<int>(std::floor(gScreenHeight * 200 / 1024.0 + 0.5));
    EXPECT_EQ(gMouse.x, x) << "right of the middle, not in the corner";
    EXPECT_EQ(gMouse.y, y) << "below the middle, not at the top";
    EXPECT_EQ(gCursor.shown, 1);
    gHud.openTabCount = 0;
}

// What the frame had done when the message windows drew their frame box.
struct AtTheBox {
    int32_t events;         // the event queue, emptied by the tick of the world's update and draw
    int32_t actionMade;     // cleared by the input step
    bool barSlots, panel;   // the action bar's slots and the compass panel's buttons registered
};
std::vector<AtTheBox> gAtTheBox;

bool FieldRegistered(int id) {
    for (int f = 1; f <= gMouseFieldCount; ++f)
        if (MouseButton_Id(f) == id) return true;
    return false;
}

TEST_F(LevelFrame, OneFrameRunsInItsFixedOrder) {
    gD3DActive = 0;
    gCombatMode = 0;
    gHudCombatModeChoice = 0;
    // A bash due now waits in the event queue, which the tick fires; the input step clears the
    // mark of an object action made.
    ZEMEvent_ClearQueue();
    Monster[8] = MonsterData{};
    Monster[8].inUse = 1;
    ZEMEvent_AddEvent(8, -1, ZEMEV_BASH, 0, 0.0f, 0, 0, 0);
    gHud.objectActionMade = 1;
    // A line in the speech box shows the message windows' step: they draw its frame box, and the
    // observer takes down how far the frame had come.
    gGUIFonts[kDialogFont] = dialogtest::FixedFont();
    Dialog_FormatMessage("Halt!", DIALOG_SPEECH_BOX, 0);
    gDialogHoldTimer = -1;
    gAtTheBox.clear();
    gFrameBoxObserver = [](int, int, int, int, int) {
        gAtTheBox.push_back({gZEMEventCount, gHud.objectActionMade, FieldRegistered(0x100000), FieldRegistered(0x400600)});
    };
    Level_Frame();
    gGUIFonts[kDialogFont] = nullptr;
    ASSERT_EQ(gAtTheBox.size(), 1u) << "the speech box, drawn once";
    // The world's update and draw (3.) comes before the HUD, the HUD's bar and compass panel (4.)
    // before the message windows, and the input (7.) after them.
    EXPECT_EQ(gAtTheBox[0].events, 0) << "the tick ran before the HUD";
    EXPECT_TRUE(gAtTheBox[0].barSlots) << "the action bar was drawn before the message windows";
    EXPECT_TRUE(gAtTheBox[0].panel) << "the compass panel was drawn before the message windows";
    EXPECT_EQ(gAtTheBox[0].actionMade, 1) << "the input step comes after the HUD";
    EXPECT_EQ(gHud.objectActionMade, 0);
    // The compass panel, drawn between the action bar and the pages, registers its three buttons.
    std::vector<int> panelButtons;
    for (int f = 1; f <= gMouseFieldCount; ++f)
        if ((MouseButton_Id(f) & ~0xF) == 0x400600) panelButtons.push_back(MouseButton_Id(f));
    EXPECT_EQ(panelButtons, (std::vector<int>{0x400600, 0x400601, 0x400602}));
    // The action bar, drawn before the panel, registered its twelve slots first.
    int firstSlot = -1, firstPanel = -1;
    for (int f = 1; f <= gMouseFieldCount; ++f) {
        if (firstSlot == -1 && MouseButton_Id(f) == 0x100000) firstSlot = f;
        if (firstPanel == -1 && MouseButton_Id(f) == 0x400600) firstPanel = f;
    }
    EXPECT_NE(firstSlot, -1);
    EXPECT_LT(firstSlot, firstPanel);
    EXPECT_EQ(gCombatMode, 0) << "nothing open: the user's own mode";
    HUD_ToggleInventoryTab(0);
    Level_Frame();
    EXPECT_EQ(gCombatMode, 1) << "an open page forces the free pointer";
    gHud.openTabCount = 0;
    Level_Frame();
    EXPECT_EQ(gCombatMode, 0);
}

TEST_F(LevelFrame, TheFrameStepsTheControlledPCsRest) {
    gPCRestState = PCREST_REQUESTED;
    Level_Frame();
    EXPECT_EQ(gPCRestState, PCREST_RESTING);
    EXPECT_EQ(Monster[0].bodyState, BODY_RESTING);
    EXPECT_EQ(Monster[0].stateAnimCode, kRestSeatedAnim);
    gPCRestState = PCREST_NONE;  // something else ended it: the next frame stands the PC up
    Level_Frame();
    EXPECT_EQ(Monster[0].bodyState, BODY_NORMAL);
}

}  // namespace

// The tooltip of the frame comes from the sources the pages named, by their priority, and
// sits at the anchor its page stored.
TEST_F(LevelFrame, TheTooltipComesFromThePagesSourcesAtTheirAnchors) {
    for (int font = 0; font < kGUIFontSlots; ++font)
        if (!gGUIFonts[font]) gGUIFonts[font] = dialogtest::FixedFont();
    constexpr int kCorpse = 30;
    Put(3, kLongsword);
    Monster[kCorpse] = MonsterData{};
    Monster[kCorpse].inUse = 1;
    Monster[kCorpse].loot[0] = kGreaterHeal;
    Monster[kCorpse].lootLeft = 1;
    gHud.lootRow = kCorpse;
    HUD_ResetTipSources();
    gTipInvSlot = 3;
    gTipAnchor[TIPANCHOR_INVENTORY] = {-600, -500};
    gTipLoot = 0;
    gTipAnchor[TIPANCHOR_LOOT] = {300, -400};
    gHud.hoverInventory = 7;  // the hover words no longer choose the tooltip
    auto box = [] {
        int x = 0, y = 0, w = 0, h = 0, style = 0;
        for (const std::string& line : ServiceCall_Lines())
            if (std::sscanf(line.c_str(), "UI_DrawFrameBox(%d, %d, %d, %d, %d)", &x, &y, &w, &h, &style) == 5)
                return std::vector<int>{x, y, w, h};
        return std::vector<int>{};
    };
    ServiceCall_Clear();
    HUD_ShowTooltip(0);
    std::vector<int> b = box();
    ASSERT_EQ(b.size(), 4u) << "the inventory slot's tooltip";
    EXPECT_EQ(b[0] + b[2], 600) << "its right edge at the inventory anchor";
    EXPECT_EQ(b[1] + b[3], 500);

    gTipInvSlot = -1;
    ServiceCall_Clear();
    HUD_ShowTooltip(0);
    b = box();
    ASSERT_EQ(b.size(), 4u) << "then the loot entry's";
    EXPECT_EQ(b[0], 300) << "its left edge at the loot anchor";
    EXPECT_EQ(b[1] + b[3], 400);

    gTipLoot = -1;
    ServiceCall_Clear();
    HUD_ShowTooltip(0);
    EXPECT_TRUE(box().empty()) << "no source, no tooltip";
    for (int font = 0; font < kGUIFontSlots; ++font)
        if (gGUIFonts[font] == dialogtest::FixedFont()) gGUIFonts[font] = nullptr;
}

// Moving an item out of its slot takes it off the action bar.
TEST_F(LevelFrame, MovingABarItemToAnotherSlotTakesItOffTheBar) {
    Put(2, kGreaterHeal);
    ActionBar_Set(&pc, 4, 2);
    ASSERT_EQ(pc.actionBar[4].kind, 1);
    HUD_PressField(0, Inventory(2));
    gMouseFlags = 0;
    HUD_HoverField(0, Inventory(6));
    ASSERT_EQ(pc.inventory[6].itemId, kGreaterHeal);
    EXPECT_EQ(pc.actionBar[4].kind, 0) << "the bar entry named the slot the item left";
    EXPECT_EQ(pc.actionBar[4].slot, -1);

    // A swap of two equal items keeps the entry: its slot still holds its item.
    Put(2, kGreaterHeal);
    ActionBar_Set(&pc, 4, 2);
    HUD_PressField(0, Inventory(2));
    gMouseFlags = 0;
    HUD_HoverField(0, Inventory(6));
    EXPECT_EQ(pc.actionBar[4].kind, 1);
}
