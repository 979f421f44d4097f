// The system strings "Z4STRING.DAT": the loader fills every group's table, then each id is
// looked up as the game does.
#include "render/string_files.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Start({"Z4STRING.DAT"});
    fuzz::WriteInput("Z4STRING.DAT", data, size);
    return fuzz::RunInput(
        [] {
            LoadSTRINGS();
            for (int32_t id = 0; id < 10000; id += 7) SysString_Text(id);
        },
        [] { SysString_Free(); });
}
