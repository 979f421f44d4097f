// The terrain object list: its records, lookups and removals, its file, and the list of big
// terrain objects.
#include <cstdio>
#include <cstring>

#include "creatures/creature_lifecycle.h"
#include "creatures/monster_data.h"
#include "creatures/monster_records.h"
#include "net/net_state.h"
#include "objects/gobj.h"
#include "objects/script_object_services.h"
#include "platform/sys/files.h"
#include "shell/byte_io.h"
#include "shell/debug_log.h"
#include "shell/entry.h"
#include "shell/spoke.h"
#include "shell/status_message.h"
#include "world/terr_objects.h"
#include "world/world_memory.h"

// Holds the list of terrain objects in one array of records, along with the table of big objects
// and the counters of block loading. TerrQuad_OpenTerrObjFiles loads the list and opens the slot
// file; after that records are added, found and removed in memory until TerrQuad_WriteTerrObjList
// stores them. A removed record only loses its in-use flag and is filled again later, so scans run
// to the count and skip unused records. A record ties a live object, through its index, to its
// stored state, through its slot. On a network joiner, adding, removing and destroying do nothing.
TerrObjList gTerrObjList;
FILE* gTerrObjInfoFile = nullptr;
// Entries below gNumBigTerrObj can be null, because removal leaves a hole; loops over the table
// must allow for that.
GOBJ* gBigTerrObj[MAX_TERR_BIGOBJECTS];
int32_t gNumBigTerrObj = 0;
int32_t gTerrBlockNewObjects[kTerrBlockListMax];
int32_t gTerrBlockNewObjectCount = 0;
int32_t gTerrBlockNewMonsters[kTerrBlockListMax];
int32_t gTerrBlockNewMonsterCount = 0;
TerrReleaseEntry gTerrReleaseList[kTerrBlockListMax];
int32_t gTerrReleaseCount = 0;

namespace {
constexpr uint32_t kMonRecStays = 0x400000;  // monster record flag: a spawned creature stays listed

// False in a game without a network session, so a single player keeps the list just as a host
// does.
bool Joiner() { return gNetState.running && !gNetState.isHost; }

[[noreturn]] void FatalPath(const char* format, const char* path) {
    char text[256];
    std::snprintf(text, sizeof text, format, path);
    FatalError(text);
}

// An id of 0 or less means the object has no tag, so entry 0 is left alone.
void ClearTag(int id) {
    if (id > 0 && id < MAX_WORLDTAGS) gOBJTag[id] = 0;
}

// Reads the fields in the order TerrQuad_EncodeListRecord writes them, 52 bytes in all; a change
// to one needs the same change in the other.
void DecodeRecord(ByteReader& rd, TerrObjListRecord* r) {
    r->kind = rd.i32();
    r->index = rd.i32();
    r->id = rd.i32();
    r->rec = rd.i32();
    r->variant = rd.i16();
    r->flags = rd.u16();
    r->createFlags = rd.i32();
    // Element by element: a reference into the packed record could be misaligned.
    for (int i = 0; i < 3; ++i) r->pos[i] = rd.f32();
    for (int i = 0; i < 3; ++i) r->angles[i] = rd.f32();
    r->slot = rd.i32();
}
}  // namespace

bool TerrQuad_ListActive() {
    return gSpokeNumber >= 0 && gSpokeNumber < kTerrainSpokes && !Joiner() && gTerrObjList.recs != nullptr;
}

int TerrQuad_BlockOfPoint(const float* pos) {
    // Anything else (past the last block, not a number) lies outside before it is converted.
    constexpr float kSide = 16.0f * kTerrObjBlockUnits;
    // The test is written as a negation because comparisons with a NaN are false, which sends it
    // to -1 as well. The side is 16 * 131072 = 2097152 units.
    if (!(pos[0] >= 0.0f && pos[2] >= 0.0f && pos[0] < kSide && pos[2] < kSide)) return -1;
    const int bx = static_cast<int>(pos[0]) / kTerrObjBlockUnits;
    const int bz = static_cast<int>(pos[2]) / kTerrObjBlockUnits;
    // Blocks are numbered row by row along z. For x = 300000 and z = 140000, bx is 2 and bz is 1,
    // which gives block 18.
    return bz * 16 + bx;
}

