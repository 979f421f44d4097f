// The status frame and the action bar drawn on the offscreen GL device at 1280 x 1024 with
// the data kit's pages: the health and mana bars end where the share of their maximum puts
// them, and the card button of an open card shows its lit image. The picture is kept under
// the test output.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "characters/pc_levels.h"
#include "characters/pc_record.h"
#include "creatures/monster_data.h"
#include "render/card_draw.h"
#include "render/card_frame.h"
#include "render/gui_page.h"
#include "render/gui_text.h"
#include "screens/action_bar.h"
#include "screens/status_frame.h"
#include "shell/control_pc.h"
#include "shell/hud_state.h"
#include "tests/render/card_fixture.h"
#include "tests/support/kept_pictures.h"
#include "tools/kit/datakit.h"
#include "tools/kit/gui_pages.h"
#include "tools/kit/text_files.h"

namespace {

constexpr int kFonts[] = {20, 25, 31, 43, 50};
constexpr int kPages[] = {0, 1, 2, 3, 5, 6, 7, 14};
constexpr int kHero = 0;
// The bars of the controlled frame at (12, 16): health at (112, 96), mana at (112, 110),
// each 200 wide.
constexpr int kBarX = 112, kHealthY = 100, kManaY = 114;

class HudBarDraw : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(cardtest::OpenGuiCard({20, 25, 31, 43, 50}));
        std::string error;
        for (int page : kPages) {
            ASSERT_TRUE(kit::WriteGuiPage(".", page, &error)) << error;
            VX5150_LoadGUIPage(page);
        }
        std::memset(&gPCData[kHero], 0, sizeof(PCRecord));
        std::strcpy(gPCData[kHero].name, "RUNA");
        gPCData[kHero].level = 3;
        gPCData[kHero].experience = static_cast<int32_t>(PC_XPForLevel(3));
        for (ActionBarEntry& e : gPCData[kHero].actionBar) e = {0, -1, 0};
        Monster[kHero] = MonsterData{};
        Monster[kHero].inUse = 1;
        Monster[kHero].maxHitPoints = 100;
        Monster[kHero].maxMana = 80;
        gControlPC = kHero;
        gHud = HudState{};
        gHud.hoverBar = gHud.hoverTab = gHud.usedBarSlot = -1;
        gHudOpenCardCount = 0;
    }
    void TearDown() override {
        for (int font : kFonts) {
            GUIFont_Free(gGUIFonts[font]);
            gGUIFonts[font] = nullptr;
        }
        for (int page : kPages) VX5150_ReleaseGUI(page);
    }
    static vxtest::Frame Draw(int hp, int mana) {
        Monster[kHero].hitPoints = static_cast<int16_t>(hp);
        Monster[kHero].mana = static_cast<int16_t>(mana);
        Card_BeginFrame();
        Card_Clear(kClearAll, 0, 0, 0, 0, 0x40, 0x40, 0x40, 0.0f);
        UI_DrawStatusFrame(kHero, -1);
        HUD_DrawActionBar(kHero, -1);
        Card_EndFrame();
        return vxtest::PresentedFrame();
    }
};

}  // namespace

TEST_F(HudBarDraw, TheHealthAndManaBarsEndAtTheirShareOfTheMaximum) {
    const vxtest::Frame full = Draw(100, 80);
    const vxtest::Frame part = Draw(50, 20);  // half the health, a quarter of the mana
    ASSERT_EQ(part.w, 1280);
    EXPECT_TRUE(vxtest::KeepPicture("hud_status_and_bar", part));
    for (int x : {kBarX + 5, kBarX + 60, kBarX + 95})
        EXPECT_EQ(part.at(x, kHealthY), full.at(x, kHealthY)) << "health drawn at " << x;
    for (int x : {kBarX + 105, kBarX + 150, kBarX + 195})
        EXPECT_NE(part.at(x, kHealthY), full.at(x, kHealthY)) << "health gone at " << x;
    for (int x : {kBarX + 5, kBarX + 45})
        EXPECT_EQ(part.at(x, kManaY), full.at(x, kManaY)) << "mana drawn at " << x;
    for (int x : {kBarX + 55, kBarX + 120, kBarX + 195})
        EXPECT_NE(part.at(x, kManaY), full.at(x, kManaY)) << "mana gone at " << x;
}

TEST_F(HudBarDraw, TheButtonOfAnOpenCardShowsItsLitImage) {
    const vxtest::Frame closed = Draw(100, 80);
    gHud.openCards[0] = HUDCARD_SPELLBOOK;
    gHudOpenCardCount = 1;
    const vxtest::Frame open = Draw(100, 80);
    // The spellbook's button at (5 + 39, 978); the character sheet's beside it stays unlit.
    EXPECT_NE(open.at(44 + 3, 978 + 18), closed.at(44 + 3, 978 + 18));
    EXPECT_EQ(open.at(5 + 3, 978 + 18), closed.at(5 + 3, 978 + 18));
}
