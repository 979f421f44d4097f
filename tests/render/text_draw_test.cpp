// The status message, the requesters and GUI text drawn through the card layer on the
// offscreen GL device, probed in the presented picture.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "render/bitmap_font.h"
#include "render/card_draw.h"
#include "render/card_frame.h"
#include "render/gui_text.h"
#include "render/image_load.h"
#include "render/overlay.h"
#include "render/palette.h"
#include "render/virtual_screen.h"
#include "shell/frame_clock.h"
#include "shell/msg_requester.h"
#include "shell/status_message.h"
#include "tests/render/card_fixture.h"
#include "tools/kit/datakit.h"
#include "tools/kit/text_files.h"

namespace {

using cardtest::PresentedPixel;

// A 16-bit canvas colour as the overlay carries it to the 32-bit screen.
uint32_t Shown(uint16_t p) { return static_cast<uint32_t>(p >> 11) << 19 | static_cast<uint32_t>((p >> 5) & 63) << 10 | static_cast<uint32_t>(p & 31) << 3; }
uint32_t ShownPalette(int colour) { return Shown(Pal16_Colour(gPal16, colour)); }
uint32_t ShownRgb(uint32_t rgb) { return Shown(Image_Pack16(rgb >> 16 & 255, rgb >> 8 & 255, rgb & 255)); }

void Write(const std::string& name, const std::vector<uint8_t>& bytes) {
    std::string error;
    ASSERT_TRUE(kit::WriteFileBytes(".", name, bytes, &error)) << error;
}

// The card up on the GL device with the demo palette; bitmap font `font` a block font
// of 4 x 6 ink cells with one pixel of spacing.
bool OpenWithBlockFont(int font, const char* file) {
    Write("zorn4.pal", kit::PaletteFileBytes(kit::DemoPaletteRgb()));
    if (!cardtest::OpenCard(cardtest::Backend::Gl)) return false;
    Write(file, kit::BlockFontBytes(4, 6, 1));
    gFontTable[font] = Font_Load(file);
    gTextTarget = gCanvas;
    cardtest::SettleFrames();
    return true;
}

void PresentFrame() {
    Card_BeginFrame();
    Card_EndFrame();
}

}  // namespace

TEST(TextDraw, StatusMessageBoxAcrossTheTopInFontOne) {
    ASSERT_TRUE(OpenWithBlockFont(1, "ZEMFNT16.FNT"));
    ShowStatusMessage("AB");
    PresentFrame();
    EXPECT_TRUE(cardtest::LogHas("AB"));  // the text is logged as one line
    EXPECT_EQ(PresentedPixel(4, 0), ShownPalette(kStatusFrameColour));
    EXPECT_EQ(PresentedPixel(635, 27), ShownPalette(kStatusFrameColour));
    EXPECT_EQ(PresentedPixel(300, 14), ShownPalette(kStatusFillColour));
    // "A" at x 7..10 and "B" at 12..15 of rows 1..6, a fill pixel between them.
    EXPECT_EQ(PresentedPixel(7, 1), ShownPalette(kStatusTextColour));
    EXPECT_EQ(PresentedPixel(10, 6), ShownPalette(kStatusTextColour));
    EXPECT_EQ(PresentedPixel(11, 3), ShownPalette(kStatusFillColour));
    EXPECT_EQ(PresentedPixel(12, 3), ShownPalette(kStatusTextColour));
    EXPECT_EQ(PresentedPixel(7, 7), ShownPalette(kStatusFillColour));
    EXPECT_EQ(PresentedPixel(2, 10), 0u);  // left of the box
    EXPECT_EQ(PresentedPixel(300, 30), 0u);  // below it
}

TEST(TextDraw, StatusRowsBreakAtBlanksAndStopAfterThree) {
    ASSERT_TRUE(OpenWithBlockFont(1, "ZEMFNT16.FNT"));
    // 640 - 14 pixels hold 125 cells of 5: a word longer than that shows nothing at all.
    char rows[3][256];
    EXPECT_EQ(StatusMessage_SplitRows(std::string(200, 'W').c_str(), 626, rows), 3);
    for (auto& r : rows) EXPECT_STREQ(r, "");
    std::string text;
    for (int i = 0; i < 100; ++i) text += "word ";  // four rows' worth
    EXPECT_EQ(StatusMessage_SplitRows(text.c_str(), 626, rows), 3);
    for (auto& r : rows) {
        EXPECT_EQ(std::string(r).size() % 5, 4u) << r;  // whole words, no trailing blank
        EXPECT_LE(Font_TextWidth(1, r), 626);
    }
}

