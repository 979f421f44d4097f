// BMP pictures through every loader the game has for them.
#include "render/image_load.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The list is empty because PICTURE.BMP lies at the top of the scratch folder, where files are
    // copies, so writing it cannot reach the demo tree.
    fuzz::Start({});
    fuzz::WriteInput("PICTURE.BMP", data, size);
    fuzz::RunInput([] { Bitmap_Free(Bitmap_Load("PICTURE.BMP")); }, [] {});
    fuzz::RunInput([] { Bitmap_Free(Bmp16_Load("PICTURE.BMP")); }, [] {});
    fuzz::RunInput([] { Bitmap_Free(Bmp16_MaskLoad("PICTURE.BMP", 0xFF00FF)); }, [] {});
    fuzz::RunInput([] { Bitmap_Free(Bmp8888_Load("PICTURE.BMP")); }, [] {});
    fuzz::RunInput([] { Bitmap_Free(Bmp8888_MaskLoad("PICTURE.BMP", 0)); }, [] {});
    fuzz::RunInput([] { Bitmap_Free(Bmp8888_AlphaLoad("PICTURE.BMP")); }, [] {});
    // Static, so both lambdas can use it without a capture and DibFile_Free gets it even after
    // DibFile_Read ended in a fatal error.
    static DibFile dib;
    return fuzz::RunInput([] { DibFile_Read(&dib, "PICTURE.BMP"); }, [] { DibFile_Free(&dib); });
}
