// The button's four looks on the offscreen GL device at 1280 x 1024 (virtual = screen
// pixels): GUI page 26 in solid colours per area, fonts of solid 8 x 8 blocks.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "render/card_draw.h"
#include "render/card_frame.h"
#include "render/gui_page.h"
#include "render/gui_text.h"
#include "render/virtual_screen.h"
#include "screens/zr_button.h"
#include "tests/render/card_fixture.h"
#include "tests/support/test_paths.h"
#include "tools/kit/datakit.h"
#include "tools/kit/text_files.h"

namespace {

using cardtest::PresentedPixel;

// Index into both gGUIPageDefs and the page load and release calls, so the file written, the page
// loaded and the page freed stay the same one.
constexpr int kArtPage = 26;
constexpr int kGrey = 0x40;
// The clear colour built from kGrey in all three channels (0x40, 0x40, 0x40). The two must change
// together, because a pixel of this colour is how the tests recognise that nothing was drawn.
constexpr uint32_t kBackground = 0x404040;
constexpr uint32_t kWhite = 0xFFFFFF;
// The colour each area of the page is painted in.
struct AreaColour {
    int area;
    uint32_t rgb;
};
// The colours differ from each other and from kBackground and kWhite, so a single pixel tells
// which area was drawn.
constexpr AreaColour kAreas[] = {
    {146, 0x806040},  // menu button
    {152, 0xE0C060},  // menu button, highlighted
    {199, 0x2060C0},  // image button, pressed
    {200, 0x20A040},  // image button
};
constexpr int kFonts[] = {33, 34, 38, 47};

class ZRButtonDraw : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure inside a helper only leaves that helper. The wrapper makes SetUp stop as
        // well, before it goes on without the card or fonts.
        ASSERT_NO_FATAL_FAILURE(cardtest::OpenGuiCard({kFonts[0], kFonts[1], kFonts[2], kFonts[3]}));
        GUI_SetHorzAnchor(0);
        constexpr int w = 608, h = 100;
        // Pixels outside the listed areas stay opaque black, which matches no expected colour, so
        // drawing from the wrong part of the page fails the test.
        std::vector<uint32_t> px(static_cast<size_t>(w) * h, 0xFF000000u);
        for (const AreaColour& a : kAreas) {
            const GUIArea& g = gGUIAreas[a.area];
            for (int y = g.srcY; y < g.srcY + g.height && y < h; ++y)
                for (int x = g.srcX; x < g.srcX + g.width && x < w; ++x)
                    px[static_cast<size_t>(y) * w + x] = 0xFF000000u | a.rgb;
        }
        std::vector<uint8_t> bytes;
        // The picture's depth follows the page's kind: an alpha page gets 32-bit pixels, another
        // page gets 24-bit ones with the top byte masked off first.
        if (gGUIPageDefs[kArtPage].kind == kGUIPageAlpha) {
            bytes = kit::Bmp32Bytes(w, h, px);
        } else {
            for (uint32_t& c : px) c &= 0xFFFFFFu;
            bytes = kit::Bmp24Bytes(w, h, px);
        }
        std::string error;
        ASSERT_TRUE(kit::WriteFileBytes(".", std::string("interface_VX5150/") + gGUIPageDefs[kArtPage].file, bytes,
                                        &error))
            << error;
        VX5150_LoadGUIPage(kArtPage);
    }
    void TearDown() override {
        for (int font : kFonts) {
            GUIFont_Free(gGUIFonts[font]);
            // The font table is global, so the freed entry is cleared to leave no dangling pointer
            // for the next test.
            gGUIFonts[font] = nullptr;
        }
        VX5150_ReleaseGUI(kArtPage);
    }
    // Clears before drawing, so a pixel left by the previous state cannot pass for a new one, and
    // ends the frame before the caller reads the presented pixel.
    static void Frame(CZRButton* button) {
        Card_BeginFrame();
        Card_Clear(kClearAll, 0, 0, 0, 0, kGrey, kGrey, kGrey, 0.0f);
        button->Draw();
        Card_EndFrame();
    }
    // The colour at (x, y) with the button drawn in each state.
    struct Look {
        int32_t state;
        uint32_t colour;
    };
    static void ExpectLooks(CZRButton* button, int x, int y, std::initializer_list<Look> looks) {
        for (const Look& look : looks) {
            button->SetState(look.state);
            Frame(button);
            EXPECT_EQ(PresentedPixel(x, y), look.colour) << "state " << look.state;
        }
    }
};