TEST(TextDraw, QuestionRequesterDrawsItsWindowTextAndButtonsAndKeepsTheFirstClick) {
    ASSERT_TRUE(OpenWithBlockFont(13, "ZEMFNT12.FNT"));
    using kit::Bmp24Bytes;
    auto solid = [](int w, int h, uint32_t rgb) { return std::vector<uint32_t>(static_cast<size_t>(w * h), rgb); };
    Write("INTERFACE/MSGREQ00.BMP", Bmp24Bytes(384, 100, solid(384, 100, 0x302818)));
    Write("INTERFACE/MSGBUTTYES.BMP", Bmp24Bytes(84, 30, solid(84, 30, 0x206020)));
    Write("INTERFACE/MSGBUTTNO.BMP", Bmp24Bytes(84, 30, solid(84, 30, 0x802020)));
    Write("INTERFACE/MSGBUTTOK.BMP", Bmp24Bytes(84, 30, solid(84, 30, 0x205080)));
    MsgReq_LoadPictures();

    // Nothing, then Yes, then No while the countdown runs: Yes stays.
    static int s_pass;
    s_pass = 0;
    auto mouse = [](int) {
        gFrameMs = 100;
        ++s_pass;
        return s_pass == 2 ? 1 : (s_pass == 3 ? 2 : 0);
    };
    EXPECT_EQ(MsgReq_Run("proceed~second~dropped", true, mouse), 1);
    EXPECT_GE(s_pass, 6);  // the 500 ms countdown ran out before it returned

    int x = 0, y = 0;
    MsgReq_Layout(&x, &y);
    ASSERT_EQ(x, 122);  // 320 - (384 - 12) / 2 - 12
    ASSERT_EQ(y, 330);  // 480 - 100 - 50
    PresentFrame();
    EXPECT_EQ(PresentedPixel(x + 20, y + 5), ShownRgb(0x302818));
    EXPECT_EQ(PresentedPixel(x + 37 + 40, y + 56 + 15), ShownRgb(0x206020));   // Yes on the left slot
    EXPECT_EQ(PresentedPixel(x + 262 + 40, y + 56 + 15), ShownRgb(0x802020));  // No on the right slot
    // "Proceed" (7 cells of 5) centred on x + 12 + 186 at y + 18, in colour 15.
    const int centre = x + 12 + 186, left = centre - 35 / 2;
    EXPECT_EQ(PresentedPixel(left + 1, y + 20), ShownPalette(15));
    EXPECT_EQ(PresentedPixel(left - 2, y + 20), ShownRgb(0x302818));
    // "Second" as the second line at y + 37.
    EXPECT_EQ(PresentedPixel(centre - 30 / 2 + 1, y + 39), ShownPalette(15));
}

TEST(TextDraw, GuiTextLandsWhereTheVirtualScreenMapsIt) {
    struct Case {
        int w, h, anchor, virtualX, screenX;
    };
    static const Case kCases[] = {
        {1280, 1024, 0, 640, 640}, {1920, 1080, 0, 0, 240}, {1920, 1080, -1, 0, 0}, {1920, 1080, 1, 0, 480},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + " anchor " + std::to_string(c.anchor));
        if (!gScreenOpen) {
            ASSERT_TRUE(cardtest::OpenCard(cardtest::Backend::Gl, c.w, c.h));
            cardtest::SettleFrames();  // the canvas copies of the start go first
        }
        if (gScreenWidth != c.w) {
            Screen_Close();
            plat::Window_Destroy(gHWnd);
            ASSERT_TRUE(cardtest::OpenCard(cardtest::Backend::Gl, c.w, c.h));
            cardtest::SettleFrames();  // the canvas copies of the start go first
        }
        Write("Fonts/QRTZ_Font20.FNT", kit::BlockGuiFontBytes(8, 8));
        GUIFont_Free(gGUIFonts[20]);
        gGUIFonts[20] = GUIFont_Load("Fonts\\QRTZ_Font20.FNT", 8, 0, 0);
        GUI_SetHorzAnchor(c.anchor);
        ASSERT_EQ(GUI_ScaleX(c.virtualX), c.screenX);
        Card_BeginFrame();
        Card_Clear(kClearAll, 0, 0, 0, 0, 0, 0, 0, 0.0f);
        GUIText_Draw(20, "A", c.virtualX, 100, 0xFFFFFF);
        Card_EndFrame();
        const int y = GUI_ScaleY(104);
        EXPECT_EQ(PresentedPixel(c.screenX + 1, y), 0xFFFFFFu);
        EXPECT_EQ(PresentedPixel(c.screenX + 7, y), 0xFFFFFFu);
        if (c.screenX >= 2) {
            EXPECT_EQ(PresentedPixel(c.screenX - 2, y), 0u);
        }
        EXPECT_EQ(PresentedPixel(c.screenX + 12, y), 0u);
    }
    GUI_SetHorzAnchor(0);
}

