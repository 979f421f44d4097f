// The terrain's objects while their blocks come and go: the terrain object list (every prop,
// world item and creature that lives on the terrain), the slot file that keeps the state of
// objects whose blocks left the window, and the blobs that state is packed into. Spokes 0 to
// 3 only, and never on a network joiner, whose objects come from the host.
#pragma once

#include <cstdint>
#include <cstdio>

#include "shell/byte_io.h"

struct GOBJ;

constexpr int TOBJLIST_MAXRECS = 1536;         // records of the list and slots of the slot file
constexpr int MAX_TERR_BIGOBJECTS = 256;       // objects of bounding radius 4096 or more
constexpr int kTerrObjListRecordBytes = 52;    // one list record, in memory and in the file
constexpr int kTerrObjBlobBuffer = 32768;      // the one blob buffer of every store and fetch
constexpr int kTerrFileInfoHeadBytes = 13828;  // the slot file's head
constexpr int kTerrObjBlockUnits = 131072;     // side of a terrain block in world units
constexpr int kTerrObjBlobBytes = 63;          // an object blob without its extension
constexpr int kTerrObjBlobExtBytes = 231;      // with its 168-byte extension

// List record kinds.
constexpr int32_t TOBJ_PROP = 1;
constexpr int32_t TOBJ_ITEM = 2;
constexpr int32_t TOBJ_CREATURE = 3;

// List record flags.
constexpr uint16_t TOBJF_INUSE = 0x1;
constexpr uint16_t TOBJF_SPAWNED = 0x2;    // creature flag 0x4000000
constexpr uint16_t TOBJF_SPAWNED2 = 0x4;   // creature flag 0x8000000
constexpr uint16_t TOBJF_SPAWNED3 = 0x8;   // creature flag 0x10000000
constexpr uint16_t TOBJF_NOCREATE = 0x10;  // the block loader never creates it
constexpr uint16_t TOBJF_STAYS = 0x20;     // spawned creature that stays listed (creature flag 0x10000)

#pragma pack(push, 1)
struct TerrObjListRecord {
    int32_t kind;     // TOBJ_...
    int32_t index;    // world object index or creature row while it exists, else -1
    int32_t id;       // gOBJTag index; 0 or less: none
    int32_t rec;      // prop record, item record or monster number
    int16_t variant;  // creature variant
    uint16_t flags;   // TOBJF_...
    int32_t createFlags;
    float pos[3];
    float angles[3];
    int32_t slot;  // slot of the slot file, -1 = no stored state
};
#pragma pack(pop)
static_assert(sizeof(TerrObjListRecord) == kTerrObjListRecordBytes);

// Writes one list record in its file layout (the game's list files and the data kit's).
inline void TerrQuad_EncodeListRecord(ByteWriter& w, const TerrObjListRecord& r) {
    w.i32(r.kind);
    w.i32(r.index);
    w.i32(r.id);
    w.i32(r.rec);
    w.i16(r.variant);
    w.u16(r.flags);
    w.i32(r.createFlags);
    for (int i = 0; i < 3; ++i) w.f32(r.pos[i]);  // element by element: the record is packed
    for (int i = 0; i < 3; ++i) w.f32(r.angles[i]);
    w.i32(r.slot);
}

// The slot file's head, in memory; stored little-endian field by field.
struct TerrFileInfoHead {
    int32_t endOffset;  // where the next appended blob goes
    int32_t slotOffset[TOBJLIST_MAXRECS];
    int32_t slotSize[TOBJLIST_MAXRECS];
    uint8_t slotUsed[TOBJLIST_MAXRECS];  // bit 0: holds a live blob
};
static_assert(sizeof(TerrFileInfoHead) == kTerrFileInfoHeadBytes);

struct TerrObjList {
    int32_t count;  // records 0..count-1 exist, used or not (a high-water mark)
    TerrObjListRecord* recs;
    TerrFileInfoHead* head;
    uint8_t* buffer;  // kTerrObjBlobBuffer bytes
};
extern TerrObjList gTerrObjList;
extern FILE* gTerrObjInfoFile;

extern GOBJ* gBigTerrObj[MAX_TERR_BIGOBJECTS];
extern int32_t gNumBigTerrObj;

// Block bookkeeping of one batch of block loads and unloads.
constexpr int kTerrBlockListMax = 4096;
struct TerrReleaseEntry {
    int32_t index;  // object index or creature row
    int32_t kind;   // TOBJ_...
};
extern int32_t gTerrBlockNewObjects[kTerrBlockListMax];
extern int32_t gTerrBlockNewObjectCount;
extern int32_t gTerrBlockNewMonsters[kTerrBlockListMax];
extern int32_t gTerrBlockNewMonsterCount;
extern TerrReleaseEntry gTerrReleaseList[kTerrBlockListMax];
extern int32_t gTerrReleaseCount;
// Appends to the release list (a full list drops the entry).
void TerrQuad_AddRelease(int32_t index, int32_t kind);

// --- The list --------------------------------------------------------------------------
void AddBigTerrObject(int index);
void RemoveBigTerrObject(int index);
// Adds a record (the lowest free one, else appended); null on a joiner. A full list is fatal.
TerrObjListRecord* TerrQuad_AddListObject(int kind, int index, int id, int rec, int variant, int flags, int createFlags,
                                          const float* pos, const float* angles);
