// The specials "Z4SPEC00.DAT" of a scene.
#include "tests/fuzz/scene_piece.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) { return fuzz::RunSceneFile("Z4SPEC00.DAT", data, size); }
