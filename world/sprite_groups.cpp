// Sprite groups: creation from the terrain file's sprite records, joining a tile's group,
// dropping sprites onto the floor, and release with their block.
#include "world/sprite_groups.h"

#include <cmath>

#include "objects/object_defs.h"
#include "objects/object_grid.h"
#include "render/image_load.h"
#include "shell/debug_log.h"
#include "shell/entry.h"
#include "shell/game_math.h"
#include "world/bsp.h"
#include "world/world_memory.h"

// Gathers ground sprites into groups that are both table entries and world objects.
// CreateSpriteGroupObj asks SpriteGroup_FindAt for a group at the position and appends the sprite
// to it, or has SpriteGroup_Create allocate one and link it. The search goes through the tile and
// leaf lists, not through gSpriteGroupObj, so a group must be linked before a later sprite can
// join it.
SpriteGroupObj* gSpriteGroupObj[MAX_SPRITEGROUPOBJ];
int32_t gSpriteGroupCount = 0;

namespace {

// Image height over width of a kind, in whole numbers as the sprites are sized; a kind whose
// image is not loaded (no 3D card) counts as square.
int ImageAspect(int kind) {
    const AnimTex* image = gSpriteKindImages[kind].image;
    if (!image || image->count < 1 || !image->frames || image->frames[0].width <= 0) return 1;
    // The division drops the remainder: 256 high by 128 wide gives 2, 192 by 128 gives 1.
    // DrawSpriteGroup divides the same way, so the two heights agree.
    return image->frames[0].height / image->frames[0].width;
}

bool ValidKind(int kind) { return kind > 0 && kind < kSpriteKinds; }

}  // namespace

SpriteGroupObj* SpriteGroup_FindAt(WorldGrid* grid, const float* position) {
    const int tx = static_cast<int>(position[0] / TILE_SIZE), tz = static_cast<int>(position[2] / TILE_SIZE);
    // The sign is tested on the position because the cast rounds towards zero: x = -100 would give
    // tile 0. A position inside the grid never falls through to the BSP pieces.
    if (grid && position[0] >= 0 && position[2] >= 0 && tx < grid->blockCols && tz < grid->blockRows) {
        if (!grid->tileLists) return nullptr;
        for (GOBJ* obj = grid->tileLists[tz * grid->blockCols + tx]; obj; obj = obj->feetNext)
            if (obj->kind == 2) return SpriteGroup_Of(obj);
        return nullptr;
    }
    const int piece = FindExtraBSPAtPoint(position);
    if (piece < 0 || piece >= MAX_BSP_PIECES || !BSPMapTable[piece].map) return nullptr;
    return SpriteGroup_Of(BSP_FindKind2EntityNode(BSPMapTable[piece].map, position));
}

void SpriteGroup_AddSprite(SpriteGroupObj* group, int kind, const float* position, float size, int flags) {
    if (!group || !ValidKind(kind)) return;
    const float scaled = gModelScale * gSpriteKindImages[kind].size * size;
    const float halfHeight = static_cast<float>(ImageAspect(kind)) * scaled * 0.5f;
    float p[3] = {position[0], position[1], position[2]};
    if (FindBSPAtPoint(p) >= 0 || p[1] == 0.0f) DropPointToFloor(gWorldGrid, p, halfHeight);
    if (group->count >= kSpriteGroupMax) return;
    SpriteRecord& s = group->sprites[group->count++];
    s = SpriteRecord{{p[0], p[1], p[2]}, scaled, static_cast<int16_t>(kind), static_cast<int16_t>(flags & 255)};
}

void SpriteGroup_Create(int index, int kind, const float* position, float size, int flags) {
    // The image has to be loaded before SpriteGroup_AddSprite runs, since its aspect sets the half
    // height used for the floor drop.
    SpriteKind_LoadImage(kind);
    auto* group = static_cast<SpriteGroupObj*>(Z4Calloc(1, sizeof(SpriteGroupObj)));
    GOBJ& h = group->header;
    h.kind = 2;
    // The block is zeroed and 0 is a real tile, so -1 marks a header in no tile;
    // DestroySpriteGroupObj tests for it.
    h.tileX = h.tileZ = -1;
    h.feetLeaf = h.headLeaf = -1;
    h.feetBsp = h.headBsp = -1;
    h.gridCell = -1;
    h.emitter = -1;
    h.savedAnim = -1;
    for (int i = 0; i < 3; ++i) {
        h.base[i] = h.centre[i] = position[i];
        h.matrix[i * 3 + i] = 1.0f;
    }
    SpriteGroup_AddSprite(group, kind, position, size, flags);
    RelinkTerrObject(gWorldGrid, &h, h.base, h.angles);
    gSpriteGroupObj[index] = group;
}

int CreateSpriteGroupObj(int kind, const float* position, float size, int flags) {
    if (!ValidKind(kind)) {
        DebugLog("CreateSpriteGroupObj: sprite kind %d is not in the table, skipped", kind);
        return -1;
    }
    if (SpriteGroupObj* group = SpriteGroup_FindAt(gWorldGrid, position)) {
        SpriteKind_LoadImage(kind);
        SpriteGroup_AddSprite(group, kind, position, size, flags);
        return -1;
    }
    // Takes the lowest free entry: with a count of 5 and entry 2 empty, index 2 is used and the
    // count stays 5.
    int index = 0;
    while (index < gSpriteGroupCount && gSpriteGroupObj[index]) ++index;
    if (index >= MAX_SPRITEGROUPOBJ) FatalError("ZORN4: CreateSpriteGroupObj - MAX SPRITEGROUPOBJ EXCEEDED!");
    if (index == gSpriteGroupCount) ++gSpriteGroupCount;
    SpriteGroup_Create(index, kind, position, size, flags);
    return index;
}

void DestroySpriteGroupObj(int index) {
    if (index < 0 || index >= MAX_SPRITEGROUPOBJ || !gSpriteGroupObj[index]) return;
    GOBJ* h = &gSpriteGroupObj[index]->header;
    // The lists point into the group's own block, so it is unlinked before the block is freed.
    RemoveFromBspLeaves(h);
    if (h->tileX >= 0 && h->tileZ >= 0) TileList_Remove(gWorldGrid, h);
    FreeBlock(gSpriteGroupObj[index]);
    gSpriteGroupObj[index] = nullptr;
}

void FreeSpriteGroups() {
    for (int i = 0; i < gSpriteGroupCount && i < MAX_SPRITEGROUPOBJ; ++i) DestroySpriteGroupObj(i);
    gSpriteGroupCount = 0;
}

void ResetSpriteGroups() {
    // Covers the whole table whatever the count says, and uses neither gWorldGrid nor the BSP
    // leaves.
    for (SpriteGroupObj*& group : gSpriteGroupObj) {
        if (group) FreeBlock(group);
        group = nullptr;
    }
    gSpriteGroupCount = 0;
}
