// The prop records "Z4PROP.DAT": every record the file names loaded, then the demo
// building's object list built over them, so the fields of each record reach the prop
// builder.
#include "tests/fuzz/object_piece.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Start({"Z4PROP.DAT"});
    fuzz::WriteInput("Z4PROP.DAT", data, size);
    return fuzz::RunInput(
        [size] {
            const int records = static_cast<int>(size / 64);
            for (int n = -1; n <= records + 1 && n <= MAX_PROPS; ++n) PropRec_Get(n);
            FreePropRecords();
            fuzz::LoadKeptObjectWorld();
        },
        [] { fuzz::FreeKeptObjectWorld(); });
}
