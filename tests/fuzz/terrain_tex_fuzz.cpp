// The quad textures "TERRDATA.TEX" of a terrain spoke, opened over the demo terrain.
#include "tests/fuzz/terrain_piece.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) { return fuzz::RunTerrainTextures(data, size); }
