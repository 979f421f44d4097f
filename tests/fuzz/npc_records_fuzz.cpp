// The NPC records "Z4NPC.DAT".
#include "tests/fuzz/npc_piece.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) { return fuzz::RunNpcFile("Z4NPC.DAT", data, size); }
