// The quad-tree node file "TERRDATA.QAD" of a terrain spoke.
#include "tests/fuzz/terrain_piece.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return fuzz::RunTerrainFile("TERRDATA.QAD", data, size);
}
