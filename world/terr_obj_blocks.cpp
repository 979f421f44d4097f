// Terrain blocks entering and leaving the window: their listed objects are created from the
// slot file or their list records, and stored into it again when they leave; the segment save.
#include <cstdio>

#include "creatures/creature_lifecycle.h"
#include "creatures/monster_data.h"
#include "net/net_state.h"
#include "objects/gobj.h"
#include "objects/missiles.h"
#include "objects/object_create.h"
#include "objects/object_defs.h"
#include "objects/object_grid.h"
#include "objects/world_items.h"
#include "shell/debug_log.h"
#include "shell/entry.h"
#include "shell/spoke.h"
#include "world/terr_objects.h"
#include "world/terrain_map.h"

namespace {
// True on a machine in a running net game that is not the host. The block and window functions
// below then return at once, neither creating nor storing listed objects.
bool Joiner() { return gNetState.running && !gNetState.isHost; }

// Goes by the position in the list record, not by that of the live object.
bool InBlock(const TerrObjListRecord& r, int block) { return TerrQuad_BlockOfPoint(r.pos) == block; }

// Once the list holds kTerrBlockListMax entries, further ones are not noted, though the object
// itself still exists.
void AddNewObject(int index) {
    if (gTerrBlockNewObjectCount < kTerrBlockListMax) gTerrBlockNewObjects[gTerrBlockNewObjectCount++] = index;
}

void AddNewMonster(int row) {
    if (gTerrBlockNewMonsterCount < kTerrBlockListMax) gTerrBlockNewMonsters[gTerrBlockNewMonsterCount++] = row;
}

// Ids of 0 or below, or past the table, are ignored, so callers can pass a record's id without
// checking it.
void SetTag(int id, int32_t tag) {
    if (id > 0 && id < MAX_WORLDTAGS) gOBJTag[id] = tag;
}

void ClearTag(int id) { SetTag(id, 0); }

// A prop is stored only when it differs from its fresh state.
bool PropChanged(int index) {
    const GOBJ* o = gTerrObj[index];
    const PropRecord* rec = PropRec_Get(gTerrObjRecNo[index]);
    // Any one of these is enough. An unchanged prop costs no slot write and can be made again from
    // its list record.
    return (rec && (rec->flags & PROPREC_ALWAYSKEEP)) || o->visible == 0 ||
           (o->flags & (GOBJF_OPENED | GOBJF_MARKED)) || (o->motionState & 0x10) || gTerrObjExt[index];
}

// Writes the blob in the buffer into the record's slot. `check` makes a blob past the buffer
// fatal.
void StoreBlob(TerrObjListRecord& r, int size, bool check) {
    if (check && size > kTerrObjBlobBuffer) {
        char text[128];
        std::snprintf(text, sizeof text, "VX5150:: FATAL -> TerrQuad_WriteTerrObjFileInfo SIZE:%d > BUFFERSIZE:%d",
                      size, kTerrObjBlobBuffer);
        FatalError(text);
    }
    // The writer is given the current slot and returns the one used, which the record must keep to
    // find its blob again.
    r.slot = TerrQuad_WriteTerrObjSlot(gTerrObjInfoFile, gTerrObjList.buffer, size, r.slot);
}

void StoreObject(TerrObjListRecord& r, int index, bool check) {
    StoreBlob(r, TerrQuad_StoreObjectData(gTerrObjList.buffer, index), check);
}

void StoreMonster(TerrObjListRecord& r, int row, int final, bool check) {
    StoreBlob(r, TerrQuad_StoreMonsterData(gTerrObjList.buffer, row, final), check);
}

// The range test comes first, so Monster is not indexed with a bad row.
bool RowInUse(int row) { return Monster_RowInTable(row) && Monster[row].inUse; }

// A spawned creature is forgotten when it leaves, unless it stays listed (`keepStaying`)
// and lives, or lies dead with nothing left on its body.
bool CreatureForgotten(const TerrObjListRecord& r, int row, bool keepStaying) {
    // Records without a spawned flag are kept, even when their creature is dead and empty.
    if (!(r.flags & (TOBJF_SPAWNED | TOBJF_SPAWNED2 | TOBJF_SPAWNED3))) return false;
    const bool deadAndEmpty = RowInUse(row) && Monster[row].lifeState >= LIFE_DEAD && Monster[row].lootLeft == 0;
    // With keepStaying set, a living spawned creature without TOBJF_STAYS is forgotten. With it
    // clear, only dead creatures with no loot left are.
    return (keepStaying && !(r.flags & TOBJF_STAYS)) || deadAndEmpty;
}

// The record lets its slot go (its blob could not be read or built): the slot is freed in
// the head too, or it would stay in use for good.
void DropSlot(TerrObjListRecord& r) {
    TerrQuad_FreeTerrObjSlot(r.slot);
    r.slot = -1;
}

// A world object of a stored slot; -1 when the blob cannot be read or built.
int FetchObject(const TerrObjListRecord& r) {
    // The blob lands in the one buffer shared by all loads and stores, so it must be used up
    // before the next read or store.
    const int size = TerrQuad_ReadTerrObjFileInfo(gTerrObjInfoFile, r.slot, gTerrObjList.buffer);
    if (size <= 0) return -1;
    const int index = Scenload_GetNewTerrObjIndex();
    if (index < 0) return -1;
    return TerrQuad_FetchObjectData(gTerrObjList.buffer, size, index);
}

int CreateProp(TerrObjListRecord& r) {
    int index = -1;
    // Slot -1 means nothing was stored for this record.
    if (r.slot != -1) index = FetchObject(r);
    // A slot that could not be read gives the object fresh from its record.
    if (index < 0 || !gTerrObj[index]) {
        DropSlot(r);
        index = CreatePROPObject(r.rec, r.pos, r.angles, 1);
    }
    if (index < 0 || !gTerrObj[index]) return -1;
    GOBJ* o = gTerrObj[index];
    PlaceObjectModel(o);
    // For these two records the bound is twice the larger extent: radius 10 and halfHeight 25 give
    // 50. It has to be set before the size test below.
    if (r.rec == 11 || r.rec == 17) o->boundRadius = 2.0f * (o->radius > o->halfHeight ? o->radius : o->halfHeight);
    if (r.rec == 504) o->flags |= GOBJF_LISTFLAG;
    // Objects this large are also kept on a separate list, which TerrQuad_WriteTerrObjFileInfo
    // clears them from before destroying them.
    if (o->boundRadius >= 4096.0f) AddBigTerrObject(index);
    // The object may get a different index each time its block loads, so the id is pointed at the
    // new one, offset by the base for its kind.
    SetTag(r.id, index + OBJTAG_PROP);
    return index;
}

int CreateItem(TerrObjListRecord& r) {
    int index = -1;
    if (r.slot != -1) index = FetchObject(r);
    if (index < 0 || !gTerrObj[index]) {
        DropSlot(r);
        // Both id and record must match; these two pairs are created with 0 as the last argument,
        // all other items with 3.
        const bool plain = (r.id == 344 && r.rec == 212) || (r.id == 700 && r.rec == 917);
        index = CreateItemObject(r.rec, r.pos, r.angles, plain ? 0 : 3);
    }
    if (index < 0 || !gTerrObj[index]) return -1;
    PlaceObjectModel(gTerrObj[index]);
    SetTag(r.id, index + OBJTAG_ITEM);
    return index;
}

// Returns the Monster row, or -1. A stored blob is tried first, and a row that is not in use
// afterwards counts as a failed fetch.
int CreateCreature(TerrObjListRecord& r) {
    int row = -1;
    if (r.slot != -1) {
        const int size = TerrQuad_ReadTerrObjFileInfo(gTerrObjInfoFile, r.slot, gTerrObjList.buffer);
        if (size > 0) {
            row = Scenload_GetNewMonsterIndex();
            row = TerrQuad_FetchMonsterData(gTerrObjList.buffer, row, size, -1);
        }
    }
    if (row < 0 || !RowInUse(row)) {
        // Never stored, or its slot could not be read: made fresh from its record.
        DropSlot(r);
        row = CreateMonsterObject(r.rec, r.pos, r.angles, -1, r.createFlags, r.variant);
        if (!RowInUse(row)) return -1;
        // Carries list flags over to a freshly made creature: a record with TOBJF_SPAWNED and
        // TOBJF_STAYS gives MONF_SPAWNED and MONF_RECORD_400000. A creature fetched from its slot
        // skips this step.
        static constexpr struct {
            uint16_t listFlag;
            uint32_t creatureFlag;
        } kCopied[] = {{TOBJF_SPAWNED, MONF_SPAWNED},
                       {TOBJF_SPAWNED2, MONF_COMPANION},
                       {TOBJF_SPAWNED3, MONF_AMBIENT},
                       {TOBJF_STAYS, MONF_RECORD_400000}};
        for (const auto& c : kCopied)
            if (r.flags & c.listFlag) Monster[row].flags |= c.creatureFlag;
    }
    SetTag(r.id, row + OBJTAG_MONSTER);
    return row;
}

// Blocks are numbered in rows of 16 along x. Block 37 is column 5, row 2, so its box starts at 5
// and 2 times kTerrObjBlockUnits.
void BlockBox(int block, float* x0, float* x1, float* z0, float* z1) {
    *x0 = static_cast<float>((block % 16) * kTerrObjBlockUnits);
    *z0 = static_cast<float>((block / 16) * kTerrObjBlockUnits);
    *x1 = *x0 + kTerrObjBlockUnits;
    *z1 = *z0 + kTerrObjBlockUnits;
}
}  // namespace

