// Bitmap fonts: loading, drawing, measuring and colour ramps.
#include "render/bitmap_font.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/sys/files.h"
#include "render/card_state.h"
#include "render/palette.h"
#include "render/pixel_routines.h"
#include "render/screen.h"
#include "shell/byte_io.h"
#include "shell/debug_log.h"
#include "shell/entry.h"

// A null slot is an unloaded font. FontAt gives null for an empty slot and for a number out of
// range, so callers need one test for both.
Font* gFontTable[kBitmapFontSlots] = {};
Canvas* gTextTarget = nullptr;

namespace {

// Owns the tables that Font_LoadPalette read; fonts merely point at them. gPal16 is not entered by
// the font loader, so it outlives the fonts.
uint16_t* s_shadeTables[kShadeTableListMax] = {};
int s_shadeTableCount = 0;
// The ramp last copied into the full shade row of each slot, or -1 for none. Font_SelectRamp uses
// it to skip a repeated copy.
int s_rampSelection[kBitmapFontSlots] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};

Font* FontAt(int font) { return font >= 0 && font < kBitmapFontSlots ? gFontTable[font] : nullptr; }

// c must be 0 to 255, since the record is found by multiplication without a check.
const uint8_t* Glyph(const Font* f, int c) { return f->glyphs + static_cast<size_t>(c) * static_cast<size_t>(f->stride); }
int GlyphWidth(const Font* f, int c) {
    const uint8_t* g = Glyph(f, c);
    // The width is stored low byte first: bytes 12 and 0 mean 12 pixels.
    return g[0] | g[1] << 8;
}

// Packs into 5-6-5 bits for pixel format 0x565, else into 5-5-5. Green 160 becomes 40 << 5 = 0x500
// in the first and 20 << 5 = 0x280 in the second. The clamp keeps a channel out of its neighbour's
// bits.
uint16_t PackRampColour(int r, int g, int b) {
    r = std::clamp(r, 0, 255);
    g = std::clamp(g, 0, 255);
    b = std::clamp(b, 0, 255);
    if (gPixelFormat == 0x565) return static_cast<uint16_t>((r >> 3) << 11 | (g >> 2) << 5 | (b >> 3));
    return static_cast<uint16_t>((r >> 3) << 10 | (g >> 3) << 5 | (b >> 3));
}

// Selections count down from the full row: with that row at 31, selection 1 is row 30 and
// selection 31 is row 0. Selection 0 is the full row itself.
uint16_t* RampRow(Font* f, int selection) {
    if (!f || !f->shades || selection < 0 || selection >= kShadeRows) return nullptr;
    return f->shades + (kFullShadeRow - selection) * kPaletteColours;
}

// Writes a ramp of 65 shades; `shade(channel, i)` gives shade i of a channel.
template <typename Shade>
void WriteRamp(int font, int selection, int r, int g, int b, Shade shade) {
    uint16_t* row = RampRow(FontAt(font), selection);
    if (!row) return;
    // Shade 0 goes to entry 1; entry 0 of the row is left as it was.
    for (int i = 0; i < kRampShades; ++i) row[i + 1] = PackRampColour(shade(r, i, 0), shade(g, i, 1), shade(b, i, 2));
}

void SetRampFallingInRow(int font, int selection, int r, int g, int b) {
    // Full colour at shade 0 down to black at shade 64: a channel of 160 gives 80 at shade 32.
    WriteRamp(font, selection, r, g, b, [](int c, int i, int) { return c * (64 - i) / 64; });
}

void LoadFontSlot(int font, const char* file, const char* shades) {
    // The old pointer is overwritten, not freed, so the slot must be empty; LoadBitmapFonts frees
    // the fonts first.
    gFontTable[font] = Font_Load(file);
    if (shades) Font_LoadPalette(font, shades);
}

// Does not return, so code after a failed check in Font_Load can count on the check having passed.
[[noreturn]] void BadFont(const char* file) {
    char message[256];
    std::snprintf(message, sizeof message, "ZORN4: Font_Load Error On %s", file);
    FatalError(message);
}

}  // namespace

