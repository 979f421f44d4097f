// The 256-colour palette "zorn4.pal" and the 16-bit shade table built from it.
#pragma once

#include <cstdint>

constexpr int kPaletteColours = 256;

extern uint8_t gPalette[kPaletteColours * 3];  // red, green, blue per colour
extern uint16_t gPal16[kPaletteColours];       // each colour in the canvas's 16-bit layout

bool Pal_IsLoaded();
// Loads a palette file of 256 RGB triples. False when it cannot be read.
bool Pal_LoadFile(const char* name);
void Pal_Free();
// Builds gPal16 from gPalette in the layout of gPixelFormat.
void Pal16_Calculate();
