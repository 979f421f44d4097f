// The monster records "Z4MONS.DAT": every record the file holds read as the game reads one.
#include "creatures/monster_records.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Start({"Z4MONS.DAT"});
    fuzz::WriteInput("Z4MONS.DAT", data, size);
    return fuzz::RunInput(
        [size] {
            const int records = static_cast<int>(size / kMonRecSize);
            for (int n = 0; n <= records && n < kMonRecCacheSize - 1; ++n) LoadMonRec(n);
        },
        [] { MonRec_FreeAll(); });
}
