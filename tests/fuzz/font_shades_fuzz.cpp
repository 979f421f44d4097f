// The shade table ".P16" of a bitmap font.
#include "tests/fuzz/font_piece.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return fuzz::RunBitmapFontFile("ZEMFNT01.P16", 3, data, size);
}
