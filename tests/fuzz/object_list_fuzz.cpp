// The object list ".BOL" of the demo building read into the segment's world objects.
#include <string>

#include "tests/fuzz/object_piece.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string name = std::string(kit::kDemoBuildingName) + ".BOL";
    fuzz::Start({name});
    fuzz::WriteInput(name.c_str(), data, size);
    return fuzz::RunInput([] { fuzz::LoadKeptObjectWorld(); }, [] { fuzz::FreeKeptObjectWorld(); });
}
