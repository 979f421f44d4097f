// String files, fonts, shade tables and images read from files of the data kit, and
// damaged files that end with the fatal text.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <functional>
#include <regex>
#include <string>

#include "characters/item_def.h"
#include "render/bitmap_font.h"
#include "render/canvas_draw.h"
#include "render/card_device.h"
#include "render/card_state.h"
#include "render/gui_text.h"
#include "render/image_load.h"
#include "render/palette.h"
#include "render/screen.h"
#include "render/string_files.h"
#include "render/video_texture.h"
#include "shell/entry.h"
#include "tools/kit/datakit.h"
#include "tools/kit/text_files.h"

namespace {

// ASSERT_TRUE returns from this helper alone, so after a failed write the calling test is marked
// failed but still runs on. Files land in the working directory and stay there for later tests
// unless overwritten or removed.
void Write(const std::string& name, const std::vector<uint8_t>& bytes) {
    std::string error;
    ASSERT_TRUE(kit::WriteFileBytes(".", name, bytes, &error)) << error;
}

// Takes its bytes by value, so the caller's sound file stays whole and can be cut again elsewhere.
// A size above the current one would pad with zeros instead of cutting.
std::vector<uint8_t> Cut(std::vector<uint8_t> bytes, size_t size) {
    bytes.resize(size);
    return bytes;
}

// Reads the log from the working directory and gives an empty string when there is none, which
// then fails the comparison in the caller. A line longer than the buffer arrives in pieces, and
// the last piece is what comes back.
std::string LastLogLine() {
    FILE* f = std::fopen("debug.log", "r");
    std::string last;
    if (!f) return last;
    char line[1100];
    while (std::fgets(line, sizeof line, f)) last = line;
    std::fclose(f);
    if (!last.empty() && last.back() == '\n') last.pop_back();
    return last;
}

}  // namespace

TEST(StringFiles, LanguageLetterPicksTheFile) {
    // Both files differ in text 5000 alone, so that text tells which one was loaded.
    auto texts = kit::DemoSystemStrings();
    Write("Z4STRING.DAT", kit::StringFileBytes(texts));
    texts[5000] = "Le message";
    Write("FZ4STRING.DAT", kit::StringFileBytes(texts));
    gLanguage = 'E';
    LoadSTRINGS();
    EXPECT_STREQ(SysString(5000), "It is locked.");
    EXPECT_STREQ(SysString(1000), "January");
    // The first table is released before the second load, so "Le message" cannot be mixed up with
    // a table still held from 'E'.
    SysString_Free();
    gLanguage = 'F';
    LoadSTRINGS();
    EXPECT_STREQ(SysString(5000), "Le message");
    // The name files are optional: without "FMNAME.DAT" the table stays empty.
    Write("MNAME.DAT", kit::StringFileBytes({{385, "Wolf"}}));
    // The plain file holding "Wolf" is on disk at this point, so the null below also shows that a
    // language letter does not fall back to the plain name.
    MName_Load();
    EXPECT_EQ(MName_Get(385), nullptr);
    gLanguage = 'E';
    char name[32];
    // For 'E' the base name is used unchanged; for 'F' the letter goes in front, as in
    // "FZ4STRING.DAT".
    StringFile_Name("INAME.DAT", name, sizeof name);
    EXPECT_STREQ(name, "INAME.DAT");
}

TEST(StringFiles, NamesFillTheirTablesAndMissingIdsLeaveGaps) {
    // Set here because the tests share this global and the letter decides which files the three
    // loaders open.
    gLanguage = 'E';
    std::map<int32_t, std::string> monsters = {{385, "Wolf"}, {600, "Bear"}, {819, "Last"}};
    Write("MNAME.DAT", kit::StringFileBytes(monsters));
    // A single entry with id 559 fills slot 559: the id is the index, not the position in the
    // file, and slot 0 stays null.
    Write("PNAME.DAT", kit::StringFileBytes({{559, "Door"}}));  // a count of 1
    Write("INAME.DAT", kit::StringFileBytes({{1, std::string(40, 'x')}, {955, "Staff"}}));
    MName_Load();
    PName_Load();
    IName_Load();
    EXPECT_STREQ(MName_Get(385), "Wolf");
    EXPECT_STREQ(MName_Get(600), "Bear");
    EXPECT_EQ(MName_Get(386), nullptr);  // missing ids do not hang the lookup
    EXPECT_STREQ(MName_Get(819), "Last");
    EXPECT_STREQ(gPropNameTable[559], "Door");
    EXPECT_EQ(gPropNameTable[0], nullptr);
    // The 40 characters written above are cut to 31, so an overlong name is shortened rather than
    // refused.
    EXPECT_EQ(std::string(gItemData[1].name), std::string(31, 'x'));
    EXPECT_STREQ(gItemData[955].name, "Staff");
    MName_Free();
    EXPECT_EQ(MName_Get(385), nullptr);
}

