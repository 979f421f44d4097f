// The monster sound records "Z4MONSND.DAT", read for every record of the demo "Z4MONS.DAT".
#include "creatures/monster_records.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Start({"Z4MONSND.DAT"});
    fuzz::WriteInput("Z4MONSND.DAT", data, size);
    static const int records = static_cast<int>(fuzz::DemoFile("Z4MONS.DAT").size() / kMonRecSize);
    return fuzz::RunInput(
        [] {
            for (int n = 0; n < records && n < kMonRecCacheSize - 1; ++n) LoadMonRec(n);
        },
        [] { MonRec_FreeAll(); });
}
