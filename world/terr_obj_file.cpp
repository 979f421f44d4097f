// The terrain object slot file: its head, the slot allocator, reading slots back and
// compaction. Every write is checked; a failed write is reported and never taken as stored.
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/sys/files.h"
#include "shell/byte_io.h"
#include "shell/debug_log.h"
#include "shell/entry.h"
#include "shell/spoke.h"
#include "shell/status_message.h"
#include "world/terr_objects.h"
#include "world/world_memory.h"

// Keeps blobs of object state in a file made of a fixed head and the blobs its slots point to by
// offset and size. Storing or freeing a slot changes only the head in gTerrObjList; the file's
// copy follows when TerrQuad_WriteFileInfoHead runs. TerrQuad_InitFileInfo has to come first,
// since it sets up both that head and the shared blob buffer. A blob that does not fit its slot's
// place is appended, so the file grows until TerrQuad_CompactFileInfo copies the live slots into a
// new one.
int32_t gTerrObjWriteFailures = 0;

namespace {
constexpr const char* kCompactName = "TOBJINFO.$$$";

[[noreturn]] void FatalPath(const char* format, const char* path) {
    char text[256];
    std::snprintf(text, sizeof text, format, path);
    FatalError(text);
}

void ReportWriteFailure(const char* what) {
    char text[160];
    std::snprintf(text, sizeof text, "%s:: WRITE ERROR - DATA NOT STORED!", what);
    ShowStatusMessage(text);
    ++gTerrObjWriteFailures;
}

// The field order must match DecodeHead. The result is 4 + 1536 * 4 + 1536 * 4 + 1536 = 13828
// bytes, which is kTerrFileInfoHeadBytes.
std::vector<uint8_t> EncodeHead(const TerrFileInfoHead& h) {
    ByteWriter w;
    w.i32(h.endOffset);
    for (int32_t v : h.slotOffset) w.i32(v);
    for (int32_t v : h.slotSize) w.i32(v);
    w.bytes(h.slotUsed, sizeof h.slotUsed);
    return w.data();
}

void DecodeHead(const uint8_t* bytes, TerrFileInfoHead* h) {
    ByteReader r(bytes, kTerrFileInfoHeadBytes);
    h->endOffset = r.i32();
    for (int32_t& v : h->slotOffset) v = r.i32();
    for (int32_t& v : h->slotSize) v = r.i32();
    r.bytes(h->slotUsed, sizeof h->slotUsed);
}

// Writes `size` bytes at `offset` and flushes them, so that a full disk shows here.
bool WriteAt(FILE* file, int64_t offset, const void* data, size_t size) {
    if (!file || std::fseek(file, static_cast<long>(offset), SEEK_SET) != 0) return false;
    if (std::fwrite(data, 1, size, file) != size) return false;
    return std::fflush(file) == 0;
}

bool WriteHead(FILE* file, const TerrFileInfoHead& h) {
    const std::vector<uint8_t> bytes = EncodeHead(h);
    return WriteAt(file, 0, bytes.data(), bytes.size());
}

// Leaves the file position at the end, so a caller has to seek again before it reads. The -1 on
// failure is smaller than any slot's end, which makes the range test in
// TerrQuad_ReadTerrObjFileInfo reject the slot.
int64_t FileLength(FILE* file) {
    if (std::fseek(file, 0, SEEK_END) != 0) return -1;
    return std::ftell(file);
}

TerrFileInfoHead* NewHead() {
    auto* h = static_cast<TerrFileInfoHead*>(Z4Calloc(1, sizeof(TerrFileInfoHead)));
    // The first blob goes right behind the head. The zeroed slot offsets mean that a slot has no
    // place in the file yet.
    h->endOffset = kTerrFileInfoHeadBytes;
    return h;
}
}  // namespace

void TerrQuad_CreateTerrFileInfoHead(const char* path) {
    TerrFileInfoHead* h = NewHead();
    FILE* file = plat::OpenFile(path, "wb");
    if (!file) FatalPath("TerrQuad_CreateTerrFileInfoHead:: Create Error On %s", path);
    const bool ok = WriteHead(file, *h);
    // fclose stands first in the test so that the file is closed even when the head write failed,
    // and an error that shows only on closing still counts.
    if (std::fclose(file) != 0 || !ok) FatalPath("TerrQuad_CreateTerrFileInfoHead:: Create Error On %s", path);
    FreeBlock(h);
}

