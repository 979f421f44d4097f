// The settings file "config.dat", read at start-up and for the gamma setting.
#include "shell/config.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Start({"config.dat"});
    fuzz::WriteInput("config.dat", data, size);
    return fuzz::RunInput(
        [] {
            ConfigGamma_Load();
            LoadCONFIG();
        },
        [] { Options_ResetDefaults(); });
}