namespace {

// Every bitmap font with its shade table, and every GUI font file LoadFONTS names.
void WriteAllFonts() {
    const std::vector<uint8_t> shades = kit::ShadeTableBytes(kit::DemoPaletteRgb());
    for (const char* n : {"01", "08", "09", "10", "11", "12", "13", "14", "15", "16", "17", "18", "19", "21"}) {
        Write(std::string("ZEMFNT") + n + ".FNT", kit::BlockFontBytes(4, 6, 1));
        Write(std::string("ZEMFNT") + n + ".P16", shades);
    }
    Write("Z4FNT49.FNT", kit::BlockFontBytes(4, 6, 1));
    for (int n = 5; n <= 50; ++n) {
        if (n == 10 || n == 14) continue;
        char name[32];
        std::snprintf(name, sizeof name, "Fonts/QRTZ_Font%02d.FNT", n);
        Write(name, kit::BlockGuiFontBytes(8, 10));
    }
}

bool Failed(int status) { return WIFEXITED(status) && WEXITSTATUS(status) != 0; }

}  // namespace

TEST(TextDraw, GuiFontsAreReadAtTheirFirstUse) {
    WriteAllFonts();
    LoadFONTS();
    EXPECT_EQ(gGUIFonts[37], nullptr);  // not read yet
    EXPECT_NE(gFontTable[11], nullptr);  // the bitmap fonts are read at once
    EXPECT_EQ(GUIFont_Get(14), nullptr);  // a slot the table leaves empty

    // Font 37 is read by its first measure (its texture needs the card).
    Write("zorn4.pal", kit::PaletteFileBytes(kit::DemoPaletteRgb()));
    ASSERT_TRUE(cardtest::OpenCard(cardtest::Backend::Gl));
    EXPECT_GT(GUIText_Width(37, "AB"), 0);
    ASSERT_NE(gGUIFonts[37], nullptr);
    EXPECT_EQ(GUIFont_Get(37), gGUIFonts[37]);

    // Released fonts are not read again.
    FreeFONTS();
    EXPECT_EQ(GUIFont_Get(37), nullptr);
    EXPECT_EQ(GUIText_Width(38, "A"), 0);
}

using TextDrawDeathTest = ::testing::Test;

TEST_F(TextDrawDeathTest, AMissingOrDamagedGuiFontFileEndsTheStartUp) {
    GTEST_FLAG_SET(death_test_style, "fast");
    const std::vector<uint8_t> sound = kit::BlockGuiFontBytes(8, 10);
    auto cut = sound;
    cut.resize(sound.size() - 1);  // the atlas the header announces runs past the end
    auto wide = sound;
    wide[3] = 0x40;  // an atlas width no image may have
    auto glyphs = sound;
    glyphs[8] = 0xFF;  // a glyph count below zero
    glyphs[9] = 0xFF;
    glyphs[10] = 0xFF;
    glyphs[11] = 0xFF;
    struct Case {
        int font;
        std::vector<uint8_t> bytes;  // empty: the file is missing
    };
    const Case kCases[] = {{38, {}}, {5, {}}, {50, std::vector<uint8_t>(12, 0)}, {22, cut}, {13, wide}, {44, glyphs}};
    for (const Case& c : kCases) {
        char name[32], line[96];
        std::snprintf(name, sizeof name, "Fonts/QRTZ_Font%02d.FNT", c.font);
        std::snprintf(line, sizeof line, "KORVEX ERROR: ERROR: Unable to open Fonts\\QRTZ_Font%02d.FNT", c.font);
        SCOPED_TRACE(line);
        WriteAllFonts();
        if (c.bytes.empty())
            std::remove(name);
        else
            Write(name, c.bytes);
        std::remove("debug.log");
        EXPECT_EXIT(LoadFONTS(), Failed, "");
        EXPECT_TRUE(cardtest::LogHas(line));
    }

    // A damaged glyph behind a sound header is found where the glyphs are read, at first use.
    WriteAllFonts();
    auto badCode = sound;
    badCode[20] = 0x2C;  // first glyph code 300
    badCode[21] = 0x01;
    Write("Fonts/QRTZ_Font38.FNT", badCode);
    LoadFONTS();
    EXPECT_EQ(gGUIFonts[38], nullptr);
    std::remove("debug.log");
    EXPECT_EXIT(GUIText_Width(38, "A"), Failed, "");
    EXPECT_TRUE(cardtest::LogHas("KORVEX ERROR: ERROR: Unable to open Fonts\\QRTZ_Font38.FNT"));
}
