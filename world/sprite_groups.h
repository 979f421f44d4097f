// Ground sprite groups: the grass, flowers and small plants a terrain block places, gathered
// into one world object per 4096-unit tile outdoors (or per leaf of a stand-alone BSP piece),
// so the tile lists and the post-draw list carry one entry per tile instead of one per plant.
// A group lives from the moment its block enters the terrain window until the block leaves.
#pragma once

#include <cstdint>
#include <type_traits>

#include "objects/gobj.h"

struct WorldGrid;

constexpr int MAX_SPRITEGROUPOBJ = 16383;  // indices of gSpriteGroupObj
constexpr int kSpriteGroupMax = 100;       // sprites one group holds; more are dropped

// One sprite of a group (world position, scaled size, its kind and the stored flags byte).
struct SpriteRecord {
    float pos[3];
    float size;
    int16_t kind;
    int16_t flags;
};

// A group: a world-object header (kind byte 2) the tile lists, the BSP leaf lists and the
// post-draw list read like any GOBJ, then its sprites. One zeroed allocation.
struct SpriteGroupObj {
    GOBJ header;
    int32_t count;
    SpriteRecord sprites[kSpriteGroupMax];
};
static_assert(std::is_standard_layout_v<SpriteGroupObj>, "the header is read through a GOBJ pointer");

extern SpriteGroupObj* gSpriteGroupObj[MAX_SPRITEGROUPOBJ];
extern int32_t gSpriteGroupCount;  // high-water count of indices handed out

// The group of a queued kind-2 object (null for any other object).
inline SpriteGroupObj* SpriteGroup_Of(GOBJ* obj) {
    return obj && obj->kind == 2 ? reinterpret_cast<SpriteGroupObj*>(obj) : nullptr;
}

// Adds a sprite of `kind` at the world position: to the group already in its tile or leaf
// (then -1), or to a new group whose index is returned. More than MAX_SPRITEGROUPOBJ groups is
// fatal. A kind outside the sprite-kind table makes no sprite (-1).
int CreateSpriteGroupObj(int kind, const float* position, float size, int flags);
// The group holding sprites at the position: the first kind-2 object of its tile list inside
// the grid's tile range, else of the leaf of a stand-alone BSP piece holding it; null for none.
SpriteGroupObj* SpriteGroup_FindAt(WorldGrid* grid, const float* position);
// Makes group `index` at the position with its first sprite and links it into its tile list
// or BSP leaf.
void SpriteGroup_Create(int index, int kind, const float* position, float size, int flags);
// Appends one sprite (scaled by the kind's size; dropped to the floor when the position lies in
// a BSP piece or has y exactly 0). A full group ignores it.
void SpriteGroup_AddSprite(SpriteGroupObj* group, int kind, const float* position, float size, int flags);
// Unlinks and frees group `index`; nothing for an empty entry.
void DestroySpriteGroupObj(int index);
// Frees every group and sets the count to 0 (the spoke's objects are freed).
void FreeSpriteGroups();
// Frees what is left without touching lists that are already gone (a fresh spoke's reset).
void ResetSpriteGroups();