// Creates the live object for each usable record in the block and puts its index or row in
// r.index, which the store passes use to find it again.
void LoadTerrListObjectsBlock(int block) {
    if (Joiner() || !gTerrObjList.recs) return;
    for (int i = 0; i < gTerrObjList.count; ++i) {
        TerrObjListRecord& r = gTerrObjList.recs[i];
        if (!(r.flags & TOBJF_INUSE) || (r.flags & TOBJF_NOCREATE) || !InBlock(r, block)) continue;
        if (r.index != -1) {
            const char* what = r.kind == TOBJ_PROP ? "PropID" : r.kind == TOBJ_ITEM ? "ItemID" : "MonsterID";
            DebugLog("LoadTerrListObjectsBlock[%d]: %s#%d Rec:%d List Slot:%d is not -1", block, what, r.id, r.rec,
                     r.index);
        }
        if (r.kind == TOBJ_CREATURE) {
            const int row = CreateCreature(r);
            // A failed creation leaves r.index as it was; while that is -1, the store passes skip
            // the record.
            if (row < 0) continue;
            AddNewMonster(row);
            r.index = row;
            continue;
        }
        // A kind that is neither prop nor item yields -1 and is passed over.
        const int index = r.kind == TOBJ_PROP ? CreateProp(r) : r.kind == TOBJ_ITEM ? CreateItem(r) : -1;
        if (index < 0) continue;
        AddNewObject(index);
        r.index = index;
    }
}

