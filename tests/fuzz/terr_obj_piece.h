// The terrain object targets: spoke 0's object list and slot file opened as a terrain spoke
// opens them (the working list "Z4SEG00.LST" when there is one, else "Spoke0/TERRDATA.LST";
// the slot file "Z4SEG00.NFO"), every block's listed objects made from their records or
// their stored blobs, every block unloaded (storing what changed) and loaded again from the
// slots just written, then the segment saved (the slot file compacted, the list written).
// Everything is freed and the files the run wrote removed afterwards.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "objects/world_items.h"
#include "platform/sys/files.h"
#include "shell/byte_io.h"
#include "shell/spoke.h"
#include "tests/fuzz/object_piece.h"
#include "tools/kit/terrain_writer.h"
#include "world/terr_objects.h"
#include "world/terrain_map.h"

namespace fuzz {

constexpr int kTerrObjBlocks = 256;
constexpr const char* kSegmentList = "Z4SEG00.LST";
constexpr const char* kSegmentSlots = "Z4SEG00.NFO";

// A record of the working list in the middle of block (8, 11), with a stored slot.
inline kit::TerrainListRecord SlotRecord(int kind, int rec, int slot) {
    constexpr float kBlock = static_cast<float>(kTerrObjBlockUnits);
    kit::TerrainListRecord r;
    r.kind = kind;
    r.rec = rec;
    r.id = 10 + slot;
    r.pos[0] = (8.5f + 0.1f * static_cast<float>(slot)) * kBlock;
    r.pos[2] = 11.5f * kBlock;
    r.slot = slot;
    return r;
}

// A slot file holding `blobs` in slots 0, 1, ... one after the other.
inline std::vector<uint8_t> SlotFileBytes(const std::vector<std::vector<uint8_t>>& blobs) {
    const size_t n = std::min(blobs.size(), static_cast<size_t>(TOBJLIST_MAXRECS));
    std::vector<int32_t> offset(TOBJLIST_MAXRECS, 0), bytes(TOBJLIST_MAXRECS, 0);
    std::vector<uint8_t> used(TOBJLIST_MAXRECS, 0);
    int64_t end = kTerrFileInfoHeadBytes;
    for (size_t i = 0; i < n; ++i) {
        offset[i] = static_cast<int32_t>(end);
        bytes[i] = static_cast<int32_t>(blobs[i].size());
        used[i] = 1;
        end += static_cast<int64_t>(blobs[i].size());
    }
    ByteWriter w;
    w.i32(static_cast<int32_t>(end));
    for (int32_t v : offset) w.i32(v);
    for (int32_t v : bytes) w.i32(v);
    w.bytes(used.data(), used.size());
    for (size_t i = 0; i < n; ++i) w.bytes(blobs[i].data(), blobs[i].size());
    return w.data();
}

inline void RunTerrObjects() {
    gSpokeNumber = 0;
    StartObjects();
    OLISTCLEAR();
    ResetTerrObjects();
    // No terrain window: the segment save stores no window blocks.
    for (auto& column : gTerrWindow) std::fill(std::begin(column), std::end(column), -1);
    TerrQuad_OpenTerrObjFiles();
    for (int block = 0; block < kTerrObjBlocks; ++block) LoadTerrListObjectsBlock(block);
    // Unloading changes the props: each stored prop is marked first.
    for (int i = 0; i < MAX_WORLDOBJECTS; ++i)
        if (gTerrObj[i]) gTerrObj[i]->flags |= GOBJF_MARKED;
    for (int block = 0; block < kTerrObjBlocks; ++block) TerrQuad_WriteTerrObjFileInfo(block);
    for (int block = 0; block < kTerrObjBlocks; ++block) LoadTerrListObjectsBlock(block);
    TerrQuad_SaveSegmentObjects(1);
}

inline void FreeTerrObjectsRun() {
    TerrQuad_DestroyListObjects();
    TerrQuad_CloseTerrObjFiles();
    ClearWorldItemList();
    FreeObjectWorld([] {});
    plat::DeleteFile(kSegmentList);
    plat::DeleteFile(kSegmentSlots);
    plat::DeleteFile("TOBJINFO.$$$");
}

}  // namespace fuzz
