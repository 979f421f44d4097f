// Tight pixel loops of the software canvas: bitmap-font glyphs into 16-bit pixels and
// runs of one 16-bit value. No clipping and no argument checks: callers clip, and
// widths, heights and counts are at least 1.
#pragma once

#include <cstdint>

// Glyph state, set by the bitmap-font text before each string.
struct GlyphState {
    uint8_t mode;        // 0 ink only, 1 + background, 2 + shadow, 3 and above all three
    uint8_t foreground;  // palette colour indexes
    uint8_t background;
    uint8_t shadow;
    const uint16_t* shades;  // the font's shade table (row 31 is used)
};
extern GlyphState gGlyphState;

// One-plane glyph: byte 0 background, 255 shadow, anything else foreground. After each
// row the destination advances by 2 x width + skip bytes; `spacing` is not used.
void ASM_DRAWCHAR1PLANE16(uint16_t* destination, const uint8_t* glyph, int width, int height, int skip, int spacing);
// Colour glyph: a foreground byte is itself the palette colour; 0 and 255 as above.
void ASM_DRAWCHARCOLOR16(uint16_t* destination, const uint8_t* glyph, int width, int height, int skip, int spacing);
// Writes `count` copies of `value`.
void MEMSET16(uint16_t* destination, uint16_t value, int count);
