// An effect texture through the effect texture cache: measured from its header at start-up,
// then loaded on request as the torch glow (32-bit) and as a shield (16-bit), trimmed and
// flushed.
#include "objects/efx_cache.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Start({"efxgfx/torchglow.al8", "efxgfx/eshieldred.al4"});
    fuzz::OpenRecordingCard();
    fuzz::WriteInput("efxgfx/torchglow.al8", data, size);
    fuzz::WriteInput("efxgfx/eshieldred.al4", data, size);
    return fuzz::RunInput(
        [] {
            InitSPELL_EFXLIST();
            EFXCACHE_GetItemData(kEfxFallbackTexture);
            EFXCACHE_GetItemData(103);
            EFXCACHE_Trim();
        },
        [] { EFXCACHE_Flush(); });
}
