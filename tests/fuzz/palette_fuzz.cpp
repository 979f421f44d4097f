// The palette "zorn4.pal", and the same bytes as a shade table.
#include "render/palette.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Start({"zorn4.pal"});
    fuzz::WriteInput("zorn4.pal", data, size);
    return fuzz::RunInput(
        [] {
            Pal_BuildGlobal();
            if (uint16_t* table = Pal16_Load("zorn4.pal")) std::free(table);
        },
        [] { Pal_Free(); });
}
