// The item pages drawn on the offscreen GL device at 1280 x 1024 (virtual = screen pixels)
// with the data kit's page art: each page's backdrop lands where its page puts it and
// nothing is drawn beside it.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "characters/item_def.h"
#include "characters/pc_record.h"
#include "characters/spell_table.h"
#include "creatures/monster_data.h"
#include "render/card_draw.h"
#include "render/card_frame.h"
#include "render/gui_page.h"
#include "render/mouse_fields.h"
#include "screens/hud_pages.h"
#include "script/npc_dialog_rec.h"
#include "shell/hud_state.h"
#include "shell/level_frame.h"
#include "tests/render/card_fixture.h"
#include "tools/kit/gui_pages.h"

namespace {

using cardtest::PresentedPixel;

constexpr int kGrey = 0x40;
constexpr uint32_t kBackground = 0x404040;
constexpr int kPages[] = {1,  4,  6, 14,
                          15, 17, 18};  // the icons, the four item pages, the status frame, the hover frame
constexpr int kHero = 0, kMerchant = 20, kCorpse = 30;
constexpr int kSword = 29;

class ItemPagesDraw : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(cardtest::OpenCard(cardtest::Backend::Gl, 1280, 1024));
        cardtest::SettleFrames();
        std::string error;
        for (int page : kPages) {
            ASSERT_TRUE(kit::WriteGuiPage(".", page, &error)) << error;
            VX5150_LoadGUIPage(page);
        }
        InitSpells();
        gNumItems = MakeITEMS();
        gHud = {};
        gHud.lootRow = gHud.qtySlot = -1;
        gHud.hoverInventory = gHud.hoverMerchant = gHud.hoverLoot = -1;
        gHudOpenCardCount = 0;
        std::memset(&gPCData[kHero], 0, sizeof(PCRecord));
        Monster[kMerchant] = MonsterData{};
        Monster[kMerchant].inUse = 1;
        Monster[kMerchant].npc = &npc;
        stock.itemId = kSword;
        npc.storeItems = &stock;
        npc.storePrices = &price;
        npc.storeCount = 1;
        Monster[kCorpse] = MonsterData{};
        Monster[kCorpse].inUse = 1;
        Monster[kCorpse].loot[0] = kSword;
        Monster[kCorpse].lootLeft = 1;
    }
    void TearDown() override {
        for (int page : kPages) VX5150_ReleaseGUI(page);
    }
    static void Frame(const std::function<void()>& draw) {
        Card_BeginFrame();
        Card_Clear(kClearAll, 0, 0, 0, 0, kGrey, kGrey, kGrey, 0.0f);
        draw();
        Card_EndFrame();
    }
    NPCDialogRec npc{};
    ItemInstance stock{};
    int32_t price = 5;
};

}  // namespace

TEST_F(ItemPagesDraw, EachPageDrawsItsBackdropWhereItsPagePutsIt) {
    struct Case {
        const char* what;
        std::function<void()> draw;
        int insideX, insideY;    // a point of the backdrop clear of its cells and texts
        int outsideX, outsideY;  // a point just beside it
    };
    const Case cases[] = {
        {"inventory tab 0 over its gold strip",
         [] {
             gHud.openTabs[0] = 0;
             gHud.openTabCount = 1;
             UI_DrawInventoryPage(kHero, -1);
         },
         951 + 8, 653 + 150, 951 - 8, 653 + 150},
        {"loot bag centred", [] { UI_DrawLootBag(kCorpse, -1); }, 517 + 4, 355 + 150, 517 - 4, 355 + 150},
        {"quantity popup centred", [] { UI_DrawQuantityPopup(2, 640, 512, -1); }, 502 + 4, 448 + 30, 502 - 4, 448 + 30},
        {"merchant page at the left", [] { UI_DrawShopPage(kHero, kMerchant, -1); }, 16 + 4, 152 + 300, 16 + 499 + 4,
         152 + 300},
    };
    for (const Case& c : cases) {
        Frame(c.draw);
        EXPECT_NE(PresentedPixel(c.insideX, c.insideY), kBackground) << c.what;
        EXPECT_EQ(PresentedPixel(c.outsideX, c.outsideY), kBackground) << c.what;
    }
    // The item's icon in its cell: the sword in slot 0 of tab 0.
    gPCData[kHero].inventory[0].itemId = kSword;
    Frame([] { UI_DrawInventoryPage(kHero, -1); });
    const uint32_t withIcon = PresentedPixel(951 + 23 + 26, 653 + 33 + 26);
    // Held at the pointer, the cell shows it grey and darker.
    GreyIcons_Create();
    HUD_Carried() = 0;
    Frame([] { UI_DrawInventoryPage(kHero, -1); });
    const uint32_t held = PresentedPixel(951 + 23 + 26, 653 + 33 + 26);
    HUD_ClearCarry();
    GreyIcons_Free();
    auto channel = [](uint32_t rgb, int shift) { return static_cast<int>((rgb >> shift) & 0xFF); };
    EXPECT_NE(held, withIcon);
    EXPECT_EQ(channel(held, 16), channel(held, 8)) << "grey";
    EXPECT_EQ(channel(held, 8), channel(held, 0)) << "grey";
    gPCData[kHero].inventory[0].itemId = 0;
    Frame([] { UI_DrawInventoryPage(kHero, -1); });
    EXPECT_NE(PresentedPixel(951 + 23 + 26, 653 + 33 + 26), withIcon) << "the icon shows in a filled cell";
}

// On a 1024 x 768 screen the held item is drawn at the pointer, its virtual position mapped
// from the pointer's screen pixels.
TEST(HeldItemDraw, TheHeldIconFollowsThePointerOnAScreenOfAnotherSize) {
    ASSERT_TRUE(cardtest::OpenCard(cardtest::Backend::Gl, 1024, 768));
    cardtest::SettleFrames();
    std::string error;
    ASSERT_TRUE(kit::WriteGuiPage(".", 1, &error)) << error;
    VX5150_LoadGUIPage(1);
    InitSpells();
    gNumItems = MakeITEMS();
    gHud = {};
    std::memset(&gPCData[kHero], 0, sizeof(PCRecord));
    gPCData[kHero].inventory[5].itemId = kSword;
    HUD_Carried() = 5;
    gMouse.x = 512;
    gMouse.y = 384;
    Card_BeginFrame();
    Card_Clear(kClearAll, 0, 0, 0, 0, kGrey, kGrey, kGrey, 0.0f);
    HUD_DrawDragImage(kHero);
    Card_EndFrame();
    HUD_ClearCarry();
    EXPECT_NE(PresentedPixel(512 + 10, 384 + 10), kBackground) << "the icon hangs at the pointer";
    EXPECT_EQ(PresentedPixel(410 + 10, 288 + 10), kBackground) << "not at the pointer's pixels read as virtual";
    VX5150_ReleaseGUI(1);
}