FILE* TerrQuad_OpenTerrFileInfoHead(const char* path) {
    FILE* file = plat::OpenFile(path, "rb+");
    if (!file) FatalPath("TerrQuad_OpenTerrFileInfoHead:: Open Error On %s", path);
    uint8_t bytes[kTerrFileInfoHeadBytes];
    if (std::fread(bytes, 1, sizeof bytes, file) != sizeof bytes) {
        std::fclose(file);
        FatalPath("TerrQuad_OpenTerrFileInfoHead:: Open Error On %s", path);
    }
    if (!gTerrObjList.head) gTerrObjList.head = static_cast<TerrFileInfoHead*>(Z4Calloc(1, sizeof(TerrFileInfoHead)));
    DecodeHead(bytes, gTerrObjList.head);
    // Appending at a smaller offset, such as 0, would overwrite the head.
    if (gTerrObjList.head->endOffset < kTerrFileInfoHeadBytes) gTerrObjList.head->endOffset = kTerrFileInfoHeadBytes;
    return file;
}

FILE* TerrQuad_InitFileInfo(const char* path) {
    FreeBlockAndClear(gTerrObjList.head);
    gTerrObjList.head = static_cast<TerrFileInfoHead*>(Z4Calloc(1, sizeof(TerrFileInfoHead)));
    FILE* file = TerrQuad_OpenTerrFileInfoHead(path);
    FreeBlockAndClear(gTerrObjList.buffer);
    gTerrObjList.buffer = static_cast<uint8_t*>(Z4Malloc(kTerrObjBlobBuffer));
    return file;
}

bool TerrQuad_WriteFileInfoHead(FILE* file) {
    if (!gTerrObjList.head) return false;
    if (WriteHead(file, *gTerrObjList.head)) return true;
    ReportWriteFailure("TerrQuad_WriteFileInfoHead");
    return false;
}

// Closes without writing the head, so slot changes have to go through TerrQuad_WriteFileInfoHead
// before this call. The caller's own file pointer is left dangling and must be cleared there.
void TerrQuad_FreeFileInfo(FILE* file) {
    if (file) std::fclose(file);
    FreeBlockAndClear(gTerrObjList.buffer);
    FreeBlockAndClear(gTerrObjList.head);
}

int TerrQuad_ReadTerrObjFileInfo(FILE* file, int slot, uint8_t* buffer) {
    const TerrFileInfoHead* h = gTerrObjList.head;
    auto invalid = [slot] {
        char text[96];
        std::snprintf(text, sizeof text, "TerrQuad_ReadTerrObjFileInfo:: INVALID SLOT#%d", slot);
        ShowStatusMessage(text);
        return 0;
    };
    if (!h || !file || slot < 0 || slot >= TOBJLIST_MAXRECS || !(h->slotUsed[slot] & 1)) return invalid();
    const int32_t size = h->slotSize[slot];
    // The blob buffer holds 32768 bytes, so a larger size would run past its end.
    if (size > kTerrObjBlobBuffer) {
        char text[128];
        std::snprintf(text, sizeof text, "VX5150:: FATAL -> TerrQuad_ReadTerrObjFileInfo SIZE:%d > BUFFERSIZE:%d", size,
                      kTerrObjBlobBuffer);
        FatalError(text);
    }
    // A slot whose bytes lie outside the file is as good as empty.
    const int64_t offset = h->slotOffset[slot];
    // The sum is done in 64 bits and cannot overflow. A 63-byte blob at offset 13828 needs a file
    // of at least 13891 bytes.
    if (size <= 0 || offset < kTerrFileInfoHeadBytes || offset + size > FileLength(file)) return invalid();
    if (std::fseek(file, static_cast<long>(offset), SEEK_SET) != 0 ||
        std::fread(buffer, 1, static_cast<size_t>(size), file) != static_cast<size_t>(size))
        return invalid();
    return size;
}

