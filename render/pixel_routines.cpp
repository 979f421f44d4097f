// Glyph blitters and the 16-bit fill.
#include "render/pixel_routines.h"

#include "render/palette.h"

// Writes bitmap-font glyphs and runs of one value straight into 16-bit pixels. Both glyph
// functions share one template, which takes its mode, colours and shade table from gGlyphState.
// That state must be filled before the first glyph, because the shade pointer starts out null and
// is used unchecked.
GlyphState gGlyphState = {0, 255, 255, 0, nullptr};

namespace {

// Draws one glyph; `colourGlyph` takes ink colours from the glyph bytes themselves.
template <bool colourGlyph>
void DrawGlyph(uint16_t* destination, const uint8_t* glyph, int width, int height, int skip) {
    const GlyphState& s = gGlyphState;
    const uint16_t* row31 = s.shades + kFullShadeRow * kPaletteColours;
    const bool drawBackground = s.mode == 1 || s.mode >= 3;
    const bool drawShadow = s.mode >= 2;
    const uint16_t foreground = row31[s.foreground], background = row31[s.background], shadow = row31[s.shadow];
    auto* out = reinterpret_cast<uint8_t*>(destination);
    for (int y = 0; y < height; ++y) {
        auto* px = reinterpret_cast<uint16_t*>(out);
        for (int x = 0; x < width; ++x) {
            // Glyph bytes are read in one run of width * height, with no padding between rows.
            uint8_t b = *glyph++;
            if (b == 0) {
                if (drawBackground) px[x] = background;
            } else if (b == 255) {
                if (drawShadow) px[x] = shadow;
            } else {
                px[x] = colourGlyph ? row31[b] : foreground;
            }
        }
        // The skip is in bytes and leads from the end of one glyph row to the start of the next:
        // an 8-pixel glyph on a 2560-byte pitch needs 2560 - 16 = 2544.
        out += 2 * width + skip;
    }
}

}  // namespace

void ASM_DRAWCHAR1PLANE16(uint16_t* destination, const uint8_t* glyph, int width, int height, int skip, int) {
    DrawGlyph<false>(destination, glyph, width, height, skip);
}

void ASM_DRAWCHARCOLOR16(uint16_t* destination, const uint8_t* glyph, int width, int height, int skip, int) {
    DrawGlyph<true>(destination, glyph, width, height, skip);
}

void MEMSET16(uint16_t* destination, uint16_t value, int count) {
    for (int i = 0; i < count; ++i) destination[i] = value;
}
