// The key bindings "default.kbd", run through the console as at start-up.
#include "shell/bindings.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Start({"default.kbd"});
    fuzz::WriteInput("default.kbd", data, size);
    return fuzz::RunInput(
        [] {
            InitBindings();
            ConLex_Process("exec default.kbd");
        },
        [] { Bindings_Clear(); });
}
