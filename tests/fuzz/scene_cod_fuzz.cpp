// The event code "EVENTS.COD" of a scene.
#include "tests/fuzz/scene_piece.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) { return fuzz::RunSceneFile("EVENTS.COD", data, size); }
