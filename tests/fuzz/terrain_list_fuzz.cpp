// The starting terrain object list "TERRDATA.LST" of spoke 0.
#include "tests/fuzz/terr_obj_piece.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Start({"Spoke0/TERRDATA.LST"});
    fuzz::WriteInput("Spoke0/TERRDATA.LST", data, size);
    return fuzz::RunInput([] { fuzz::RunTerrObjects(); }, [] { fuzz::FreeTerrObjectsRun(); });
}
