// The declarations of an effect text "Shaders/*.fx" as the engine reads them.
#include <string>

#include "engine/dx_shader.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Start({});
    const std::string text(reinterpret_cast<const char*>(data), size);
    return fuzz::RunInput(
        [&] {
            ShaderEffectDesc desc;
            std::string error;
            ShaderEffect_Describe(text, &desc, &error);
        },
        [] {});
}