void TerrQuad_AddRelease(int32_t index, int32_t kind) {
    if (gTerrReleaseCount >= kTerrBlockListMax) return;
    gTerrReleaseList[gTerrReleaseCount++] = {index, kind};
}

// Fills the first hole before it extends the table. It does not look for duplicates, so an object
// added twice takes two entries; RemoveBigTerrObject clears both.
void AddBigTerrObject(int index) {
    if (index < 0 || index >= MAX_WORLDOBJECTS) return;
    for (int i = 0; i < gNumBigTerrObj; ++i)
        if (!gBigTerrObj[i]) {
            gBigTerrObj[i] = gTerrObj[index];
            return;
        }
    if (gNumBigTerrObj < MAX_TERR_BIGOBJECTS) {
        gBigTerrObj[gNumBigTerrObj++] = gTerrObj[index];
        return;
    }
    ShowStatusMessage("WARNING: MAX_TERR_BIGOBJECTS EXCEEDED!");
}

// Finds the entry by the object's pointer, so it must run while gTerrObj still holds the object.
void RemoveBigTerrObject(int index) {
    if (index < 0 || index >= MAX_WORLDOBJECTS || !gTerrObj[index]) return;
    for (int i = 0; i < gNumBigTerrObj; ++i)
        if (gBigTerrObj[i] == gTerrObj[index]) gBigTerrObj[i] = nullptr;
}

int TerrQuad_FindFreeListRecord() {
    for (int i = 0; i < gTerrObjList.count; ++i)
        if (!(gTerrObjList.recs[i].flags & TOBJF_INUSE)) return i;
    return -1;
}

// The returned pointer goes stale when the array is replaced, as TerrQuad_PackTerrObjList and
// TerrQuad_LoadTerrObjList do.
TerrObjListRecord* TerrQuad_AddListObject(int kind, int index, int id, int rec, int variant, int flags, int createFlags,
                                          const float* pos, const float* angles) {
    if (Joiner() || !gTerrObjList.recs) return nullptr;
    int n = TerrQuad_FindFreeListRecord();
    if (n == -1) {
        n = gTerrObjList.count++;
        // The count has to stay below 1536, so at most 1535 records exist.
        // TerrQuad_LoadTerrObjList applies the same bound.
        if (gTerrObjList.count >= TOBJLIST_MAXRECS) FatalError("TerrQuad_AddListObject:: TOBJLIST_MAXRECS EXCEEDED!");
    }
    TerrObjListRecord& r = gTerrObjList.recs[n];
    r.kind = kind;
    r.index = index;
    r.id = id;
    r.rec = rec;
    r.variant = static_cast<int16_t>(variant);
    r.flags = static_cast<uint16_t>(flags | TOBJF_INUSE);
    r.createFlags = createFlags;
    for (int k = 0; k < 3; ++k) {
        r.pos[k] = pos[k];
        r.angles[k] = angles[k];
    }
    // A reused record must not inherit the slot of the object that held it before.
    r.slot = -1;
    // The creature row is the low 16 bits of the index. An index of -1 means no creature exists
    // yet and would turn into row 65535.
    if (kind == TOBJ_CREATURE && index != -1) {
        const int row = index & 0xFFFF;
        if (Monster_RowInTable(row) && Monster[row].inUse && Monster[row].rec &&
            (Monster[row].rec->data.recordFlags & kMonRecStays))
            r.flags |= TOBJF_STAYS;
    }
    return &r;
}

void TerrQuad_AddItemObject(int index) {
    if (Joiner() || gSpokeNumber >= kTerrainSpokes || gSpokeNumber < 0) return;
    if (index < 0 || index >= MAX_WORLDOBJECTS || !gTerrObj[index]) return;
    const GOBJ* o = gTerrObj[index];
    // Items are listed with id 0, so they share one id and have to be looked up by index.
    TerrQuad_AddListObject(TOBJ_ITEM, index, 0, gTerrObjRecNo[index], 0, 0, 0, o->base, o->angles);
}

