// The leaf-to-navigation table ".l2n" of a BSP piece, loaded into the demo building.
#include "tests/fuzz/bsp_piece.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return fuzz::RunBspSide(fuzz::kNavLeafs, data, size);
}