// Takes a block out of the world: each live object is stored or forgotten, then removed, and its
// record goes back to index -1 so that a later load can create it again.
void TerrQuad_WriteTerrObjFileInfo(int block) {
    if (Joiner() || !gTerrObjList.recs) return;
    float x0, x1, z0, z1;
    BlockBox(block, &x0, &x1, &z0, &z1);
    RemoveMissilesInBox(x0, x1, z0, z1);
    for (int i = 0; i < gTerrObjList.count; ++i) {
        TerrObjListRecord& r = gTerrObjList.recs[i];
        if (!(r.flags & TOBJF_INUSE) || r.index == -1 || !InBlock(r, block)) continue;
        // Only the low 16 bits index the tables; TerrQuad_RemoveListObject is given the whole
        // value.
        const int index = r.index & 0xFFFF;
        if (r.kind == TOBJ_CREATURE) {
            // Storing or forgetting comes before RemoveMonster, since both read the live row.
            if (CreatureForgotten(r, index, true)) {
                TerrQuad_RemoveListObject(TOBJ_CREATURE, r.index);
            } else if (RowInUse(index)) {
                StoreMonster(r, index, 1, true);
            }
            if (RowInUse(index)) {
                TerrQuad_AddRelease(index, r.kind);
                ClearTag(r.id);
                RemoveMonster(index);
            }
            r.index = -1;
            continue;
        }
        // The record points at no live object, so there is nothing to store and only the link is
        // reset.
        if (index >= MAX_WORLDOBJECTS || !gTerrObj[index]) {
            r.index = -1;
            continue;
        }
        TerrQuad_AddRelease(index, r.kind);
        if (r.kind == TOBJ_ITEM) {
            if (FindWorldItemList(index) != -1) {
                // A dropped item with a countdown is forgotten.
                TerrQuad_RemoveListObject(TOBJ_ITEM, r.index);
            } else {
                StoreObject(r, index, true);
            }
        } else {
            if (PropChanged(index)) StoreObject(r, index, true);
            // Called for each prop, whether or not its radius had put it on the list.
            RemoveBigTerrObject(index);
        }
        // Otherwise the id would still lead to an index whose object is about to be destroyed.
        ClearTag(r.id);
        // Must follow StoreObject, which packs the blob from the live object.
        DestroyTerrObject(index);
        r.index = -1;
    }
}

