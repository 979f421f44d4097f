// A tooltip drawn on the offscreen GL device at 1280 x 1024 (virtual = screen pixels), with
// its fonts of solid 8 x 8 blocks and the frame page of the data kit: the box sits where
// its anchor puts it, dark and translucent, with its frame corners and its text.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "render/card_draw.h"
#include "render/card_frame.h"
#include "render/gui_page.h"
#include "render/gui_text.h"
#include "screens/tooltips.h"
#include "tests/render/card_fixture.h"
#include "tests/support/test_paths.h"
#include "tools/kit/datakit.h"
#include "tools/kit/gui_pages.h"
#include "tools/kit/text_files.h"

namespace {

using cardtest::PresentedPixel;

constexpr int kGrey = 0x40;
constexpr uint32_t kBackground = 0x404040;
constexpr uint32_t kFill = 0x0D0D0D;  // black at alpha 0xCC over the background
constexpr uint32_t kWhite = 0xFFFFFF;
constexpr int kFonts[] = {34, 38, 49};

class TooltipDraw : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(cardtest::OpenGuiCard({kFonts[0], kFonts[1], kFonts[2]}));
        std::string error;
        ASSERT_TRUE(kit::WriteGuiPage(".", 11, &error)) << error;
        VX5150_LoadGUIPage(11);
    }
    void TearDown() override {
        for (int font : kFonts) {
            GUIFont_Free(gGUIFonts[font]);
            gGUIFonts[font] = nullptr;
        }
        VX5150_ReleaseGUI(11);
    }
    static void Frame() {
        Card_BeginFrame();
        Card_Clear(kClearAll, 0, 0, 0, 0, kGrey, kGrey, kGrey, 0.0f);
        Tooltip_Show(kTooltipX, kTooltipY);
        Card_EndFrame();
    }
};

}  // namespace

TEST_F(TooltipDraw, AnAnchoredTooltipEndsAtItsAnchorWithFrameAndText) {
    Tip_Clear();
    Tip_Add("AXE OF NIGHT");  // 12 letters of 8: 96 wide
    Tip_Add("\x02" "HEAVY");  // a warning line, drawn without its code byte
    Frame();
    // The box: 96 + 42 = 138 wide, 24 + 16 + 36 = 76 high, its right edge at 1260 and its
    // bottom at 944.
    const int x = 1260 - 138, y = 944 - 76;
    std::vector<uint32_t> pixels;
    int w = 0, h = 0;
    ASSERT_TRUE(plat::Gfx_CurrentDevice()->ReadPresentedFrame(&pixels, &w, &h));
    std::error_code ec;
    std::filesystem::create_directories(vxtest::kTestOutput, ec);
    EXPECT_TRUE(plat::Gfx_WritePng(std::string(vxtest::kTestOutput) + "/tooltip_box.png", pixels, w, h));
    EXPECT_EQ(PresentedPixel(x + 13 + 3, y + 25 + 3), kWhite) << "the title's first letter";
    EXPECT_EQ(PresentedPixel(x + 13 + 3 * 8 + 3, y + 25 + 3), kFill) << "the blank between its words";
    EXPECT_EQ(PresentedPixel(x + 13 + 3, y + 49 + 3), kWhite) << "the warning line below the 24-pixel title";
    EXPECT_EQ(PresentedPixel(x + 13 + 4 * 8 + 3, y + 49 + 3), kWhite);
    EXPECT_EQ(PresentedPixel(x + 13 + 5 * 8 + 3, y + 49 + 3), kFill) << "five letters: the code byte is not drawn";
    EXPECT_EQ(PresentedPixel(x + 60, y + 20), kFill) << "inside the box, above the text";
    EXPECT_EQ(PresentedPixel(x + 60, 944 + 2), kBackground) << "below the box";
    EXPECT_EQ(PresentedPixel(1260 + 6, y + 40), kBackground) << "right of the box and its 3-pixel frame";
    EXPECT_NE(PresentedPixel(x + 20, 944 - 6), kFill) << "the bottom ornament's rail";
    EXPECT_EQ(PresentedPixel(x - 12, y + 40), kBackground) << "left of the box";
    const uint32_t corner = PresentedPixel(x + 2, y - 2);
    EXPECT_NE(corner, kBackground) << "the frame's top-left corner piece";
    EXPECT_NE(corner, kFill);

    Tip_Clear();
    Tip_Add("");
    Frame();
    EXPECT_EQ(PresentedPixel(x + 60, y + 20), kBackground) << "no line with a width: nothing drawn";
}
