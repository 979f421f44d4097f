// The tile object lists "TERRDATA.OBJ" of a terrain spoke.
#include "tests/fuzz/terrain_piece.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return fuzz::RunTerrainFile("TERRDATA.OBJ", data, size);
}