// Stores the objects of all window blocks but leaves them alive, with r.index intact. A nonzero
// final applies the same forgetting rules as a block leaving the window.
void TerrQuad_StoreWindowObjects(int final) {
    if (Joiner() || !gTerrObjList.recs) return;
    for (int x = 0; x < kTerrWindowBlocks; ++x)
        for (int z = 0; z < kTerrWindowBlocks; ++z) {
            const int block = gTerrWindow[x][z];
            for (int i = 0; i < gTerrObjList.count; ++i) {
                TerrObjListRecord& r = gTerrObjList.recs[i];
                if (!(r.flags & TOBJF_INUSE) || r.index == -1 || !InBlock(r, block)) continue;
                const int index = r.index & 0xFFFF;
                if (r.kind == TOBJ_CREATURE) {
                    // With final at 0, a living spawned creature is stored even without
                    // TOBJF_STAYS; with final set, it is dropped from the list.
                    if (CreatureForgotten(r, index, final != 0))
                        TerrQuad_RemoveListObject(TOBJ_CREATURE, r.index);
                    else if (RowInUse(index))
                        StoreMonster(r, index, final, false);
                    continue;
                }
                if (index >= MAX_WORLDOBJECTS || !gTerrObj[index]) continue;
                if (r.kind == TOBJ_ITEM) {
                    // When final is 0, an item with a countdown is stored like any other, its
                    // remaining count included in the blob.
                    if (final && FindWorldItemList(index) != -1)
                        TerrQuad_RemoveListObject(TOBJ_ITEM, r.index);
                    else
                        StoreObject(r, index, false);
                } else if (PropChanged(index)) {
                    StoreObject(r, index, false);
                }
            }
        }
    // Written once after the loops, when the slots for this pass have been settled.
    TerrQuad_WriteFileInfoHead(gTerrObjInfoFile);
}

// The order matters: objects are stored first, and the list is packed and written last, so that it
// reflects the slots and removals of this save.
void TerrQuad_SaveSegmentObjects(int final) {
    TerrQuad_StoreWindowObjects(final);
    char nfo[32], lst[32];
    // Compacting returns the file to use from now on, so the global handle has to be replaced with
    // it.
    gTerrObjInfoFile = TerrQuad_CompactFileInfo(gTerrObjInfoFile, Seg_NfoFileName(gSpokeNumber, nfo));
    TerrQuad_PackTerrObjList();
    TerrQuad_WriteTerrObjList(Seg_LstFileName(gSpokeNumber, lst));
}
