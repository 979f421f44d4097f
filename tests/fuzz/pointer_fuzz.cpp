// A mouse pointer description "INTERFACE/MPOINTERS/*.PTR" with its frame pictures, made
// into surfaces.
#include "render/cursor.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Start({"INTERFACE/MPOINTERS/MP_POINT.PTR"});
    fuzz::OpenRecordingCard();
    fuzz::WriteInput("INTERFACE/MPOINTERS/MP_POINT.PTR", data, size);
    // Static storage lets both captureless lambdas share the pointer: the first sets it, the
    // second frees it.
    static MousePointer* pointer = nullptr;
    return fuzz::RunInput([] { pointer = CreateMousePointer("MP_POINT.PTR"); },
                          [] {
                              MousePointer_Free(pointer);
                              // Reset because the static outlives this input; a later run that
                              // ends before the assignment would otherwise free the old pointer
                              // again.
                              pointer = nullptr;
                          });
}
