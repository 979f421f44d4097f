// The spoke's BSP pieces: the table of up to 16 loaded pieces, where each sits in the world,
// which piece holds a point, and the conversions between world and piece coordinates.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "render/card_bsp_services.h"
#include "render/card_device.h"
#include "shell/debug_log.h"
#include "shell/entry.h"
#include "shell/spoke_state.h"
#include "world/bsp_local.h"
#include "world/nav_points.h"
#include "shell/game_math.h"
#include "world/texlist.h"
#include "world/world_memory.h"

// Holds the table that gives each piece its number and finds a piece from a world position.
// Terrain_Null starts an empty table, then TerrainBSPLoad and AddNullBSP append to it, and
// FreeSegmentBSPs empties it. Terrain pieces come first and have the same index here and in the
// grid's pieces; the extra pieces follow from nBsps on, and point lookups search them first. Slots
// are measured in cells of 1024 world units, while traces use map-local units of 16 world units.
BSPMapSlot BSPMapTable[MAX_BSP_PIECES];
int32_t gBSPCount = 0;
WorldGrid* gWorldGrid = nullptr;

namespace {

constexpr float kCellSize = 1024.0f;

// Height plays no part: pieces stacked over the same cells cannot be told apart by a lookup.
void CellOf(const float* point, int* cx, int* cz) {
    *cx = CellIndex(point[0], kCellSize);
    *cz = CellIndex(point[2], kCellSize);
}

// The upper edges are exclusive, so neighbours share no cell: x0 = 4 with width 3 holds cells 4, 5
// and 6. An all-zero slot holds nothing.
bool SlotHolds(const BSPMapSlot& s, int cx, int cz) { return cx >= s.x0 && cx < s.x1 && cz >= s.z0 && cz < s.z1; }

// Takes the next slot; a seventeenth piece ends the program.
int TakeSlot() {
    if (gBSPCount >= MAX_BSP_PIECES) FatalError("ZORN4: ERROR - MAX BSP PIECES EXCEEDED");
    return gBSPCount++;
}

}  // namespace

WorldGrid* Terrain_Null(int32_t width, int32_t depth) {
    WorldGrid* grid = static_cast<WorldGrid*>(std::calloc(1, sizeof(WorldGrid)));
    if (!grid) FatalError("ZORN4: Calloc Error On Terrain_Null()");
    grid->width = width;
    grid->depth = depth;
    grid->blockCols = width / 4;
    grid->blockRows = depth / 4;
    grid->nBsps = 0;
    grid->pieces = static_cast<BSPMap**>(Z4Calloc(MAX_BSP_PIECES, sizeof(BSPMap*)));
    int64_t tiles = static_cast<int64_t>(grid->blockCols) * grid->blockRows;
    grid->tileLists = tiles > 0 ? static_cast<GOBJ**>(Z4Calloc(static_cast<int32_t>(tiles), sizeof(GOBJ*))) : nullptr;
    // Only the count is reset; maps still in the table must already have been released, since
    // FreeSegmentBSPs frees no further than this count.
    gBSPCount = 0;
    return grid;
}

// Uses up a piece number without a map. The empty cell range keeps the cell lookups from returning
// it.
void AddNullBSP() {
    int o = TakeSlot();
    BSPMapTable[o] = BSPMapSlot{nullptr, 0, 0, 0, 0};
}

void TerrainBSPLoad(WorldGrid* grid, const char* name, int32_t x0, int32_t z0, int32_t width, int32_t depth,
                    int32_t xOffset, int32_t yOffset, int32_t zOffset, int32_t xShift, int32_t zShift,
                    int32_t terrainPiece) {
    int o = TakeSlot();
    char path[BSP_NAME_BYTES];
    size_t len = std::strlen(name);
    // Leaves room for the extension and its terminator; a longer name is cut.
    if (len > BSP_NAME_BYTES - 16) len = BSP_NAME_BYTES - 16;
    std::memcpy(path, name, len);
    std::memcpy(path + len, ".bsp", 5);
    char loadName[BSP_NAME_BYTES];
    std::memcpy(loadName, path, sizeof loadName);
    BSPMap* map = BSP_LoadMap(loadName, o, terrainPiece);
    char message[BSP_NAME_BYTES + 64];
    if (!map) {
        std::snprintf(message, sizeof message, "ZORN4: Unable To Load BSP %s", path);
        FatalError(message);
    }
    BSPMapSlot& slot = BSPMapTable[o];
    slot.map = map;
    if (terrainPiece) {
        // FindBSPAtPoint takes table entries below nBsps as terrain, so every terrain piece must
        // be loaded before the first extra or null one.
        if (grid->nBsps != o) FatalError("ZORN4: ERROR - TerrainBSPLoad nBsps!=bspnum");
        grid->pieces[o] = map;
        ++grid->nBsps;
    }
    // The shifts move only the cells the piece answers for, not its geometry. With x0 = 10,
    // xOffset = 2, xShift = 1 and width = 4, the slot covers cells 9 to 12 while the origin's x is
    // 8 * 1024 = 8192.
    slot.x0 = x0 - xOffset + xShift;
    slot.z0 = z0 - zOffset + zShift;
    slot.x1 = slot.x0 + width;
    slot.z1 = slot.z0 + depth;
    map->origin[0] = static_cast<float>((x0 - xOffset) * 1024);
    map->origin[1] = static_cast<float>(-yOffset * 1024);
    map->origin[2] = static_cast<float>((z0 - zOffset) * 1024);
    Nav_LoadPoints(map, path);
    // Two cells of margin on each side, taken from x0 and z0 without offsets or shifts; the bounds
    // of neighbouring pieces can therefore overlap.
    map->bounds[0] = static_cast<float>((x0 - 2) * 1024);
    map->bounds[1] = static_cast<float>((z0 - 2) * 1024);
    map->bounds[2] = static_cast<float>((x0 + width + 2) * 1024);
    map->bounds[3] = static_cast<float>((z0 + depth + 2) * 1024);
    // Needs the origin set and the nav points loaded, as it converts each point to local units.
    ClassifyBspPoints(map, o);
    if (!terrainPiece && !BSP_LoadRenderData(map)) {
        std::snprintf(message, sizeof message, "ZORN4: Unable To Load BSP %s", path);
        FatalError(message);
    }
}