Font* Font_Load(const char* file) {
    std::vector<unsigned char> bytes;
    // The size test must precede the header copy, which reads kFontHeaderBytes bytes without
    // looking.
    if (!plat::ReadWholeFile(file, &bytes) || bytes.size() < static_cast<size_t>(kFontHeaderBytes)) BadFont(file);
    auto* f = static_cast<Font*>(Z4Calloc(1, sizeof(Font)));
    std::memcpy(f->header, bytes.data(), kFontHeaderBytes);
    // The reader starts again at the first byte and takes seven 16-bit fields, the whole 14-byte
    // header. Fields read without being stored just move it along.
    ByteReader r(bytes);
    r.u16();
    f->height = r.u16();
    f->planeMode = r.u16();
    r.u16();
    // Signed, so a font can pull its glyphs together with a negative spacing.
    f->spacing = r.i16();
    r.u16();
    f->stride = r.u16();
    // Every glyph record must lie in the file and hold its own rows.
    const size_t glyphBytes = bytes.size() - kFontHeaderBytes;
    if (f->stride < 2 || static_cast<size_t>(f->stride) * kFontGlyphs > glyphBytes) BadFont(file);
    const uint8_t* glyphs = bytes.data() + kFontHeaderBytes;
    for (int c = 0; c < kFontGlyphs; ++c) {
        const uint8_t* g = glyphs + static_cast<size_t>(c) * static_cast<size_t>(f->stride);
        size_t w = static_cast<size_t>(g[0] | g[1] << 8);
        // A glyph 8 wide in a font 10 high needs 2 + 80 = 82 bytes. Drawing relies on this check,
        // because it reads the glyph rows without testing the stride.
        if (2 + w * static_cast<size_t>(f->height) > static_cast<size_t>(f->stride)) BadFont(file);
    }
    f->glyphs = static_cast<uint8_t*>(Z4Malloc(static_cast<int32_t>(glyphBytes)));
    std::memcpy(f->glyphs, glyphs, glyphBytes);
    f->mode = 0;
    f->foreground = 255;
    f->shadow = 0;
    f->outline = 255;
    f->shades = gPal16;
    return f;
}

// Points the font at the new table and enters it in the list that FreeBitmapFonts releases. The
// result is the number of tables listed, not a slot or an error code.
int Font_LoadPalette(int font, const char* file) {
    uint16_t* table = Pal16_Load(file);
    if (Font* f = FontAt(font)) f->shades = table;
    if (s_shadeTableCount < kShadeTableListMax) s_shadeTables[s_shadeTableCount++] = table;
    return s_shadeTableCount;
}

// Leaves the shade table alone, as it may be gPal16 or belong to the list. The caller must clear a
// slot that still holds the pointer.
void Font_Free(Font* font) {
    if (!font) return;
    std::free(font->glyphs);
    std::free(font);
}

void Font_DrawText(int font, const char* text, int x, int y, int colour) {
    Font* f = FontAt(font);
    if (!f || !gTextTarget) return;
    if (x != -1) gTextTarget->textX = x;
    if (y != -1) gTextTarget->textY = y;
    // The colour stays in the font, so a later call that passes -1 draws with it again.
    if (colour != -1) f->foreground = static_cast<uint8_t>(colour);
    f->mode = 0;
    Font_DrawString(font, text);
}

void Font_DrawTextShadowed(int font, const char* text, int x, int y, int colour, int outline) {
    Font* f = FontAt(font);
    if (!f || !gTextTarget) return;
    if (x != -1) gTextTarget->textX = x;
    if (y != -1) gTextTarget->textY = y;
    if (colour != -1) f->foreground = static_cast<uint8_t>(colour);
    if (outline != -1) f->outline = static_cast<uint8_t>(outline);
    f->mode = 2;
    Font_DrawString(font, text);
}

// Draws from the canvas cursor and leaves the cursor behind the last glyph, so a following call
// with x = -1 continues the line. Colours and mode come from the font, as set by Font_DrawText or
// Font_DrawTextShadowed.
void Font_DrawString(int font, const char* text) {
    Font* f = FontAt(font);
    Canvas* canvas = gTextTarget;
    if (!f || !canvas || !canvas->pixels || !text || !f->shades) return;
    // The glyph routines' shadow colour is the font's outline colour (255 bytes).
    gGlyphState = GlyphState{f->mode, f->foreground, f->shadow, f->outline, f->shades};
    const int right = std::min(gScreenWidth, canvas->width) - 1;
    // Rows are kept to the canvas: a glyph never writes above or below it.
    const int firstRow = std::max(0, -canvas->textY);
    // With textY = -3 and a height of 10, rows 3 to 9 are drawn; with textY = 475 on a canvas 480
    // high, rows 0 to 4.
    const int lastRow = std::min(f->height, canvas->height - canvas->textY);
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
        const int w = GlyphWidth(f, *p);
        // Text stops at the first glyph that does not fit. On a width of 640 the limit is 639, so
        // a glyph 8 wide still fits at x = 631 but not at 632.
        if (canvas->textX + w > right) break;
        // A glyph that starts left of the canvas is left out whole, yet the cursor still moves
        // past it.
        if (w > 0 && canvas->textX >= 0 && lastRow > firstRow && (f->planeMode == 0 || f->planeMode == 1)) {
            uint16_t* dest = reinterpret_cast<uint16_t*>(reinterpret_cast<uint8_t*>(canvas->pixels) +
                                                         static_cast<ptrdiff_t>(canvas->textY + firstRow) * canvas->pitch) +
                             canvas->textX;
            // Steps over the two width bytes and the rows cut off at the top.
            const uint8_t* glyph = Glyph(f, *p) + 2 + static_cast<size_t>(firstRow) * static_cast<size_t>(w);
            // Bytes from the end of one glyph row to the start of the next: pitch 1280 and width 8
            // give 1264.
            const int skip = canvas->pitch - 2 * w;
            if (f->planeMode == 0) ASM_DRAWCHAR1PLANE16(dest, glyph, w, lastRow - firstRow, skip, f->spacing);
            else ASM_DRAWCHARCOLOR16(dest, glyph, w, lastRow - firstRow, skip, f->spacing);
        }
        canvas->textX += w + f->spacing;
    }
}