int TerrQuad_FindListObject(int kind, int id) {
    for (int i = 0; i < gTerrObjList.count; ++i) {
        const TerrObjListRecord& r = gTerrObjList.recs[i];
        if ((r.flags & TOBJF_INUSE) && r.kind == kind && r.id == id) return i;
    }
    return -1;
}

// Compares the whole stored index, not just its low 16 bits. Records without a live object hold
// -1, so searching for -1 finds the first of those of that kind.
int TerrQuad_FindListObjectByIndex(int kind, int index) {
    for (int i = 0; i < gTerrObjList.count; ++i) {
        const TerrObjListRecord& r = gTerrObjList.recs[i];
        if ((r.flags & TOBJF_INUSE) && r.kind == kind && r.index == index) return i;
    }
    return -1;
}

// Drops the record, its stored state and its tag, but leaves the world object itself alone. Other
// records keep their positions, and the count does not shrink.
void TerrQuad_RemoveListObject(int kind, int index) {
    if (Joiner()) return;
    const int n = TerrQuad_FindListObjectByIndex(kind, index);
    if (n == -1) return;
    TerrObjListRecord& r = gTerrObjList.recs[n];
    TerrQuad_FreeTerrObjSlot(r.slot);
    r.slot = -1;
    r.flags &= static_cast<uint16_t>(~TOBJF_INUSE);
    ClearTag(r.id);
}

// Moves the used records to the front in their old order. With records 0 and 2 used and 1 free,
// record 2 becomes record 1 and the count drops from 3 to 2, so record numbers found earlier no
// longer hold.
void TerrQuad_PackTerrObjList() {
    auto* packed = static_cast<TerrObjListRecord*>(Z4Calloc(TOBJLIST_MAXRECS, sizeof(TerrObjListRecord)));
    int n = 0;
    for (int i = 0; i < gTerrObjList.count; ++i)
        if (gTerrObjList.recs[i].flags & TOBJF_INUSE) packed[n++] = gTerrObjList.recs[i];
    FreeBlock(gTerrObjList.recs);
    gTerrObjList.recs = packed;
    gTerrObjList.count = n;
}

bool TerrQuad_WriteTerrObjList(const char* path) {
    ByteWriter w;
    w.i32(gTerrObjList.count);
    // Unused records below the count are written too, unless the list was packed before. Ten
    // records make a file of 4 + 10 * 52 = 524 bytes.
    for (int i = 0; i < gTerrObjList.count; ++i) TerrQuad_EncodeListRecord(w, gTerrObjList.recs[i]);
    // The list replaces the old one only once it is wholly written.
    const std::string temp = std::string(path) + ".$$$";
    FILE* file = plat::OpenFile(temp.c_str(), "wb");
    if (!file) FatalPath("TerrQuad_WriteTerrObjList:: Create Error On %s", path);
    bool ok = std::fwrite(w.data().data(), 1, w.size(), file) == w.size();
    // The file is closed before the rename, so that buffered data is out and a late write error
    // still keeps the old list.
    ok = (std::fclose(file) == 0) && ok;
    if (ok) ok = plat::RenameFile(temp.c_str(), path);
    if (!ok) {
        char text[256];
        std::snprintf(text, sizeof text, "TerrQuad_WriteTerrObjList:: Write Error On %s", path);
        ShowStatusMessage(text);
        plat::DeleteFile(temp.c_str());
        ++gTerrObjWriteFailures;
    }
    return ok;
}

