// Object extensions and the riders of moving platforms.
#include "objects/object_ext.h"

#include "creatures/monster_data.h"
#include "creatures/monster_update.h"
#include "objects/gobj.h"
#include "objects/object_grid.h"
#include "shell/debug_log.h"
#include "world/bsp.h"
#include "world/world_memory.h"

// Creates the extension records of world objects and carries riders along when their platform
// moves. MoveMovedChainRiders walks the moved objects and calls MoveMoverRiders for props with an
// extension, which shifts the listed objects or passes a creature extension on to
// MoveRiddenCreature. A rider leaves its grid cell at the old position and joins one at the new,
// because the cell is worked out from the position.
ObjectExt* NewObjectExt(int owner, int kind) {
    auto* ext = static_cast<ObjectExt*>(Z4Calloc(1, sizeof(ObjectExt)));
    ext->owner = owner;
    ext->kind = kind;
    return ext;
}

void FreeIfSet(void* block) {
    if (block) FreeBlock(block);
}

namespace {
ObjectExt* ExtOf(int index) { return index >= 0 && index < MAX_WORLDOBJECTS ? gTerrObjExt[index] : nullptr; }
}  // namespace

int FindMoverCarrying(int index) {
    if (index == 0) return -1;
    for (int m = 0; m < gTerrObjCount && m < MAX_WORLDOBJECTS; ++m) {
        const ObjectExt* ext = gTerrObjExt[m];
        // The kinds share one union, so the words of another kind must not be read as rider
        // indices.
        if (!ext || ext->kind != OBJEXT_MOVER) continue;
        for (int32_t rider : ext->mover.riders)
            if (rider == index) return m;
    }
    return -1;
}

void MoveMoverRiders(int index) {
    ObjectExt* ext = ExtOf(index);
    if (!ext) return;
    if (ext->kind == OBJEXT_CREATURE) {
        MoveRiddenCreature(index);
        return;
    }
    const GOBJ* mover = gTerrObj[index];
    if (ext->kind != OBJEXT_MOVER || !mover) return;
    for (int slot = 0; slot < kObjectExtRiders; ++slot) {
        int r = ext->mover.riders[slot];
        if (r <= 0 || r >= MAX_WORLDOBJECTS || !gTerrObj[r]) continue;
        GOBJ* rider = gTerrObj[r];
        // Has to run before the base changes, since REMOLIST finds the cell from the point it is
        // given.
        REMOLIST(rider, rider->base);
        // The offset is subtracted: a mover at x 100 with offset 30 puts the rider at 70. A
        // creature's offset is added instead.
        for (int k = 0; k < 3; ++k) rider->base[k] = mover->base[k] - ext->mover.riderOffset[slot][k];
        GOBJ_SetPosition(rider, rider->base);
        RelinkTerrObject(gWorldGrid, rider, rider->base, rider->angles);
        ADDOLIST(rider, rider->base);
    }
}

void MoveMovedChainRiders(GOBJ* head) {
    for (GOBJ* obj = head; obj; obj = obj->movedNext) {
        if (ObjTag_Class(obj->tag) != OBJCLASS_PROP) continue;
        int index = ObjTag_ToWorldIndex(obj->tag);
        if (index >= 0 && gTerrObjExt[index]) MoveMoverRiders(index);
    }
}

void MoveRiddenCreature(int index) {
    ObjectExt* ext = ExtOf(index);
    const GOBJ* mover = index >= 0 && index < MAX_WORLDOBJECTS ? gTerrObj[index] : nullptr;
    if (!ext || ext->kind != OBJEXT_CREATURE || !mover) return;
    int row = ext->creature.row;
    if (!Monster_RowInTable(row) || !Monster[row].inUse) {
        // Frees the record the caller also points to, so both methods return at once without using
        // it again.
        FreeBlockAndClear(gTerrObjExt[index]);
        return;
    }
    MonsterData& m = Monster[row];
    // An inactive creature stays where it is but keeps its extension, so it can be carried again
    // later.
    if (m.flags & MONF_INACTIVE) return;
    GOBJ* body = m.obj;
    if (body) REMOLIST(body, m.position);
    for (int k = 0; k < 3; ++k) {
        m.position[k] = mover->base[k] + ext->creature.offset[k];
        m.angles[k] = mover->angles[k];
    }
    if (body) {
        for (int k = 0; k < 3; ++k) body->base[k] = m.position[k];
        ADDOLIST(body, m.position);
        GOBJ_SetPosition(body, m.position);
    }
    SyncMonsterObject(row);
}
