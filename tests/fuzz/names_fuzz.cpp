// The name files "INAME.DAT", "MNAME.DAT" and "PNAME.DAT" (one input serves all three).
#include "render/string_files.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Start({"INAME.DAT", "MNAME.DAT", "PNAME.DAT"});
    for (const char* name : {"INAME.DAT", "MNAME.DAT", "PNAME.DAT"}) fuzz::WriteInput(name, data, size);
    return fuzz::RunInput(
        [] {
            IName_Load();
            MName_Load();
            PName_Load();
        },
        [] {
            MName_Free();
            PName_Free();
        });
}