void TerrQuad_LoadTerrObjList(const char* path) {
    TerrQuad_FreeTerrObjList();
    gTerrObjList.recs = static_cast<TerrObjListRecord*>(Z4Calloc(TOBJLIST_MAXRECS, sizeof(TerrObjListRecord)));
    std::vector<unsigned char> bytes;
    if (!plat::ReadWholeFile(path, &bytes)) FatalPath("TerrQuad_LoadTerrObjList:: Open Error On %s", path);
    ByteReader rd(bytes);
    const int32_t count = rd.i32();
    // The array holds 1536 records; a count past it, or a file shorter than its count, is
    // a damaged file.
    if (!rd.ok() || count < 0 || count >= TOBJLIST_MAXRECS ||
        rd.remaining() < static_cast<size_t>(count) * kTerrObjListRecordBytes)
        FatalPath("TerrQuad_LoadTerrObjList:: Open Error On %s", path);
    for (int i = 0; i < count; ++i) {
        TerrObjListRecord& r = gTerrObjList.recs[i];
        DecodeRecord(rd, &r);
        // The index in the file belonged to an object of the run that wrote it; no object exists
        // for the record yet.
        r.index = -1;
        // Only used records are checked, since the lookups skip the rest. Too large an id or slot
        // would reach past the tag table or the slot arrays, while an id of 0 or less and a slot
        // of -1 simply mean none.
        const bool bad =
            (r.flags & TOBJF_INUSE) && (r.kind < TOBJ_PROP || r.kind > TOBJ_CREATURE || r.id >= MAX_WORLDTAGS ||
                                        r.slot < -1 || r.slot >= TOBJLIST_MAXRECS);
        if (bad) FatalPath("TerrQuad_LoadTerrObjList:: Open Error On %s", path);
    }
    gTerrObjList.count = count;
}

void TerrQuad_FreeTerrObjList() {
    FreeBlockAndClear(gTerrObjList.recs);
    gTerrObjList.count = 0;
}

void TerrQuad_OpenTerrObjFiles() {
    gNumBigTerrObj = 0;
    gNumWorldTags = 0;
    gOBJTag[0] = 0;
    gWorldTagBase[0] = 0;
    gTerrObjWriteFailures = 0;
    char work[32];
    Seg_LstFileName(gSpokeNumber, work);
    // The segment's own list file has precedence; TERRDATA.LST of the spoke serves when there is
    // none.
    if (plat::FileExists(work)) {
        TerrQuad_LoadTerrObjList(work);
    } else {
        char path[256];
        Spoke_FilePath(gSpokeNumber, path, sizeof path, "TERRDATA.LST");
        TerrQuad_LoadTerrObjList(path);
    }
    char nfo[32];
    Seg_NfoFileName(gSpokeNumber, nfo);
    // Creating opens the file with "wb", which would empty an existing one and lose its stored
    // states, so it is done only when the file is missing.
    if (!plat::FileExists(nfo)) TerrQuad_CreateTerrFileInfoHead(nfo);
    gTerrObjInfoFile = TerrQuad_InitFileInfo(nfo);
}

// Saves nothing: the list and the slot file's head have to be written before this call if their
// changes are to last.
void TerrQuad_CloseTerrObjFiles() {
    TerrQuad_FreeFileInfo(gTerrObjInfoFile);
    gTerrObjInfoFile = nullptr;
    TerrQuad_FreeTerrObjList();
    gNumBigTerrObj = 0;
}

void TerrQuad_DestroyListObjects() {
    if (Joiner()) return;
    for (int i = 0; i < gTerrObjList.count; ++i) {
        const TerrObjListRecord& r = gTerrObjList.recs[i];
        // An index of -1 marks a record whose object is not in the world, so there is nothing to
        // destroy.
        if (!(r.flags & TOBJF_INUSE) || r.index == -1) continue;
        const int index = r.index & 0xFFFF;
        if (r.kind == TOBJ_PROP || r.kind == TOBJ_ITEM) {
            if (index >= MAX_WORLDOBJECTS || !gTerrObj[index]) continue;
            // Has to come before DestroyTerrObject, as the big object table is searched by the
            // pointer in gTerrObj.
            if (r.kind == TOBJ_PROP) RemoveBigTerrObject(index);
            ClearTag(r.id);
            DestroyTerrObject(index);
        } else if (r.kind == TOBJ_CREATURE) {
            if (!Monster_RowInTable(index) || !Monster[index].inUse) continue;
            ClearTag(r.id);
            RemoveMonster(index);
        }
    }
}