int Font_GlyphWidth(int font, int c) {
    const Font* f = FontAt(font);
    // The mask turns a negative char into its glyph number: -1 becomes 255.
    return f ? GlyphWidth(f, c & 255) : 0;
}

int Font_Height(int font) {
    const Font* f = FontAt(font);
    return f ? f->height : 0;
}

// Spacing is counted after the last glyph too: three glyphs of width 8 with spacing 1 give 27.
// Codes up to 14 add nothing.
int Font_TextWidth(int font, const char* text) {
    const Font* f = FontAt(font);
    if (!f || !text) return 0;
    int width = 0;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p)
        if (*p > 14) width += GlyphWidth(f, *p) + f->spacing;
    return width;
}

// Counts the leading characters whose summed advance stays within width: at 9 pixels each and
// width 20 the sums are 9, 18, 27, so the result is 2. Codes up to 14 count as characters but take
// no room, and an unloaded font lets the whole text fit.
int Font_CharsInWidth(int font, const char* text, int width) {
    const Font* f = FontAt(font);
    if (!text) return 0;
    int sum = 0, i = 0;
    for (; text[i]; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c <= 14 || !f) continue;
        sum += GlyphWidth(f, c) + f->spacing;
        if (sum > width) return i;
    }
    return i;
}

// For "hello big world" and n = 8 the search goes back to the blank after "hello" and returns 5. A
// first word longer than n is cut at n. If only blanks precede the break the result is 0, so a
// caller that loops over lines must still move forward.
int Text_WordBreakAt(const char* text, int n) {
    const int length = static_cast<int>(std::strlen(text));
    // When the rest of the text fits there is no word to keep whole, so only trailing blanks are
    // dropped.
    if (n < length) {
        for (int i = n; i > 0; --i) {
            if (text[i - 1] != ' ') continue;
            while (i > 0 && text[i - 1] == ' ') --i;
            return i;
        }
    }
    while (n > 0 && text[n - 1] == ' ') --n;
    return n;
}

int Font_WordBreak(int font, const char* text, int width) {
    if (!text) return 0;
    return Text_WordBreakAt(text, Font_CharsInWidth(font, text, width));
}

int Font_TextLength(const char* text) { return text ? static_cast<int>(std::strlen(text)) : 0; }

void Font_BuildShadeRamps(int font) {
    static const uint8_t kRamps[][3] = {
        {224, 252, 255}, {181, 158, 99}, {216, 51, 32}, {46, 122, 204}, {69, 199, 50}, {199, 204, 45}, {194, 158, 72},
        {53, 195, 188},  {204, 43, 129}, {138, 184, 221}, {154, 123, 99}, {149, 152, 152}, {81, 81, 81},
    };
    Font* f = FontAt(font);
    // The ramps are written into the table the font points at, which is the shared gPal16 for a
    // font without its own.
    if (!f || !f->shades) return;
    // Saves the loaded shades in row 0 before a ramp is selected over the full row; selection 31
    // brings them back.
    std::memcpy(f->shades, f->shades + kFullShadeRow * kPaletteColours, kRampShades * sizeof(uint16_t));
    for (int i = 0; i < static_cast<int>(std::size(kRamps)); ++i)
        SetRampFallingInRow(font, 1 + i, kRamps[i][0], kRamps[i][1], kRamps[i][2]);  // rows 30 down to 18
}

void Font_SetRampFalling(int font, int selection, int r, int g, int b) { SetRampFallingInRow(font, selection, r, g, b); }