void FreeSegmentBSPs(WorldGrid* grid) {
    if (gD3DActive) {
        Card_FlushLightmapCache();
        Card_FlushWorldCache();
    }
    if (grid) FreeBlockAndClear(grid->tileLists);
    for (int i = 0; i < gBSPCount; ++i) {
        // The table frees the maps; grid->pieces holds the same pointers for terrain, so only its
        // array is freed below.
        if (BSPMapTable[i].map) BSP_FreeMap(BSPMapTable[i].map);
        BSPMapTable[i].map = nullptr;
    }
    gBSPCount = 0;
    Texlist_FreeAll();
    if (grid) {
        FreeBlock(grid->pieces);
        FreeBlock(grid);
    }
}

int FindExtraBSPAtPoint(const float* point) {
    int cx, cz;
    CellOf(point, &cx, &cz);
    int first = gWorldGrid ? gWorldGrid->nBsps : 0;
    for (int i = first; i < gBSPCount; ++i)
        if (SlotHolds(BSPMapTable[i], cx, cz)) return i;
    return -1;
}

// An extra piece wins over the terrain beneath it, and may lie outside the grid because the size
// check comes after that search.
int FindBSPAtPoint(const float* point) {
    int extra = FindExtraBSPAtPoint(point);
    if (extra >= 0) return extra;
    const WorldGrid* grid = gWorldGrid;
    if (!grid || grid->nBsps == 0) return -1;
    int cx, cz;
    CellOf(point, &cx, &cz);
    if (cx < 0 || cx >= grid->width || cz < 0 || cz >= grid->depth) return -1;
    for (int i = 0; i < grid->nBsps && i < gBSPCount; ++i)
        if (SlotHolds(BSPMapTable[i], cx, cz)) return i;
    return -1;
}

// Tests the widened bounds instead of the slots, so a point up to two cells outside a piece can
// match; where bounds overlap, the lowest index wins.
int FindTerrainPieceAtPoint(const WorldGrid* grid, const float* point) {
    if (!grid) return -1;
    float x = point[0], z = point[2];
    if (x < 0 || x >= grid->width * kCellSize || z < 0 || z >= grid->depth * kCellSize) return -1;
    for (int i = 0; i < grid->nBsps; ++i) {
        const BSPMap* map = grid->pieces[i];
        if (map && map->bounds[0] < x && x < map->bounds[2] && map->bounds[1] < z && z < map->bounds[3]) return i;
    }
    return -1;
}

// Each axis is read before it is written, so `out` may be `world`. With an origin of 8192, world
// 8200 becomes 0.5.
float* BSP_WorldToLocal(const BSPMap* map, const float* world, float* out) {
    for (int i = 0; i < 3; ++i) out[i] = (world[i] - map->origin[i]) * 0.0625f;
    return out;
}

void BSP_LocalToWorld(const BSPMap* map, const float* local, float* out) {
    for (int i = 0; i < 3; ++i) out[i] = local[i] * 16.0f + map->origin[i];
}

// A negative value is the contents itself, so a negative head node is returned at once. A point
// exactly on a plane goes to the back child, as in BSP_PointLeaf.
int BSP_WalkClipHull(const BSPMap* map, int node, const float* local) {
    while (node >= 0) {
        const BSPClipNode& n = map->clipNodes[node];
        const BSPPlane& p = map->planes[n.planeIndex];
        float d = p.normal[0] * local[0] + p.normal[1] * local[1] + p.normal[2] * local[2] - p.dist;
        node = n.children[d > 0 ? 0 : 1];
    }
    return node;
}

// Tests hull 1's clip tree. False also covers a null map or a bad model index, so it does not
// prove the point is solid.
bool BSP_PointInEmpty(const BSPMap* map, const float* local, int model, int flag) {
    (void)flag;
    if (!map || model < 0 || model >= map->numModels) return false;
    return BSP_WalkClipHull(map, map->models[model].headNode[1], local) == CONTENTS_EMPTY;
}

// The result is a pair of bits: 3 contains water's 1, so ClassifyBspPoints sets both 0x4 and 0x2
// for CONTENTS_LIQUID2.
int BSP_PointLiquidClass(const BSPMap* map, const float* world) {
    int contents = BSP_PointContents(map, world);
    if (contents == CONTENTS_WATER) return 1;
    if (contents == CONTENTS_LIQUID2) return 3;
    return 0;
}

void ClassifyBspPoints(BSPMap* map, int bspIndex) {
    if (!map) return;
    // Entry 0 is skipped and keeps its flags.
    for (int i = 1; i < map->numNavPoints; ++i) {
        NavPoint& p = map->navPoints[i];
        if (p.flags & 0x10) p.flags |= 0x20;
        int liquid = BSP_PointLiquidClass(map, p.pos);
        if (liquid & 1) {
            p.flags |= 0x4;
            // Depends on load order: the exception applies to whichever piece took index 2.
            if (gSpokeNumber == 47 && bspIndex == 2) p.flags &= ~0x8;
        }
        if (liquid & 2) p.flags |= 0x2;
    }
}
