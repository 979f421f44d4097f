// One blob of the terrain object slot file, of every kind the block loader unpacks: the
// input is
//   u8 kind (1 + the value modulo 3: a prop, an item or a creature record),
//   then the blob as stored in the slot.
// The working list holds one record of that kind whose state is in slot 0, and the slot file
// holds the blob there; the record's own number makes the object afresh when the blob cannot
// be read.
#include "tests/fuzz/terr_obj_piece.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Start({fuzz::kSegmentList, fuzz::kSegmentSlots});
    // A blob past the buffer is the slot file's own fatal case (the slot file target).
    if (size < 1 || size - 1 > static_cast<size_t>(kTerrObjBlobBuffer)) return 0;
    static constexpr int kFreshRecord[3] = {4, 26, 1};  // a prop, an item and a monster of the demo
    const int kind = 1 + data[0] % 3;
    const std::vector<uint8_t> list = kit::TerrainListFileBytes({fuzz::SlotRecord(kind, kFreshRecord[kind - 1], 0)});
    const std::vector<uint8_t> slots = fuzz::SlotFileBytes({std::vector<uint8_t>(data + 1, data + size)});
    fuzz::WriteInput(fuzz::kSegmentList, list.data(), list.size());
    fuzz::WriteInput(fuzz::kSegmentSlots, slots.data(), slots.size());
    return fuzz::RunInput([] { fuzz::RunTerrObjects(); }, [] { fuzz::FreeTerrObjectsRun(); });
}
