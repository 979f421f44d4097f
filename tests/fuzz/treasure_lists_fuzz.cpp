// The treasure lists "Z4TRLIST.DAT": the file read, then every value of every list asked for
// and items rolled from each list.
#include <cstdlib>

#include "objects/treasure.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Start({"Z4TRLIST.DAT"});
    fuzz::WriteInput("Z4TRLIST.DAT", data, size);
    return fuzz::RunInput(
        [] {
            LoadTreasureLists();
            std::srand(1);  // the load seeds it from the clock
            for (int list = -1; list <= gNumTreasureLists + 1; ++list) {
                for (int index = -1; index <= 2 * kTreasureListRanges; ++index) GetTreasureListEntry(list, index);
                int32_t lists[3] = {list, 0, list + 1};
                RollTreasureList(lists, 40, 30);
            }
        },
        [] { FreeTreasureLists(); });
}
