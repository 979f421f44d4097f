// The text box: the markup cut shared with the quest log, wrapping with its two limits, and
// the lines drawn in their frame (title, centred and paragraph lines, the close button). Fonts
// 11 and 13 are block fonts whose every glyph is 5 pixels wide with its spacing, so breaks
// can be counted by hand; the canvas is a small one in memory.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "render/bitmap_font.h"
#include "render/card_device.h"
#include "render/modal_frame.h"
#include "render/mouse_fields.h"
#include "render/overlay.h"
#include "render/palette.h"
#include "render/screen.h"
#include "screens/text_box.h"
#include "screens/text_markup.h"
#include "tests/support/game_run.h"
#include "tools/kit/datakit.h"
#include "tools/kit/text_files.h"

namespace {

constexpr int kGlyph = 5;  // block glyph 4 wide plus spacing 1
constexpr int kCanvasW = 800, kCanvasH = 600;

class TextBox : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(kit::WriteFileBytes(".", "BLOCK.FNT", kit::BlockFontBytes(4, 6, 1), &error)) << error;
        gPal16 = Pal16_Calculate(kit::DemoPaletteRgb().data());
        gFontTable[kTextBoxLineFont] = Font_Load("BLOCK.FNT");
        gFontTable[kTextBoxTitleFont] = Font_Load("BLOCK.FNT");
        pixels_.assign(static_cast<size_t>(kCanvasW) * kCanvasH, 0);
        canvas_ = Canvas{};
        canvas_.width = kCanvasW;
        canvas_.height = kCanvasH;
        canvas_.pitch = kCanvasW * 2;
        canvas_.pixels = pixels_.data();
        gCanvas = gTextTarget = &canvas_;
        gScreenWidth = kCanvasW;
        gScreenHeight = kCanvasH;
        gD3DActive = 0;
        gHudRedrawFlag = 0;
        Mouse_ClearFields();
    }
    void TearDown() override {
        for (int f : {kTextBoxLineFont, kTextBoxTitleFont}) {
            Font_Free(gFontTable[f]);
            gFontTable[f] = nullptr;
        }
        gCanvas = gTextTarget = nullptr;
    }
    uint16_t At(int x, int y) const { return pixels_[static_cast<size_t>(y) * kCanvasW + static_cast<size_t>(x)]; }
    static uint16_t Colour(int n) { return Pal16_Colour(gPal16, n); }
    // True when some pixel of row y between x0 and x1 is none of the box's fills.
    bool InkOnRow(int y, int x0, int x1) const {
        for (int x = x0; x < x1; ++x) {
            const uint16_t p = At(x, y);
            if (p != Colour(kTextBoxFillColour) && p != Colour(kTextBoxMarginColour) && p != kCanvasKeyColour) return true;
        }
        return false;
    }
    static std::vector<std::string> Lines(int count) { return {gTextBoxLines, gTextBoxLines + count}; }
    static int LogCount(const std::string& text) {
        int n = 0;
        for (const std::string& l : vxtest::ReadLines("debug.log")) n += l.find(text) != std::string::npos;
        return n;
    }
    std::vector<uint16_t> pixels_;
    Canvas canvas_{};
};

}  // namespace

TEST(TextMarkup, ASegmentRunsToTheBreakOrTheNextMarkAndAClosingPercentIsSkipped) {
    struct Case {
        const char* text;
        int breakAt, length, next;
    };
    const Case cases[] = {
        {"plain words", 5, 5, 5},            // the font's break
        {"one@two", 99, 3, 3},               // stops before the next mark
        {"@para]next", 99, 5, 5},            // an opener is part of its segment
        {"%Title%@Body", 99, 6, 7},          // the closing sign is skipped
        {"]%centred%rest", 99, 9, 10},       // an opener and then a centred span
        {"%long centred", 5, 5, 5},          // the break comes before the closing sign
        {"%ab%", 3, 3, 3},                   // closing sign at the break: not taken
        {"a%b%", 99, 1, 1},                  // a span inside a segment starts the next one
        {"xyz", 0, 1, 1},                    // no character fits: one is taken all the same
        {"", 5, 0, 0},
    };
    for (const Case& c : cases) {
        int next = -1;
        EXPECT_EQ(TextMarkup_CutSegment(c.text, c.breakAt, &next), c.length) << c.text;
        EXPECT_EQ(next, c.next) << c.text;
    }
}