// What the data kit writes is what players read: no text of the four string files is a
// numbered stand-in ("Item 12", "Skill 3", "Spell of the 2th rune").
namespace {

// What a GUI font file of the kit carries: its glyphs' cell height and its ink (the colour of
// its most opaque atlas pixel, 0xRRGGBB).
struct GuiFontLook {
    // Both fields stay 0 when the font file cannot be opened, so callers must check the height
    // before they compare two looks.
    int height = 0;
    uint32_t ink = 0;
};
// Parses the file by hand instead of going through GUIFont_Load, so no card is needed. The layout
// it relies on is a 20-byte header with the glyph count at byte 8, then 24 bytes for each glyph,
// then the atlas as 4-byte pixels with alpha in the top byte.
GuiFontLook ReadGuiFontLook(int font) {
    char name[40];
    std::snprintf(name, sizeof name, "Fonts/QRTZ_Font%02d.FNT", font);
    GuiFontLook look;
    FILE* f = std::fopen(name, "rb");
    if (!f) return look;
    std::vector<uint8_t> bytes;
    // The character is held in an int so that a data byte of 0xFF stays distinct from EOF and does
    // not end the read early.
    for (int c; (c = std::fgetc(f)) != EOF;) bytes.push_back(static_cast<uint8_t>(c));
    std::fclose(f);
    // Reads a little-endian 32-bit value and gives 0 where it would run past the end, so a short
    // file yields zeros and not a read out of bounds. The top byte is widened to unsigned first
    // because shifting it into the sign bit as an int would overflow.
    auto i32 = [&](size_t at) {
        return at + 4 <= bytes.size() ? static_cast<int32_t>(bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 |
                                                             static_cast<uint32_t>(bytes[at + 3]) << 24)
                                      : 0;
    };
    const int glyphs = i32(8);
    look.height = i32(20 + 16);  // the first glyph's height
    uint32_t alpha = 0;
    // The atlas begins behind the last glyph record: with 2 glyphs that is 20 + 48 = byte 68.
    for (size_t at = 20 + 24 * static_cast<size_t>(glyphs); at + 4 <= bytes.size(); at += 4) {
        const uint32_t px = static_cast<uint32_t>(i32(at));
        // The comparison is strict, so among equally opaque pixels the first one gives the ink,
        // and a fully transparent atlas leaves it at 0.
        if ((px >> 24) > alpha) {
            alpha = px >> 24;
            look.ink = px & 0xFFFFFF;
        }
    }
    return look;
}

}  // namespace

TEST(KitGuiFonts, StateFontsMatchTheirFamilysSizeInTheirOwnColour) {
    std::string error;
    // Runs just the kit's font step, so the fonts measured below are the ones the kit ships and
    // not the block fonts other tests write under the same names.
    for (const kit::DemoStep& s : kit::DemoSteps())
        if (std::string(s.name) == "font_files") {
            ASSERT_TRUE(s.write(".", &error)) << error;
        }
    // The raised attribute value beside the plain value, the spell not owned beside the owned.
    const struct {
        int plain, marked;
    } pairs[] = {{34, 36}, {39, 40}};
    for (const auto& p : pairs) {
        SCOPED_TRACE(p.marked);
        const GuiFontLook plain = ReadGuiFontLook(p.plain), marked = ReadGuiFontLook(p.marked);
        // Needed before the equality check: two files that could not be read would both have
        // height 0 and pass as equal.
        EXPECT_GT(plain.height, 0);
        EXPECT_EQ(marked.height, plain.height) << "as readable as its family";
        EXPECT_EQ(plain.ink, 0xFFFFFFu);
        EXPECT_NE(marked.ink, plain.ink) << "told apart by its colour";
    }
}

