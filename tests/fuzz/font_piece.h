// The bitmap font targets: the start-up's bitmap fonts loaded with one file replaced by
// the input, and a text measured and drawn in the font that file belongs to.
#pragma once

#include "render/bitmap_font.h"
#include "tests/fuzz/fuzz_support.h"

namespace fuzz {

inline int RunBitmapFontFile(const char* file, int font, const uint8_t* data, size_t size) {
    Start({file});
    WriteInput(file, data, size);
    return RunInput(
        [font] {
            LoadBitmapFonts();
            const char* text = "The quick brown fox: 0123456789 !?";
            Font_TextWidth(font, text);
            Font_WordBreak(font, text, 40);
            Font_DrawText(font, text, 2, 2, 15);
        },
        [] { FreeBitmapFonts(); });
}

}  // namespace fuzz
