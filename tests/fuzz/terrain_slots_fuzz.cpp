// The terrain object slot file "Z4SEG00.NFO" of spoke 0, under a working list whose props,
// item and creature have their state stored in slots 0 to 3.
#include "tests/fuzz/terr_obj_piece.h"

namespace {
std::vector<uint8_t> WorkingList() {
    using fuzz::SlotRecord;
    return kit::TerrainListFileBytes({SlotRecord(TOBJ_PROP, 4, 0), SlotRecord(TOBJ_PROP, 2, 1),
                                      SlotRecord(TOBJ_ITEM, 26, 2), SlotRecord(TOBJ_CREATURE, 1, 3)});
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Start({fuzz::kSegmentList, fuzz::kSegmentSlots});
    static const std::vector<uint8_t> list = WorkingList();
    fuzz::WriteInput(fuzz::kSegmentList, list.data(), list.size());
    fuzz::WriteInput(fuzz::kSegmentSlots, data, size);
    return fuzz::RunInput([] { fuzz::RunTerrObjects(); }, [] { fuzz::FreeTerrObjectsRun(); });
}