TEST(KitStringFiles, EveryTextSaysWhatItNamesWithoutANumberedLabel) {
    // The first branch must match the whole text, so "Item 12" is caught while a name with words
    // after its number passes. "Spell of the 2th rune" does not end in digits, which is why the
    // second branch is anchored at the front alone.
    const std::regex numbered(R"(^[A-Za-z][A-Za-z' -]* [0-9]+$|^Spell of the [0-9]+)");
    const struct {
        const char* file;
        std::map<int32_t, std::string> texts;
        size_t count;
    } files[] = {
        {"INAME.DAT", kit::DemoItemNames(), static_cast<size_t>(kMaxItemId)},
        {"MNAME.DAT", kit::DemoMonsterNames(), static_cast<size_t>(kMonsterNameCount)},
        {"PNAME.DAT", kit::DemoPropNameTexts(), static_cast<size_t>(kPropNameCount - 1)},
        {"Z4STRING.DAT", kit::DemoSystemStrings(), 0},  // the groups below, and the menu's button labels
    };
    for (const auto& f : files) {
        // A count of 0 means the number of texts is not fixed for that file; its ids are checked
        // group by group further down.
        if (f.count) {
            EXPECT_EQ(f.texts.size(), f.count) << f.file;
        }
        for (const auto& [id, text] : f.texts) {
            EXPECT_FALSE(std::regex_search(text, numbered)) << f.file << " " << id << ": " << text;
            // Names must be strictly shorter than kItemNameLen, which leaves room for the
            // terminating zero. The system strings are exempt from this limit and from the check
            // for empty text.
            if (std::string(f.file) != "Z4STRING.DAT") {
                EXPECT_FALSE(text.empty()) << f.file << " " << id;
                EXPECT_LT(text.size(), static_cast<size_t>(kItemNameLen)) << f.file << " " << id << ": " << text;
            }
        }
    }
    // Every group id has its text; a few names as the records make them.
    const auto strings = kit::DemoSystemStrings();
    // Both ends of a group are inclusive, so a group with equal first and last still checks one
    // id.
    for (const SysStringGroup& g : kSysStringGroupIds)
        for (int id = g.first; id <= g.last; ++id) EXPECT_TRUE(strings.count(id)) << id;
    EXPECT_EQ(kit::DemoItemNames().at(60), "Healing Draught");
    EXPECT_EQ(kit::DemoMonsterNames().at(387), "Grave Rat");
    EXPECT_EQ(strings.at(1802), "Swords");
}

// The texts the game fills keep the conversions their fillers pass, in order: printf-like
// fills (the save texts, the item and tooltip lines) and the player texts of
// Character_FormatText (%d a number, %s a word). The session lines show a player by name.
TEST(KitStringFiles, FilledTextsKeepTheirFormatCodes) {
    const auto texts = kit::DemoSystemStrings();
    // Matches a percent sign, optional flags, width and precision, then one lower-case letter or a
    // second percent sign. "%02d" is therefore kept with its width, and an escaped "%%" shows up
    // in the result too.
    const std::regex code(R"(%[-0-9.]*[a-z%])");
    // Joins the conversions in text order and drops the words between them: "%s has %d" gives
    // "%s%d".
    auto codes = [&](const std::string& text) {
        std::string out;
        for (std::sregex_iterator it(text.begin(), text.end(), code), end; it != end; ++it) out += it->str();
        return out;
    };
    // Order counts as much as number here, because printf-like fills take their arguments by
    // position: swapping a %s with a %d would make a number be read as a pointer. An empty string
    // means the text must hold no conversion.
    static const std::pair<int, const char*> kFilled[] = {
        {3001, "%s"},    {3003, "%s"},         {3004, "%s%d%d%02d"},  {3005, "%s%d%d%d%02d"}, {3006, "%s%d%d%d%02d"},
        {3007, "%s%d%d%d%02d"}, {3044, "%d%d%02d%s"}, {3045, "%d%s%s%d"}, {3046, "%s%d"}, {3047, "%d"},
        {3048, "%d%s"},  {3049, "%d%s%s%s%d"}, {5000, ""},            {5001, "%s"},           {5002, "%d"},
        {5003, "%s"},    {5005, "%d"},         {5026, "%d%d"},        {5029, "%s"},           {5048, "%d"},
        {5068, "%s"},    {5090, "%s%d"},       {5178, "%s%d"},        {5192, "%s"},           {5222, "%d"},
        {5245, "%s"},    {5256, "%c%d"},       {5261, "%c%d%c%d%d%c"}, {5262, "%c%s"},        {5273, "%d"},
        {5557, "%s%d%s%s"}, {5558, ""},        {5561, "%s"},          {5562, "%s"},           {5563, "%s"},
        {5564, "%s"},    {5567, "%s"},         {5568, "%s"},          {5569, "%s"},           {5571, "%s"},
        {5582, "%d"},    {5588, "%s"},         {5705, "%s"},          {5734, "%d"},           {5736, "%s"},
        // The address lookup's pieces are put together, never filled.
        {5593, ""},      {5594, ""},           {5595, ""},            {5596, ""},             {5597, ""},
        {5598, ""},      {5732, ""},
    };
    for (const auto& [id, expected] : kFilled) {
        ASSERT_TRUE(texts.count(id)) << id;
        EXPECT_EQ(codes(texts.at(id)), expected) << id << ": " << texts.at(id);
        // A blank text would satisfy an entry that expects no conversions, so emptiness is checked
        // separately.
        EXPECT_FALSE(texts.at(id).empty()) << id;
    }
    // The options screen's four buttons and the difficulty choices read as themselves.
    EXPECT_EQ(texts.at(4002), "easy");
    EXPECT_EQ(texts.at(4003), "normal");
    EXPECT_EQ(texts.at(4013), "defaults");
    EXPECT_EQ(texts.at(4014), "close");
}

