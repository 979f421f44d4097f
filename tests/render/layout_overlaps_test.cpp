// The layout recorder of the tests: drawn through the real GUI text and page draws on the
// recording device with the data kit's fonts and pages, it finds texts that meet, a text
// under or over an icon, and what a page draws over a guarded rectangle; a count on its item
// and texts hidden under a later backdrop are not faults.
#include <gtest/gtest.h>

#include <string>

#include "render/gui_page.h"
#include "render/gui_text.h"
#include "tests/render/card_fixture.h"
#include "tests/support/layout_overlaps.h"
#include "tools/kit/datakit.h"
#include "tools/kit/gui_pages.h"
#include "tools/kit/text_files.h"

namespace {

constexpr int kFont = 33;
constexpr int kSheetPage = 8;
constexpr int kSheetArea = 28, kCloseArea = 29;

vxtest::DrawnKind Classify(int page, int area, int, int) {
    if (page == kSheetPage && area == kSheetArea) return vxtest::DrawnKind::Panel;
    return vxtest::DrawnKind::Icon;
}

class LayoutOverlaps : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(cardtest::OpenCard(cardtest::Backend::Recording, 1280, 1024));
        std::string error;
        const std::vector<uint8_t> font = kit::GuiFontBytes(kit::GuiFontSpec{12, -2}, &error);
        ASSERT_FALSE(font.empty()) << error;
        ASSERT_TRUE(kit::WriteFileBytes(".", "Fonts/QRTZ_Font33.FNT", font, &error)) << error;
        gGUIFonts[kFont] = GUIFont_Load("Fonts\\QRTZ_Font33.FNT", 5, -2, 0);
        for (int page : {1, kSheetPage}) {
            ASSERT_TRUE(kit::WriteGuiPage(".", page, &error)) << error;
            VX5150_LoadGUIPage(page);
        }
    }
    void TearDown() override {
        GUIFont_Free(gGUIFonts[kFont]);
        gGUIFonts[kFont] = nullptr;
        for (int page : {1, kSheetPage}) VX5150_ReleaseGUI(page);
    }
};

}  // namespace

TEST_F(LayoutOverlaps, TextsThatMeetAreNamedWithTheirStrings) {
    vxtest::LayoutRecorder rec(Classify);
    GUIText_DrawWhite(kFont, "Strength", 100, 100);
    GUIText_DrawWhite(kFont, "Points to spend", 130, 104);  // over the tail of the first
    GUIText_DrawWhite(kFont, "Mana", 100, 118);             // the next row: clear of both
    ASSERT_EQ(rec.Things().size(), 3u);
    const std::vector<std::string> found = rec.TextOverlaps();
    ASSERT_EQ(found.size(), 1u);
    EXPECT_NE(found[0].find("\"Strength\""), std::string::npos) << found[0];
    EXPECT_NE(found[0].find("\"Points to spend\""), std::string::npos) << found[0];
}

TEST_F(LayoutOverlaps, AnIconOverATextIsFoundButACountOnItsItemIsNot) {
    vxtest::LayoutRecorder rec(Classify);
    GUIText_DrawWhite(kFont, "Health 48/48", 40, 700);
    QRTZ_GUI_DrawIcon(3, 20, 660);  // covers the label's first letters
    QRTZ_GUI_DrawIcon(4, 400, 400);
    GUIText_DrawWhite(kFont, "12", 430, 415);  // a count on the second item
    const std::vector<std::string> found = rec.TextsOverIcons();
    ASSERT_EQ(found.size(), 1u);
    EXPECT_NE(found[0].find("\"Health 48/48\""), std::string::npos) << found[0];
    EXPECT_NE(found[0].find("lies under icon page 1"), std::string::npos) << found[0];
}

TEST_F(LayoutOverlaps, ABackdropDrawnBetweenHidesTheEarlierThings) {
    vxtest::LayoutRecorder rec(Classify);
    GUIText_DrawWhite(kFont, "Underneath", 60, 200);
    QRTZ_GUI_DrawIcon(5, 150, 170);
    QRTZ_GUI_DrawAreaId(kSheetPage, kSheetArea, 16, 152);  // a card over both
    GUIText_DrawWhite(kFont, "On the card", 60, 200);
    EXPECT_TRUE(rec.TextOverlaps().empty());
    EXPECT_TRUE(rec.TextsOverIcons().empty());
}

// A tooltip moves with the pointer: its backdrop hides the page's texts under it from its own
// lines, but two of the page's texts that meet are still listed when only the tooltip lies
// over their meeting.
TEST_F(LayoutOverlaps, ATooltipOverTwoTextsThatMeetHidesNothing) {
    vxtest::LayoutRecorder rec(Classify);
    GUIText_DrawWhite(kFont, "Strength", 60, 200);
    GUIText_DrawWhite(kFont, "Points to spend", 90, 204);  // over the tail of the first
    rec.SetTransient(true);
    QRTZ_GUI_DrawAreaId(kSheetPage, kSheetArea, 16, 152);  // the tooltip's backdrop over both
    GUIText_DrawWhite(kFont, "Sword of the Deep", 60, 202);
    rec.SetTransient(false);
    const std::vector<std::string> found = rec.TextOverlaps();
    ASSERT_EQ(found.size(), 1u) << (found.empty() ? "" : found[0]);
    EXPECT_NE(found[0].find("\"Strength\""), std::string::npos) << found[0];
    EXPECT_NE(found[0].find("\"Points to spend\""), std::string::npos) << found[0];
}

TEST_F(LayoutOverlaps, WhatIsDrawnOverAGuardedBoxFromTheMarkOnIsListed) {
    vxtest::LayoutRecorder rec(Classify);
    const vxtest::LayoutBox guarded{1118, 12, 1268, 162};
    GUIText_DrawWhite(kFont, "Before", 1130, 40);
    const size_t mark = rec.Mark();
    QRTZ_GUI_DrawAreaId(kSheetPage, kCloseArea, 100, 600);  // elsewhere
    QRTZ_GUI_DrawAreaId(kSheetPage, kSheetArea, 951, 97);   // its lower half
    const std::vector<std::string> found = rec.DrawnOver(guarded, mark);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_NE(found[0].find("panel page 8 area 28"), std::string::npos) << found[0];
}