void TerrQuad_AddItemObject(int index);
int TerrQuad_FindListObject(int kind, int id);
int TerrQuad_FindListObjectByIndex(int kind, int index);
void TerrQuad_RemoveListObject(int kind, int index);
int TerrQuad_FindFreeListRecord();
void TerrQuad_PackTerrObjList();
// Writes the list through a temporary file renamed over `path`; false (reported) when a write
// fails, the old file then stays.
bool TerrQuad_WriteTerrObjList(const char* path);
// Reads a list file; a missing or damaged file is fatal.
void TerrQuad_LoadTerrObjList(const char* path);
void TerrQuad_FreeTerrObjList();
void TerrQuad_OpenTerrObjFiles();
void TerrQuad_CloseTerrObjFiles();
void TerrQuad_DestroyListObjects();
// 1 when the terrain objects are kept here: a terrain spoke (0..3), not a network joiner.
bool TerrQuad_ListActive();
// The block (0..255) holding a world point, -1 outside the terrain.
int TerrQuad_BlockOfPoint(const float* pos);

// --- The slot file ---------------------------------------------------------------------
void TerrQuad_CreateTerrFileInfoHead(const char* path);
FILE* TerrQuad_OpenTerrFileInfoHead(const char* path);
FILE* TerrQuad_InitFileInfo(const char* path);
// Writes the in-memory head; false (reported) when the write fails.
bool TerrQuad_WriteFileInfoHead(FILE* file);
void TerrQuad_FreeFileInfo(FILE* file);
// The blob size read into `buffer`; 0 with a warning for a slot not in use or one whose bytes
// lie outside the file.
int TerrQuad_ReadTerrObjFileInfo(FILE* file, int slot, uint8_t* buffer);
// Stores a blob and returns its slot, or -1 when no slot is free. When the write fails it is
// reported and the old slot (which still holds the last stored state) is returned.
int TerrQuad_WriteTerrObjSlot(FILE* file, const uint8_t* data, int size, int oldSlot);
// Lets a record's slot go: clears its used bit in the in-memory head (nothing for -1 or a
// slot out of range). The blob stays in the file until compaction drops it.
void TerrQuad_FreeTerrObjSlot(int slot);
FILE* TerrQuad_CompactFileInfo(FILE* file, const char* path);
void TerrQuad_CloseFileInfo();
void TerrQuad_OpenSegmentFileInfo();
// Number of failed slot-file writes since the terrain was opened.
extern int32_t gTerrObjWriteFailures;

// --- Blocks and the segment save -------------------------------------------------------
void LoadTerrListObjectsBlock(int block);
void TerrQuad_WriteTerrObjFileInfo(int block);
void TerrQuad_StoreWindowObjects(int final);
void TerrQuad_SaveSegmentObjects(int final);

// --- Blobs -----------------------------------------------------------------------------
uint8_t* TerrQuad_PutByte(uint8_t* cursor, uint8_t value, int32_t* count);
uint8_t* TerrQuad_PutShort(uint8_t* cursor, int16_t value, int32_t* count);
uint8_t* TerrQuad_PutLong(uint8_t* cursor, int32_t value, int32_t* count);
uint8_t* TerrQuad_PutFloat(uint8_t* cursor, int32_t* count, float value);
const uint8_t* TerrQuad_GetByte(const uint8_t* cursor, uint8_t* out, int32_t* count);
const uint8_t* TerrQuad_GetShort(const uint8_t* cursor, int16_t* out, int32_t* count);
// Reads 4 bytes into an integer or a float.
const uint8_t* TerrQuad_GetLong(const uint8_t* cursor, void* out, int32_t* count);
// Packs world object `index` (63 bytes, 231 with an extension).
int TerrQuad_StoreObjectData(uint8_t* buffer, int index);
// Re-creates the object under `index`; -1 (with the size warning) when the blob's size does
// not fit its layout, or its record cannot be built.
int TerrQuad_FetchObjectData(const uint8_t* buffer, int size, int index);

constexpr int kTerrMonsterBlobBytes = 1437;  // a creature blob without its NPC section
// Packs creature row `row` (its NPC section too when it is an NPC); `final` clears the NPC's
// talk state when the creature leaves for good (block unload, leaving the spoke). The size.
int TerrQuad_StoreMonsterData(uint8_t* buffer, int row, int final);
// Rebuilds the creature in row `row` from a blob; `npcIndex` -1 takes a new active NPC index.
// A blob that does not fit its layout builds nothing and gives -1 (with the size warning);
// otherwise the row.
int TerrQuad_FetchMonsterData(const uint8_t* buffer, int row, int size, int npcIndex);
// True when TerrQuad_FetchMonsterData rebuilds a creature from the blob without a fatal stop:
// its layout and indices fit, its monster record loads, and an NPC section names that record's
// NPC with the store size the NPC's record gives. For blobs another machine sent.
bool TerrQuad_MonsterBlobFits(const uint8_t* buffer, int size);
// The NPC section of a creature blob; both return the advanced cursor.
uint8_t* TerrQuad_StoreNPCData(uint8_t* cursor, int row, int32_t* count, int final);
const uint8_t* TerrQuad_FetchNPCData(int npcIndex, const uint8_t* cursor, int row, int32_t* count);
// The size a creature blob's layout gives its bytes (its NPC section walked with every count
// checked), or -1 when the bytes do not make a whole blob.
int TerrQuad_MonsterBlobLayoutSize(const uint8_t* buffer, int size);