TEST(Palettes, BrightenAndRepack) {
    std::vector<uint16_t> table(kShadeEntries, 0);
    table[0] = static_cast<uint16_t>((128 >> 3) << 11 | (248 >> 2) << 5);  // red 128, green 248
    // Red goes from 128 to 128 + 64 = 192, which 5 bits hold exactly as 24.
    Pal16_Brighten(table.data(), 64);
    EXPECT_EQ(table[0] >> 11 << 3, 192);
    EXPECT_EQ(((table[0] >> 5) & 63) << 2, 252);  // 248 + 64 cut to 255, kept in 6 bits
    table[1] = 0xFFFF;
    // The 6-bit green drops to 5 bits and the top bit is cleared, so white 0xFFFF becomes 0x7FFF.
    Pal16_Repack(table.data(), 0x555);
    EXPECT_EQ(table[1], 0x7FFF);
    Pal16_Brighten(table.data(), 0);
    EXPECT_EQ(table[1], 0x7FFF);  // brightness 0 changes nothing
}

TEST(BitmapFonts, MeasureAndDrawIntoTheCanvas) {
    gPal16 = Pal16_Calculate(kit::DemoPaletteRgb().data());
    Write("F.FNT", kit::BlockFontBytes(4, 6, 1));
    gFontTable[1] = Font_Load("F.FNT");
    EXPECT_EQ(Font_TextWidth(1, "AB"), 10);
    // The literal is split before "B" because a hex escape takes as many hex digits as follow:
    // written as one, \x0eB would be a single code.
    EXPECT_EQ(Font_TextWidth(1, "A\x01\x0e" "B"), 10);  // codes 1 to 14 have no width
    // Each cell is 4 ink pixels plus 1 of spacing: two cells take 10 of the 12 pixels and a third
    // would need 15.
    EXPECT_EQ(Font_CharsInWidth(1, "ABCD", 12), 2);
    // In 27 pixels five cells fit, which ends inside "def", so the break goes back to the blank at
    // index 3. Without a blank the text is cut where the cells run out, and three cells of 5
    // exactly fill 15. In the last case the whole text fits and the trailing blanks are left out
    // of the count.
    EXPECT_EQ(Font_WordBreak(1, "abc def", 27), 3);
    EXPECT_EQ(Font_WordBreak(1, "abcdef", 15), 3);
    EXPECT_EQ(Font_WordBreak(1, "abc  ", 100), 3);

    std::vector<uint16_t> pixels(64 * 16, 0x1234);
    Canvas canvas{};
    canvas.width = 64;
    canvas.height = 16;
    // The pitch is in bytes: 64 pixels of 2 bytes. The checks below index the vector in pixels, as
    // row * 64 + column.
    canvas.pitch = 128;
    canvas.pixels = pixels.data();
    gTextTarget = &canvas;
    gScreenWidth = 64;
    gScreenHeight = 16;
    // "A" has ink in columns 2 to 5 with spacing at 6, and "B" in 7 to 10 with spacing at 11,
    // which leaves the cursor at 12.
    Font_DrawText(1, "AB", 2, 3, 15);
    const uint16_t white = Pal16_Colour(gPal16, 15);
    EXPECT_EQ(pixels[3 * 64 + 2], white);
    EXPECT_EQ(pixels[3 * 64 + 6], 0x1234);  // the spacing column is untouched
    EXPECT_EQ(canvas.textX, 12);
    Font_DrawText(1, "C", -1, -1, -1);  // continues at the cursor in the same colour
    EXPECT_EQ(pixels[3 * 64 + 12], white);
    // The next glyph would end past screen width - 1: drawing stops, the cursor stays.
    Font_DrawText(1, "DEFGHIJKLMNOP", 40, 12, 15);
    // Glyphs start at 40, 45, 50 and 55, so four are drawn. A fifth at 60 would run past column
    // 63.
    EXPECT_EQ(canvas.textX, 60);
    EXPECT_EQ(pixels[12 * 64 + 60], 0x1234);
    EXPECT_EQ(pixels[15 * 64 + 55], white);  // rows past the canvas bottom are cut
    // The canvas and its pixels are local to this test, so the global target must not keep
    // pointing at them.
    gTextTarget = nullptr;
}

