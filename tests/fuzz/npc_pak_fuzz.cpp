// The NPC archive "NPCDATA.PAK": its directory, the lexicon and the NPC scripts.
#include "tests/fuzz/npc_piece.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return fuzz::RunNpcFile("NPCDATA.PAK", data, size);
}