TEST_F(ZRButtonDraw, ImageButtonsShowThePressedArtOnlyWhenPressed) {
    CZRButton button;
    button.Setup(300, 400, 22, 21, kZRButtonImage, nullptr, 0x10);
    // The sample (310, 410) lies well inside the 22 x 21 button, which covers x 300 to 321 and y
    // 400 to 420.
    ExpectLooks(&button, 300 + 10, 400 + 10,
                {{kZRButtonNormal, 0x20A040}, {kZRButtonPressed, 0x2060C0}, {kZRButtonHovered, 0x20A040},
                 {kZRButtonDisabled, kBackground}});
}

TEST_F(ZRButtonDraw, MenuButtonsHighlightOnlyWhileHovered) {
    CZRButton button;
    button.Setup(200, 300, 169, 52, kZRButtonMenu, "", 0x11);
    ExpectLooks(&button, 200 + 5, 300 + 5,
                {{kZRButtonNormal, 0x806040}, {kZRButtonHovered, 0xE0C060}, {kZRButtonPressed, 0x806040},
                 {kZRButtonDisabled, kBackground}});
    // The hover ends with the next frame's ClearHover.
    button.SetState(kZRButtonHovered);
    // ClearHover turns the hovered state back to normal, so the frame drawn after it shows the
    // plain menu colour again.
    button.ClearHover();
    Frame(&button);
    EXPECT_EQ(PresentedPixel(200 + 5, 300 + 5), 0x806040u);
}

TEST_F(ZRButtonDraw, TextButtonsAreCentredOrLeftAligned) {
    CZRButton button;
    button.Setup(100, 500, 200, 24, kZRButtonText, "AB", 0x12);  // two 8-pixel letters
    Frame(&button);
    // The text covers x 192 to 207, so the sample at 195 falls in the first letter, while x 103 is
    // still empty.
    EXPECT_EQ(PresentedPixel(100 + 92 + 3, 500 + 3), kWhite) << "centred: 100 + 200 / 2 - 16 / 2";
    EXPECT_EQ(PresentedPixel(100 + 3, 500 + 3), kBackground);
    // With centring off the same text covers x 100 to 115, so the two samples swap their colours.
    button.SetCentred(0, 0);
    Frame(&button);
    EXPECT_EQ(PresentedPixel(100 + 3, 500 + 3), kWhite) << "left-aligned at x";
    EXPECT_EQ(PresentedPixel(100 + 92 + 3, 500 + 3), kBackground);
    button.SetState(kZRButtonPressed);
    Frame(&button);
    EXPECT_EQ(PresentedPixel(100 + 3, 500 + 3), kWhite) << "the state does not change the look";
    button.SetState(kZRButtonDisabled);
    Frame(&button);
    EXPECT_EQ(PresentedPixel(100 + 3, 500 + 3), kBackground);
}

TEST_F(ZRButtonDraw, LabelsDrawOnlyInTheirTwoLayouts) {
    CZRButton button;
    // The second text, "AB", is the caption and the first, "CD", is the sub text. Both are two
    // letters wide, so the sample offsets below fit either.
    button.SetupLabel(0, 400, 600, 268, 52, "CD", "AB", 0x13);
    struct Case {
        int32_t layout;
        int centre;  // 0: nothing drawn
    };
    // The centre doubles as the expected result: 534 is the middle of the 268-pixel width, 494 is
    // the centre used by layout 1, and 0 marks layouts that draw no text.
    const Case kCases[] = {{0, 400 + 134}, {1, 400 + 94}, {2, 0}, {-1, 0}};
    for (const Case& c : kCases) {
        SCOPED_TRACE("layout " + std::to_string(c.layout));
        button.SetLayout(c.layout);
        Frame(&button);
        // Sixteen pixels centred on 534 cover x 526 to 541, so the sample at 529 is in the first
        // letter. Its row, 599, lies inside a block starting at 596.
        const uint32_t caption = PresentedPixel(400 + 134 - 5, 600 - 4 + 3);
        // The same sum for layout 1: centred on 494 the text covers x 486 to 501, sampled at 489,
        // and row 624 lies inside a block starting at 621.
        const uint32_t second = PresentedPixel(400 + 94 - 5, 600 + 21 + 3);
        if (c.centre == 400 + 134) {
            EXPECT_EQ(caption, kWhite);
        } else if (c.centre == 400 + 94) {
            EXPECT_EQ(second, kWhite);
        } else {
            EXPECT_EQ(caption, kBackground);
            EXPECT_EQ(second, kBackground);
        }
    }
}

}  // namespace