TEST(CanvasDraw, FramesClipAndKeyedCopiesSkipZero) {
    gPal16 = Pal16_Calculate(kit::DemoPaletteRgb().data());
    gScreenWidth = 32;
    gScreenHeight = 8;
    gScreenClip = {0, 0, 32, 8};
    std::vector<uint16_t> pixels(32 * 8, 7);
    Canvas canvas{};
    canvas.width = 32;
    canvas.height = 8;
    canvas.pitch = 64;
    canvas.pixels = pixels.data();
    // Of columns -10 to 9 those from 0 on are visible, which puts the right edge at column 9. The
    // pixel at row 3, column 5 lies inside the outline and must keep its 7.
    Canvas_DrawFrame(&canvas, -10, 2, 20, 4, 15);  // drawn from x 0, width 10
    const uint16_t c = Pal16_Colour(gPal16, 15);
    EXPECT_EQ(pixels[2 * 32 + 0], c);
    EXPECT_EQ(pixels[2 * 32 + 9], c);
    EXPECT_EQ(pixels[2 * 32 + 10], 7);
    EXPECT_EQ(pixels[3 * 32 + 9], c);
    EXPECT_EQ(pixels[3 * 32 + 5], 7);

    std::vector<uint16_t> zeros(4 * 4, 0), ones(4 * 4, 1);
    Bmp16 blank{4, 4, zeros.data()}, solid{4, 4, ones.data()};
    // Comparing the whole buffer with this copy catches a stray write anywhere, not just at a few
    // probed pixels.
    std::vector<uint16_t> before = pixels;
    Canvas_BlitBmp16Keyed(&blank, &canvas, 20, 2);
    EXPECT_EQ(pixels, before);
    Canvas_BlitBmp16(&solid, &canvas, 32, 0);  // at the screen width: nothing
    EXPECT_EQ(pixels, before);
    // From column 30 and row 6 of a 32 x 8 canvas, a 2 x 2 corner of the 4 x 4 image remains.
    Canvas_BlitBmp16(&solid, &canvas, 30, 6);  // half beyond the right and bottom edges
    EXPECT_EQ(pixels[6 * 32 + 31], 1);
    EXPECT_EQ(pixels[7 * 32 + 30], 1);
    EXPECT_EQ(pixels[5 * 32 + 30], 7);
}

