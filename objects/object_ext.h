// Object extensions: the state some world objects carry beyond the GOBJ record (the riders of
// a moving platform, the creature a platform carries, a world item's full item instance),
// hung off the world object index in gTerrObjExt, and the moves that carry riders along.
#pragma once

#include <cstddef>
#include <cstdint>

#include "characters/item_instance.h"

struct GOBJ;

constexpr int kObjectExtRiders = 10;  // rider slots of a mover

// Extension kinds.
constexpr int32_t OBJEXT_MOVER = 0;     // a mover carrying objects
constexpr int32_t OBJEXT_ITEM = 2;      // a world item's instance
constexpr int32_t OBJEXT_CREATURE = 3;  // a mover carrying a creature

struct ObjectExtMover {
    int32_t riders[kObjectExtRiders];        // world object indices; 0 marks an empty slot
    float riderOffset[kObjectExtRiders][3];  // mover base minus rider base, per slot
};
struct ObjectExtCreature {
    int32_t row;      // the riding creature's row
    float offset[3];  // added to the mover's base to place the creature
};

// 42 little-endian 32-bit words, zeroed when created and carried whole by the segment and
// savegame blobs and the network; words a kind does not name stay 0.
struct ObjectExt {
    int32_t owner;  // world object index of the object it belongs to
    int32_t kind;   // OBJEXT_...
    union {
        ObjectExtMover mover;
        ItemInstance item;
        ObjectExtCreature creature;
        int32_t words[40];
    };
};
static_assert(sizeof(ObjectExt) == 168);
static_assert(offsetof(ObjectExt, mover) == 8 && offsetof(ObjectExtMover, riderOffset) == 40);

// A new zeroed record with owner and kind set; never null (an exhausted heap is fatal).
ObjectExt* NewObjectExt(int owner, int kind);
// Frees a non-null heap block.
void FreeIfSet(void* block);
// The lowest world object index whose mover extension lists `index` among its riders; -1
// when none does (index 0 is never found: 0 marks an empty slot).
int FindMoverCarrying(int index);
// Moves what rides mover `index` to follow its base: the objects of a mover extension (moved
// only, they keep their own angles) or the creature of a creature extension.
void MoveMoverRiders(int index);
// MoveMoverRiders for every prop with an extension along the moved chain from `head`.
void MoveMovedChainRiders(GOBJ* head);
// Places the creature of mover `index`'s creature extension at the mover's base plus the
// offset, turned as the mover; an extension whose row fell out of use is freed.
void MoveRiddenCreature(int index);
