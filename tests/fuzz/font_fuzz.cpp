// A bitmap font ".FNT".
#include "tests/fuzz/font_piece.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return fuzz::RunBitmapFontFile("ZEMFNT01.FNT", 3, data, size);
}