TEST(ImageLoad, RowsPaddingKeysAndLayouts) {
    gPixelFormat = 0x565;
    // A row of three 24-bit pixels takes 9 bytes, which the BMP format pads to 12. A loader that
    // ignored the padding would read the second row 3 bytes too early.
    Write("w3.bmp", kit::Bmp24Bytes(3, 2, {0xFFFFFF, 0x00FF00, 0x000000, 0x102030, 0x405060, 0x708090}));
    Bmp16* image = Bmp16_MaskLoad("w3.bmp", kImageMaskKey);
    ASSERT_EQ(image->width, 3);
    EXPECT_EQ(image->pixels[0], 0xFFFF);
    EXPECT_EQ(image->pixels[1], 0);  // the key colour
    // Black is moved to 1 because 0 is the value that keyed copies skip; left at 0 it would look
    // the same as the key colour.
    EXPECT_EQ(image->pixels[2], 1);  // black stays visible
    Bitmap_Free(image);
    Bmp8888* wide = Bmp8888_Load("w3.bmp");
    EXPECT_EQ(wide->pixels[3], 0x102030u);  // the second row survives the padding
    Bitmap_Free(wide);
    gPixelFormat = 0x555;
    image = Bmp16_Load("w3.bmp");
    EXPECT_EQ(image->pixels[0], 0x7FFF);
    Bitmap_Free(image);
    // The pixel format is a global shared with other tests, so the 565 layout is put back after
    // the 555 check.
    gPixelFormat = 0x565;
    int size[2];
    // Columns are image width, image height, scale in percent, then the expected texture width and
    // height, which are powers of two throughout.
    const int kSizes[][5] = {{20, 3, 100, 32, 4}, {100, 10, 100, 64, 8}, {600, 40, 100, 512, 64}, {1000, 30, 50, 256, 32}};
    for (const auto& s : kSizes) {
        Card_TextureSizeFor(s[0], s[1], size, static_cast<float>(s[2]) / 100.0f);
        EXPECT_EQ(size[0], s[3]);
        EXPECT_EQ(size[1], s[4]);
    }
    int cols[32];
    // Entry i names the source column for target column i. Shrinking 40 columns to 32 must still
    // reach 39, the last valid one, and never 40.
    CC_ResampleIndices(40, 32, cols);
    EXPECT_EQ(cols[0], 0);
    EXPECT_EQ(cols[1], 1);
    EXPECT_EQ(cols[31], 39);
    CC_ResampleIndices(4, 16, cols);
    EXPECT_EQ(cols[15], 3);  // held inside the image
}

using TextFilesDeathTest = ::testing::Test;