// Takes the lowest free slot, which need not be oldSlot: with slot 2 free and oldSlot 5, the blob
// goes to slot 2 and slot 5 becomes free. The caller must therefore keep the returned number.
int TerrQuad_WriteTerrObjSlot(FILE* file, const uint8_t* data, int size, int oldSlot) {
    TerrFileInfoHead* h = gTerrObjList.head;
    if (!h) return -1;
    const bool hadOld = oldSlot >= 0 && oldSlot < TOBJLIST_MAXRECS && (h->slotUsed[oldSlot] & 1);
    // Releasing the old slot before the search lets it be chosen again, so the search can come up
    // empty only when oldSlot is not a valid slot number.
    if (oldSlot >= 0 && oldSlot < TOBJLIST_MAXRECS) h->slotUsed[oldSlot] &= ~1u;
    int slot = -1;
    for (int i = 0; i < TOBJLIST_MAXRECS && slot < 0; ++i)
        if (!(h->slotUsed[i] & 1)) slot = i;
    if (slot < 0) {
        ShowStatusMessage("NO AVAILABLE SLOTS IN TERROBJFILEINFOHEAD - DATA NOT WRITTEN!");
        return -1;
    }
    // A free slot keeps its offset and size, so its old place is used again when the new blob
    // fits. A 63-byte blob fits a 231-byte place; a 231-byte blob in a 63-byte place is appended
    // instead.
    const bool inPlace = h->slotOffset[slot] != 0 && size <= h->slotSize[slot];
    const int64_t at = inPlace ? h->slotOffset[slot] : h->endOffset;
    if (!WriteAt(file, at, data, static_cast<size_t>(size))) {
        // Nothing is taken as stored: the old slot keeps the last state that reached the file.
        ReportWriteFailure("TerrQuad_WriteTerrObjSlot");
        // The old blob is intact unless this write went over its own bytes. In that one case it
        // may be half replaced, so the slot stays free and -1 is returned.
        if (hadOld && !(inPlace && slot == oldSlot)) {
            h->slotUsed[oldSlot] |= 1;
            return oldSlot;
        }
        return -1;
    }
    // The end moves only after a good write, so a failed append leaves the next one to start at
    // the same offset.
    if (!inPlace) {
        h->slotOffset[slot] = h->endOffset;
        h->endOffset += size;
    }
    h->slotSize[slot] = size;
    h->slotUsed[slot] |= 1;
    return slot;
}

void TerrQuad_FreeTerrObjSlot(int slot) {
    if (gTerrObjList.head && slot >= 0 && slot < TOBJLIST_MAXRECS) gTerrObjList.head->slotUsed[slot] &= ~1u;
}

// Closes the file it is given on success, so the caller must go on with the returned pointer. Slot
// numbers do not change, which keeps the slot fields of the list records valid.
FILE* TerrQuad_CompactFileInfo(FILE* file, const char* path) {
    FILE* out = plat::OpenFile(kCompactName, "wb+");
    if (!out) FatalPath("TerrQuad_CompactFileInfo:: Create Error On %s", kCompactName);
    TerrFileInfoHead* fresh = NewHead();
    bool ok = WriteHead(out, *fresh);
    const TerrFileInfoHead* h = gTerrObjList.head;
    for (int i = 0; i < TOBJLIST_MAXRECS && ok; ++i) {
        int size = 0;
        if (h->slotUsed[i] & 1) size = TerrQuad_ReadTerrObjFileInfo(file, i, gTerrObjList.buffer);
        // A free slot gets the current end and size 0, so a later blob for it is appended. With 63
        // bytes in slot 0, slot 1 free and 231 bytes in slot 2, the offsets are 13828, 13891 and
        // 13891, and the end is 14122.
        fresh->slotOffset[i] = fresh->endOffset;
        fresh->slotSize[i] = size;
        fresh->slotUsed[i] = size > 0 ? 1 : 0;
        if (size > 0) {
            ok = WriteAt(out, fresh->endOffset, gTerrObjList.buffer, static_cast<size_t>(size));
            fresh->endOffset += size;
        }
    }
    // The head written at the start only reserved the space; the offsets are known now.
    ok = ok && WriteHead(out, *fresh);
    ok = (std::fclose(out) == 0) && ok;
    FreeBlock(fresh);
    if (!ok) {
        // The old file stays as it is, and stays open.
        ReportWriteFailure("TerrQuad_CompactFileInfo");
        plat::DeleteFile(kCompactName);
        return file;
    }
    std::fclose(file);
    // Renamed over the old file: a failure leaves the old one in place.
    if (!plat::RenameFile(kCompactName, path)) ReportWriteFailure("TerrQuad_CompactFileInfo");
    // Reading the head back replaces the one in memory, whose offsets belong to the layout before
    // compaction.
    return TerrQuad_OpenTerrFileInfoHead(path);
}

void TerrQuad_CloseFileInfo() {
    if (gTerrObjInfoFile) std::fclose(gTerrObjInfoFile);
    gTerrObjInfoFile = nullptr;
}

// Refills the existing head from the file, so pending slot changes must be written first. The
// global pointer is overwritten, so an open file has to be closed with TerrQuad_CloseFileInfo
// beforehand.
void TerrQuad_OpenSegmentFileInfo() {
    char nfo[32];
    Seg_NfoFileName(gSpokeNumber, nfo);
    gTerrObjInfoFile = TerrQuad_OpenTerrFileInfoHead(nfo);
}