TEST_F(TextBox, MarkupAndWordBreaksCutTheLinesAndParagraphsAddToTheHeight) {
    int height = 0;
    // 384 pixels hold 76 glyphs.
    const std::string words = "%The Ferry%@Maret keeps the crossing below the hills. She will take the party over "
                              "for three silver.]Ask her by the river.@%The end%";
    const int count = TextBox_Wrap(words.c_str(), kTextBoxWrapWidth, &height);
    EXPECT_EQ(Lines(count), (std::vector<std::string>{
                                "%The Ferry",
                                "@Maret keeps the crossing below the hills. She will take the party over for",
                                "three silver.",
                                "]Ask her by the river.",
                                "@%The end",
                            }));
    EXPECT_EQ(height, count + 2) << "two lines open a paragraph";
    EXPECT_EQ(TextBox_Wrap("", kTextBoxWrapWidth, &height), 0);
    EXPECT_EQ(height, 0);
    EXPECT_EQ(TextBox_Wrap("   ", kTextBoxWrapWidth, &height), 0) << "blanks alone make no line";
}

TEST_F(TextBox, ThirtyLinesShowTwentyEightAndAreReportedOnce) {
    std::string text;
    for (int i = 0; i < 30; ++i) text += "]line " + std::to_string(i);
    int height = 0;
    EXPECT_EQ(TextBox_Wrap(text.c_str(), kTextBoxWrapWidth, &height), TEXTBOX_MAXLINES);
    EXPECT_EQ(height, TEXTBOX_MAXLINES);
    EXPECT_STREQ(gTextBoxLines[27], "]line 27");
    EXPECT_EQ(LogCount("TEXT LINES > TEXTBOX_MAXLINES"), 1);
    // Exactly 28 lines (blanks after them included) are no overflow.
    text = text.substr(0, text.find("]line 28")) + "   ";
    EXPECT_EQ(TextBox_Wrap(text.c_str(), kTextBoxWrapWidth, &height), TEXTBOX_MAXLINES);
    EXPECT_EQ(LogCount("TEXT LINES > TEXTBOX_MAXLINES"), 1);
}

TEST_F(TextBox, ASegmentOver127CharactersIsReportedAndCut) {
    // 1000 pixels hold 200 glyphs: the segment is cut by the store, not by the font.
    const std::string text = std::string(150, 'x') + "@after";
    int height = 0;
    ASSERT_EQ(TextBox_Wrap(text.c_str(), 1000, &height), 2);
    EXPECT_EQ(std::string(gTextBoxLines[0]), std::string(TEXTBOX_MSGLEN, 'x'));
    EXPECT_STREQ(gTextBoxLines[1], "@after") << "the text goes on after the whole segment";
    EXPECT_EQ(LogCount("TEXT LEN = 150 > TEXTBOX_MSGLEN"), 1);
    const std::string exact(TEXTBOX_MSGLEN, 'y');
    TextBox_Wrap(exact.c_str(), 1000, &height);
    EXPECT_EQ(LogCount("TEXT LEN"), 1) << "127 characters fit";
}

