// The demo's interface words and art as the player meets them: each row of the skills card is
// headed by the name of the skills it holds, a lit button's gold caption reads on its plate,
// and the ring over an open or hovered HUD button leaves the button's icon seen. The art is
// drawn by the game's own calls on the offscreen GL device at 1280 x 1024.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>

#include "characters/pc_skills.h"
#include "render/card_draw.h"
#include "render/card_frame.h"
#include "render/gui_page.h"
#include "render/gui_text.h"
#include "screens/action_bar_art.h"
#include "tests/render/card_fixture.h"
#include "tests/support/kept_pictures.h"
#include "tests/support/kit_interface.h"
#include "tools/kit/text_files.h"

namespace {

constexpr int kGroupHeadings = 8150;  // the skills card's row headings, one a group
constexpr int kRowGroups = 5;         // groups 0..4 stand in rows

// Every skill of the card's rows with the name its row is to have.
std::string RowName(int skill) {
    if (skill >= 1 && skill <= 10) return "weapons";
    if (skill >= 11 && skill <= 17) return "armour";
    if ((skill >= 18 && skill <= 22) || skill == 26) return "magic";
    if (skill >= 27 && skill <= 31) return "roguery";
    if (skill >= 32 && skill <= 36) return "everyday";
    return "";
}

TEST(KitCardTexts, EachSkillRowIsHeadedByTheSkillsItHolds) {
    const std::map<int32_t, std::string> texts = kit::DemoSystemStrings();
    int rows = 0;
    for (const SkillListRow& row : gSkillList) {
        if (row.group < 0 || row.group >= kRowGroups) continue;
        ++rows;
        const auto heading = texts.find(kGroupHeadings + row.group);
        ASSERT_NE(heading, texts.end()) << "no heading for row " << row.group;
        const auto name = texts.find(1800 + row.skill);
        EXPECT_EQ(heading->second, RowName(row.skill))
            << "skill " << row.skill << " (" << (name == texts.end() ? "?" : name->second) << ") stands in row "
            << row.group;
    }
    EXPECT_EQ(rows, 32) << "the weapons, armour, magic, rogue's and everyday skills";
}

// Relative luminance of 0xRRGGBB and the contrast ratio of two colours (1 to 21).
double Luminance(uint32_t rgb) {
    auto channel = [](uint32_t c) {
        const double v = static_cast<double>(c & 255) / 255.0;
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(rgb >> 16) + 0.7152 * channel(rgb >> 8) + 0.0722 * channel(rgb);
}
double Contrast(uint32_t a, uint32_t b) {
    const double la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

class KitInterfaceArt : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(cardtest::OpenCard(cardtest::Backend::Gl, 1280, 1024));
        cardtest::SettleFrames();
        ASSERT_NO_FATAL_FAILURE(vxtest::LoadKitFontsAndPages(kPages));
    }
    void TearDown() override {
        for (int page : kPages) VX5150_ReleaseGUI(page);
        FreeFONTS();
    }
    template <typename F>
    static vxtest::Frame Drawn(F draw) {
        Card_BeginFrame();
        Card_Clear(kClearAll, 0, 0, 0, 0, 0, 0, 0, 0.0f);
        draw();
        Card_EndFrame();
        return vxtest::PresentedFrame();
    }
    static constexpr int kButtonPage = 26;
    static constexpr int kPages[] = {kHudButtonPage, kButtonPage};
};

// The creation screen's "New Hero" under the pointer: the lit font's caption on the lit
// plate. Every bit of plate under the caption's letters stands apart from the letters' gold
// as far as a text must from its ground (a contrast of 4.5 to 1).
TEST_F(KitInterfaceArt, ALitButtonsGoldCaptionReadsOnItsPlate) {
    constexpr int kLitFont = 38, kDrawLit = 2, kX = 400, kY = 300;
    const vxtest::Frame plate = Drawn([] { QRTZ_GUI_DrawButton(0, kDrawLit, kX, kY, "", -1); });
    const vxtest::Frame captioned = Drawn([] { QRTZ_GUI_DrawButton(0, kDrawLit, kX, kY, "new hero", -1); });
    const vxtest::Frame alone = Drawn([] { GUIText_Draw(kLitFont, "New Hero", 100, 100, 0xFFFFFF); });
    ASSERT_FALSE(plate.rgb.empty());
    uint32_t ink = 0;
    for (uint32_t p : alone.rgb)
        if (Luminance(p) > Luminance(ink)) ink = p;
    ASSERT_NE(ink, 0u) << "the lit font writes";
    int letters = 0;
    double worst = 21.0;
    uint32_t worstPlate = 0;
    for (int y = kY; y < kY + 100; ++y)
        for (int x = kX; x < kX + 250; ++x) {
            if (captioned.at(x, y) == plate.at(x, y)) continue;
            ++letters;
            if (Contrast(ink, plate.at(x, y)) < worst) {
                worst = Contrast(ink, plate.at(x, y));
                worstPlate = plate.at(x, y);
            }
        }
    ASSERT_GT(letters, 50) << "the caption is written on the button";
    char colours[64];
    std::snprintf(colours, sizeof colours, "ink %06X on plate %06X", ink, worstPlate);
    EXPECT_GE(worst, 4.5) << colours;
    EXPECT_TRUE(vxtest::KeepPicture("kit_lit_button", captioned));
}

// The ring drawn over an open card's or bag's button (and a hovered one) frames the button:
// inside its rim the button's icon shows as it does without the ring, and the rim is seen.
TEST_F(KitInterfaceArt, TheRingOverAnOpenButtonLeavesItsIconSeen) {
    constexpr int kRingArea = 46, kRim = 4, kX = 600, kY = 500;
    for (const HudButtonArt* row : {kHudCardButtonArt, kHudTabButtonArt})
        for (int b = 0; b < kHudButtonsPerRow; ++b) {
            auto button = [&] {
                QRTZ_GUI_DrawArea(kHudButtonPage, kX, kY, row[b].srcX, row[b].srcY, kHudButtonSide, kHudButtonSide);
            };
            const vxtest::Frame bare = Drawn(button);
            const vxtest::Frame ringed = Drawn([&] {
                button();
                QRTZ_GUI_DrawAreaId(kHudButtonPage, kRingArea, kX, kY);
            });
            int hidden = 0, rim = 0;
            for (int j = 0; j < kHudButtonSide; ++j)
                for (int i = 0; i < kHudButtonSide; ++i) {
                    const bool inside = std::min({i, j, kHudButtonSide - 1 - i, kHudButtonSide - 1 - j}) >= kRim;
                    const bool same = ringed.at(kX + i, kY + j) == bare.at(kX + i, kY + j);
                    if (inside && !same) ++hidden;
                    if (!inside && !same) ++rim;
                }
            const char* what = row == kHudCardButtonArt ? "card button " : "bag button ";
            EXPECT_EQ(hidden, 0) << what << b << ": pixels of the icon hidden inside the ring";
            EXPECT_GT(rim, (kHudButtonSide - kRim) * 4) << what << b << ": the ring is seen";
        }
}

}  // namespace
