// An animated texture (".A44" and its 32-bit form), loaded into textures on the card.
#include "render/image_load.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Start({});
    fuzz::OpenRecordingCard();
    fuzz::WriteInput("ANIM.A44", data, size);
    fuzz::RunInput([] { AnimTex_Free(AnimTex_Load_Alpha4444("ANIM.A44", 1.0f)); }, [] {});
    return fuzz::RunInput([] { AnimTex_Free(AnimTex_Load_Alpha8888("ANIM.A44", 0.5f)); }, [] {});
}