TEST_F(TextBox, APercentTitleSitsOverAnOpaqueBoxAndBodyLinesKeepTheirPlaces) {
    constexpr int x = 100, y = 64, w = 400;
    int height = 0;
    const int count = TextBox_Wrap("%Title%]left%mid", kTextBoxWrapWidth, &height);
    ASSERT_EQ(count, 3);
    const int next = TextBox_DrawLines(count, 0, x, y, w, height * kTextBoxLineStep + 11);
    EXPECT_EQ(next, 1);
    EXPECT_EQ(MouseButton_Id(1), kTextBoxCloseField);
    // The inside is filled (no translucent request), shorter by 23 under a title.
    EXPECT_EQ(At(x + 10, y + 10), Colour(kTextBoxFillColour));
    EXPECT_EQ(At(x - 8, y - 9), Colour(kTextBoxMarginColour));
    // The title, without its signs, centred on x + 16 + w / 2 at y - 3.
    const int centre = x + 16 + w / 2;
    EXPECT_TRUE(InkOnRow(y - 3 + 1, centre - 12, centre + 12));
    // Line 1 starts at x + 24 (after its "]"); line 2 is centred (after its "%").
    const int line1 = y + 16, line2 = line1 + kTextBoxLineStep;
    EXPECT_TRUE(InkOnRow(line1 + 1, x + 24, x + 24 + kGlyph));
    EXPECT_FALSE(InkOnRow(line1 + 1, x + 24 + 4 * kGlyph, x + w));
    EXPECT_FALSE(InkOnRow(line2 + 1, x + 24, centre - 2 * kGlyph));
    EXPECT_TRUE(InkOnRow(line2 + 1, centre - kGlyph, centre + kGlyph));
}

TEST_F(TextBox, WithoutATitleTheInsideIsLeftToTheWorldAndAParagraphLineDropsAGap) {
    constexpr int x = 100, y = 64, w = 400;
    int height = 0;
    const int count = TextBox_Wrap("@]first@second", kTextBoxWrapWidth, &height);
    ASSERT_EQ(count, 3);
    EXPECT_EQ(TextBox_DrawLines(count, -1, x, y, w, height * kTextBoxLineStep + 11), -1) << "draw only";
    EXPECT_EQ(gMouseFieldCount, 0);
    EXPECT_EQ(At(x + 10, y + 10), kCanvasKeyColour) << "translucent: the canvas leaves the inside out";
    EXPECT_EQ(gTextBoxTranslucent, 0) << "the request lasts one frame";
    // "]first" at y + 16; "@second" one gap further down.
    EXPECT_TRUE(InkOnRow(y + 16 + 1, x + 24, x + 60));
    EXPECT_FALSE(InkOnRow(y + 16 + kTextBoxLineStep + 1, x + 24, x + 60));
    EXPECT_TRUE(InkOnRow(y + 16 + 2 * kTextBoxLineStep + 1, x + 24, x + 60));
}

// The box is drawn over what the modal frame drew before it (the HUD's frames, the speech
// box): its close button, not a field registered before it there, takes the click.
TEST_F(TextBox, TheCloseButtonTakesItsClickOverAFieldOfTheHudUnderTheBox) {
    constexpr int x = 100, y = 64, w = 400;
    int height = 0;
    const int count = TextBox_Wrap("]a line", kTextBoxWrapWidth, &height);
    const int h = height * kTextBoxLineStep + 11;
    MouseField_Add(0, 0, kCanvasW - 1, kCanvasH - 1);  // a plate of the HUD under the whole box
    ASSERT_EQ(TextBox_DrawLines(count, gMouseFieldCount, x, y, w, h), 2);
    const int closeX = gMouseFieldX0[1], closeY = gMouseFieldY0[1];
    EXPECT_EQ(MouseButton_Id(MouseField_Find(closeX, closeY)), kTextBoxCloseField);
    EXPECT_EQ(MouseField_Find(x - 50, y), 1) << "beside the box the field under it answers";
}

TEST_F(TextBox, TheFrameKeepsItsMarginUnderTheHudRedrawFlag) {
    gHudRedrawFlag = 1;
    TextBox_DrawFrame(2, 3, 100, 50);  // raised to (8, 9)
    EXPECT_EQ(At(0, 0), 0) << "the margin is left to the canvas fill";
    EXPECT_EQ(At(12, 13), Colour(kTextBoxFillColour));
    EXPECT_EQ(At(11, 12), 0) << "the inside starts 4 pixels in";
    gHudRedrawFlag = 0;
    TextBox_DrawFrame(2, 3, 100, 50);
    EXPECT_EQ(At(0, 0), Colour(kTextBoxMarginColour));
}

TEST_F(TextBox, NothingToReadOpensNoBox) {
    EXPECT_EQ(TextBox_Run(0, 0), 1);
    EXPECT_EQ(TextBox_Run(0, 12345), 1) << "no text pack open: a missing text";
}
