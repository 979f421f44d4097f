// The 256-colour palette "zorn4.pal" and the 16-bit shade tables: 32 brightness rows of
// 256 colours each, row 31 full colour. Palette colour n in the 2D code is entry n of
// row 31 of the global table gPal16.
#pragma once

#include <cstdint>

constexpr int kPaletteColours = 256;
constexpr int kShadeRows = 32;                                 // brightness levels of a shade table
constexpr int kShadeEntries = kShadeRows * kPaletteColours;    // 16-bit entries of a shade table
constexpr int kShadeTableBytes = kShadeEntries * 2;            // 16,384: a ".P16" file
constexpr int kPaletteRgbBytes = kPaletteColours * 3;          // the RGB triples of "zorn4.pal"
constexpr int kPaletteFileBytes = kPaletteRgbBytes + kShadeRows * kPaletteColours;  // 8,960
constexpr int kFullShadeRow = 31;

extern uint8_t* gPalette;  // "zorn4.pal" as loaded (kPaletteFileBytes), or null
extern uint16_t* gPal16;   // the global shade table, or null before the screen is open
// Brightness added to every shade table as it is loaded or computed (0 leaves colours
// as stored).
extern int32_t gPal16Brightness;

// Entry n of row 31 of a shade table: palette colour n.
inline uint16_t Pal16_Colour(const uint16_t* table, int colour) {
    return table[kFullShadeRow * kPaletteColours + (colour & 255)];
}

// A new kPaletteFileBytes buffer holding the file, or null when it is missing or short.
uint8_t* Pal_LoadFile(const char* name);
// A new shade table from 768 bytes of RGB (null gives a grey ramp), brightened and packed
// in the layout of gPixelFormat.
uint16_t* Pal16_Calculate(const uint8_t* rgb);
// A new shade table from a ".P16" file (RGB565); a missing or short file is fatal.
uint16_t* Pal16_Load(const char* name);
void Pal16_Brighten(uint16_t* table, int brightness);
// Repacks an RGB565 table to the layout whose hex digits give the red, green and blue
// bit counts (0x565 changes nothing, 0x555 gives 5-5-5).
void Pal16_Repack(uint16_t* table, int layout);

// The screen set-up's palette: loads "zorn4.pal" once and (re)builds gPal16 from it.
bool Pal_IsLoaded();
void Pal_BuildGlobal();
void Pal_Free();