// EXPECT_EXIT runs each load in a child process, so the fatal exit does not end the test run. What
// the child did is seen through its exit status and the log file, since its memory is separate.
TEST_F(TextFilesDeathTest, DamagedFilesEndWithTheFatalText) {
    GTEST_FLAG_SET(death_test_style, "fast");
    gD3DActive = 1;
    const auto strings = kit::StringFileBytes(kit::DemoSystemStrings());
    auto missing = kit::DemoSystemStrings();
    missing.erase(5023);
    const auto font = kit::BlockFontBytes(4, 6, 1);
    const auto guiFont = kit::BlockGuiFontBytes(8, 8);
    const auto bmp = kit::Bmp24Bytes(4, 4, std::vector<uint32_t>(16, 0x808080));
    std::vector<std::vector<uint8_t>> frames(2, std::vector<uint8_t>(8 * 8 * 2, 0));
    const auto anim = kit::AnimTexBytes(false, 8, 8, frames);
    auto badCode = guiFont;
    // Glyph records start at byte 20 and begin with the code, low byte first: 0x2C + 0x01 * 256 =
    // 300.
    badCode[20] = 0x2C;  // first glyph code 300
    badCode[21] = 0x01;
    auto badWidth = guiFont;
    // Byte 35 is the top byte of the 32-bit width at bytes 32 to 35, so 0x80 sets its sign bit.
    badWidth[35] = 0x80;  // first glyph width far below zero
    // Byte 4 carries the frame count, set to 64 for too many and 0 for none. The 0xFF bytes at 16
    // and 17 push a frame offset far beyond the two frames of 128 bytes each.
    auto tooMany = anim, none = anim, farOffset = anim;
    tooMany[4] = 64;
    none[4] = 0;
    farOffset[16] = 0xFF;
    farOffset[17] = 0xFF;
    auto eightBit = kit::Bmp8Bytes(4, 4, std::vector<uint8_t>(16, 3));
    struct Case {
        const char* file;
        std::vector<uint8_t> bytes;
        std::function<void()> load;
        const char* line;
    };
    // Empty bytes still create a file, here one of zero length rather than a missing one. Some
    // rows hand sound data to the wrong loader: an 8-bit image to Bmp16_MaskLoad, a 24-bit one to
    // Bitmap_Load, and a 4444 animation to the 8888 loader, which must refuse it by its tag.
    const Case kCases[] = {
        {"Z4STRING.DAT", Cut(strings, 40), [] { LoadSTRINGS(); }, "ZORN4: *ERROR* System String File Empty!"},
        {"Z4STRING.DAT", kit::StringFileBytes(missing), [] { LoadSTRINGS(); }, "ZORN4: *ERROR* System String #5023 Not Found"},
        {"Z4STRING.DAT", {}, [] { LoadSTRINGS(); }, "ZORN4: Unable To Malloc System Strings (0 Bytes)"},
        {"MNAME.DAT", Cut(strings, 2), [] { MName_Load(); }, "ZORN4: *ERROR* MName String File Empty!"},
        {"F.FNT", Cut(font, 13), [] { Font_Load("F.FNT"); }, "ZORN4: Font_Load Error On F.FNT"},
        {"F.FNT", Cut(font, font.size() / 2), [] { Font_Load("F.FNT"); }, "ZORN4: Font_Load Error On F.FNT"},
        {"G.FNT", Cut(guiFont, guiFont.size() - 1), [] { GUIFont_Load("G.FNT", 8, 0, 0); }, "ERROR: Unable to open G.FNT"},
        {"G.FNT", Cut(guiFont, 30), [] { GUIFont_Load("G.FNT", 8, 0, 0); }, "ERROR: Unable to open G.FNT"},
        {"G.FNT", badCode, [] { GUIFont_Load("G.FNT", 8, 0, 0); }, "ERROR: Unable to open G.FNT"},
        {"G.FNT", badWidth, [] { GUIFont_Load("G.FNT", 8, 0, 0); }, "ERROR: Unable to open G.FNT"},
        {"T.P16", std::vector<uint8_t>(16383, 0), [] { Pal16_Load("T.P16"); }, "ZORN4: Pal16_Load Error On T.P16"},
        {"I.BMP", Cut(bmp, bmp.size() - 4), [] { Bmp16_Load("I.BMP"); }, "ZORN4: Bmp16_Load Error On I.BMP"},
        {"I.BMP", Cut(bmp, 20), [] { Bmp8888_Load("I.BMP"); }, "ZORN4: Bmp8888_Load Error On I.BMP"},
        {"I.BMP", eightBit, [] { Bmp16_MaskLoad("I.BMP", kImageMaskKey); }, "ZORN4: Bmp16_MaskLoad Error On I.BMP"},
        {"I.BMP", bmp, [] { Bitmap_Load("I.BMP"); }, "ZORN4: Bitmap_Load Error On I.BMP"},
        {"A.A44", tooMany, [] { AnimTex_Load_Alpha4444("A.A44", 1.0f); }, "ZEM: AnimTex_Load_Alpha4444 Too Many Frames"},
        {"A.A44", none, [] { AnimTex_Load_Alpha4444("A.A44", 1.0f); }, "ZEM: AnimTex_Load_Alpha4444 Malloc Error"},
        {"A.A44", farOffset, [] { AnimTex_Load_Alpha4444("A.A44", 1.0f); }, "ZEM: AnimTex Load Error On A.A44"},
        {"A.A44", Cut(anim, anim.size() - 1), [] { AnimTex_Load_Alpha4444("A.A44", 1.0f); }, "ZEM: AnimTex Load Error On A.A44"},
        {"A.A44", anim, [] { AnimTex_Load_Alpha8888("A.A44", 1.0f); }, "ZEM: AnimTex Alpha8888 A.A44 Invalid ID Tag"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::string(c.file) + ": " + c.line);
        Write(c.file, c.bytes);
        // Several rows expect the same line, so a log left by the previous case could otherwise
        // pass for this one's.
        std::remove("debug.log");
        // A normal exit with a nonzero status is required, so a load that crashes on a signal
        // fails the case. The empty pattern puts no condition on stderr.
        EXPECT_EXIT(c.load(), [](int status) { return WIFEXITED(status) && WEXITSTATUS(status) != 0; }, "");
        // The fatal text must be the last thing logged, so a loader that reports the error and
        // then logs something more fails here.
        EXPECT_EQ(LastLogLine(), std::string("KORVEX ERROR: ") + c.line);
    }
}
