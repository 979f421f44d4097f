// Bitmap fonts drawn in software into the canvas, with their 16-bit shade tables and
// colour ramps. Fonts are named by their slot number in the font table.
#pragma once

#include <cstdint>

#include "render/overlay.h"

constexpr int kBitmapFontSlots = 17;      // font numbers 0..16
constexpr int kShadeTableListMax = 17;    // shade tables the font loader keeps for shut-down
constexpr int kFontHeaderBytes = 14;
constexpr int kFontGlyphs = 256;          // glyph records of a font file, by character code
constexpr int kRampShades = 65;           // shades of a colour ramp (entries 1..65 of a row)

struct Font {
    uint8_t header[kFontHeaderBytes];  // the file header as read
    int32_t height;      // glyph rows
    int32_t planeMode;   // 0 one-colour glyphs, 1 colour glyphs
    int32_t spacing;     // signed pixels after every glyph
    int32_t stride;      // bytes per glyph record
    uint8_t* glyphs;     // 256 records of `stride` bytes: uint16 width, then height x width bytes
    uint16_t* shades;    // gPal16 at load time, or the font's own ".P16"
    uint8_t mode;        // 0 single colour, 2 with outline
    uint8_t foreground;  // palette colours
    uint8_t shadow;
    uint8_t outline;     // background or outline colour
};

extern Font* gFontTable[kBitmapFontSlots];
extern Canvas* gTextTarget;  // the canvas bitmap text is drawn into (gCanvas after LoadFONTS)

// Loads a ".FNT"; a missing or damaged file is fatal.
Font* Font_Load(const char* file);
int Font_LoadPalette(int font, const char* file);
void Font_Free(Font* font);

// x, y and colour of -1 keep the cursor and the font's colour.
void Font_DrawText(int font, const char* text, int x, int y, int colour);
void Font_DrawTextShadowed(int font, const char* text, int x, int y, int colour, int outline);
void Font_DrawString(int font, const char* text);

int Font_TextWidth(int font, const char* text);
int Font_CharsInWidth(int font, const char* text, int width);
int Font_WordBreak(int font, const char* text, int width);
int Font_TextLength(const char* text);
// Width of glyph `c` of a font (0 for an unloaded font).
int Font_GlyphWidth(int font, int c);
int Font_Height(int font);

void Font_BuildShadeRamps(int font);
void Font_SetRampFalling(int font, int selection, int r, int g, int b);
void Font_SetRampFallingMin(int font, int selection, int r, int g, int b, int minR, int minG, int minB);
void Font_SetRampRising(int font, int selection, int r, int g, int b);
void Font_SelectRamp(int font, int selection);

// The bitmap half of the font start-up (the fonts of the table, ramps, text target), and
// the release of every bitmap font and shade table.
void LoadBitmapFonts();
void FreeBitmapFonts();

// The break position of a line of `text` given the count n of characters that fit:
// back to the last blank run before n, else n less trailing blanks.
int Text_WordBreakAt(const char* text, int n);