void Font_SetRampFallingMin(int font, int selection, int r, int g, int b, int minR, int minG, int minB) {
    const int mins[3] = {minR, minG, minB};
    // The floor applies per channel: 160 with a minimum of 64 gives 80 at shade 32, and 64 instead
    // of 40 at shade 48.
    WriteRamp(font, selection, r, g, b, [&mins](int c, int i, int ch) { return std::max(c * (64 - i) / 64, mins[ch]); });
}

void Font_SetRampRising(int font, int selection, int r, int g, int b) {
    // The reverse of the falling ramp: 255 gives 0 at shade 0, 127 at shade 32 and 255 at shade
    // 64.
    WriteRamp(font, selection, r, g, b, [](int c, int i, int) { return c * i / 64; });
}

void Font_SelectRamp(int font, int selection) {
    Font* f = FontAt(font);
    uint16_t* row = RampRow(f, selection);
    // A row that is not null also proves the font number valid as an index here. A ramp rewritten
    // while selected is not copied again until another has been selected in between.
    if (!row || s_rampSelection[font] == selection) return;
    // Selection 0 copies the full row onto itself, which memmove allows.
    std::memmove(f->shades + kFullShadeRow * kPaletteColours, row, kRampShades * sizeof(uint16_t));
    s_rampSelection[font] = selection;
}

void LoadBitmapFonts() {
    // The target is set first as well, so that a fatal box during the loading has text.
    gTextTarget = gCanvas;
    // The tables are about to be loaded anew; a remembered selection would make Font_SelectRamp
    // skip the copy into the fresh table.
    for (int& s : s_rampSelection) s = -1;
    FreeBitmapFonts();
    LoadFontSlot(3, "ZEMFNT01.FNT", "ZEMFNT01.P16");
    Font_BuildShadeRamps(3);
    // These calls replace some of the ramps 1 to 13 just built, so they must follow
    // Font_BuildShadeRamps. Selections 28 to 30 use rows 3 to 1, which it does not fill.
    Font_SetRampFalling(3, 5, 0, 160, 0);
    Font_SetRampFalling(3, 3, 180, 0, 0);
    Font_SetRampFalling(3, 12, 64, 96, 64);
    Font_SetRampFallingMin(3, 30, 0, 255, 0, 0, 64, 0);
    Font_SetRampFallingMin(3, 29, 0, 160, 0, 0, 64, 0);
    Font_SetRampFallingMin(3, 28, 128, 180, 128, 0, 64, 0);
    Font_SetRampRising(3, 13, 0, 255, 0);
    // Selects the saved copy of the font's own shades, so text keeps its loaded colours.
    Font_SelectRamp(3, 31);
    LoadFontSlot(12, "ZEMFNT11.FNT", "ZEMFNT11.P16");
    Font_BuildShadeRamps(12);
    // Font 12 starts with the first built ramp, which falls from 224, 252, 255 to black.
    Font_SelectRamp(12, 1);
    struct Entry {
        int font;
        const char* file;
        const char* shades;
    };
    static const Entry kOthers[] = {
        {16, "ZEMFNT08.FNT", "ZEMFNT08.P16"}, {14, "ZEMFNT09.FNT", "ZEMFNT09.P16"}, {15, "ZEMFNT10.FNT", "ZEMFNT10.P16"},
        {4, "Z4FNT49.FNT", nullptr},          {1, "ZEMFNT16.FNT", nullptr},         {0, "ZEMFNT17.FNT", "ZEMFNT17.P16"},
        {7, "ZEMFNT18.FNT", "ZEMFNT18.P16"},  {6, "ZEMFNT19.FNT", "ZEMFNT19.P16"},  {5, "ZEMFNT21.FNT", "ZEMFNT21.P16"},
        {13, "ZEMFNT12.FNT", "ZEMFNT12.P16"}, {8, "ZEMFNT13.FNT", "ZEMFNT13.P16"},  {10, "ZEMFNT14.FNT", "ZEMFNT14.P16"},
        {11, "ZEMFNT15.FNT", "ZEMFNT15.P16"},
    };
    for (const Entry& e : kOthers) LoadFontSlot(e.font, e.file, e.shades);
    gTextTarget = gCanvas;
}

void FreeBitmapFonts() {
    for (Font*& f : gFontTable) {
        Font_Free(f);
        // Cleared so that FontAt reports the font as unloaded and a second call frees nothing
        // twice.
        f = nullptr;
    }
    for (int i = 0; i < s_shadeTableCount; ++i) std::free(s_shadeTables[i]);
    // Resetting the count makes the list ready for the next load.
    s_shadeTableCount = 0;
}
