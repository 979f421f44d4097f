// The object grid and the tile and leaf relinking of moving objects. Lists are intrusive;
// each cell also keeps an array of its objects with their boxes for the scans
// (object_grid_cells.cpp).
#include "objects/object_grid.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "creatures/creature_services_bsp.h"
#include "objects/gobj.h"
#include "render/model_collision.h"
#include "render/model_manager.h"
#include "shell/entry.h"
#include "shell/game_math.h"
#include "shell/spoke_state.h"
#include "shell/status_message.h"
#include "world/bsp.h"

// Keeps objects findable by place: in a linked list per cell of a square grid, and in the list of
// a terrain tile or BSP leaf. ADDOLIST and REMOLIST keep the list heads, the object's own links
// and cell number, and the per-cell arrays in step, so a mover is removed at its old position
// before it is added at the new one. RelinkTerrObject places the model, then files the object
// under a tile when the point is on the terrain, or else under the extra BSP piece that holds it.
GOBJ* gOListHead[OLIST_CELLS * OLIST_CELLS];

namespace {

constexpr int kNoRelinkSpoke = 20;  // objects there are placed but never relinked

bool CellInGrid(int cx, int cz) { return cx >= 0 && cx < OLIST_CELLS && cz >= 0 && cz < OLIST_CELLS; }

void CellOfPoint(const float* point, int* cx, int* cz) {
    *cx = CellIndex(point[0], OLIST_CELL_SIZE);
    *cz = CellIndex(point[2], OLIST_CELL_SIZE);
}

// Takes an object out of the cell list `cell`, which must hold it.
void UnlinkFromCell(GOBJ* obj, int cell) {
    OLIST_CellsRemove(cell, obj);
    if (gOListHead[cell] == obj) gOListHead[cell] = obj->gridNext;
    if (obj->gridPrev) obj->gridPrev->gridNext = obj->gridNext;
    if (obj->gridNext) obj->gridNext->gridPrev = obj->gridPrev;
    obj->gridPrev = obj->gridNext = nullptr;
    // The cell number -1 means the object is in no cell; ADDOLIST and OLIST_Unlink rely on it.
    obj->gridCell = -1;
}

const char* TagTypeWord(int32_t tag) {
    switch (ObjTag_Class(tag)) {
        case OBJCLASS_MONSTER:
            return "MONSTER";
        case OBJCLASS_PROP:
            return "PROP";
        case OBJCLASS_ITEM:
            return "ITEM";
        default:
            return "UNKNOWN";
    }
}

// Looks up the tile stored in the object, not its position, and hands back the address of that
// tile's list head. An object whose tile is -1 counts as not listed.
bool TileListed(const WorldGrid* grid, const GOBJ* obj, GOBJ*** at) {
    if (!grid->tileLists || obj->tileX < 0 || obj->tileZ < 0 || obj->tileX >= grid->blockCols ||
        obj->tileZ >= grid->blockRows)
        return false;
    *at = &grid->tileLists[obj->tileZ * grid->blockCols + obj->tileX];
    return true;
}

}  // namespace

bool OLIST_PointInGrid(const float* point) {
    constexpr float kLimit = OLIST_CELLS * OLIST_CELL_SIZE;
    // The cell index truncates toward zero, so the first cell reaches back to -8192.
    for (int axis : {0, 2})
        if (!(point[axis] > -OLIST_CELL_SIZE && point[axis] < kLimit)) return false;
    // X and Z need no such test, as NaN fails the comparisons above and an infinity breaks a
    // limit. Height has no limit, so it only has to be finite.
    return std::isfinite(point[1]);
}

// Only the cells are emptied. The objects keep their links and cell number, so one that lives on
// would still look listed to ADDOLIST.
void OLISTCLEAR() {
    for (GOBJ*& head : gOListHead) head = nullptr;
    OLIST_CellsClear();
}

void OLIST_Unlink(GOBJ* obj) {
    // Works from the stored cell, so it succeeds even after the object's position has changed.
    if (obj && obj->gridCell >= 0 && obj->gridCell < OLIST_CELLS * OLIST_CELLS) UnlinkFromCell(obj, obj->gridCell);
}

void ADDOLIST(GOBJ* obj, const float* point) {
    int cx, cz;
    CellOfPoint(point, &cx, &cz);
    if (!obj) FatalError("ZORN4: ADDOLIST NULL GOBJ!");
    char text[96];
    if (!CellInGrid(cx, cz)) {
        std::snprintf(text, sizeof text, "ZORN4: ADDOLIST BOUND ERROR X:%d Z:%d", cx, cz);
        FatalError(text);
    }
    // The cell number is needed as well as the links: an object alone in its cell has both links
    // null and would otherwise pass as unlisted.
    if (obj->gridNext || obj->gridPrev || obj->gridCell >= 0) {
        std::snprintf(text, sizeof text, "ZORN4: ADDOLIST OBJID:%d NOT REMOVED!", obj->tag);
        ShowStatusMessage(text);
        // Out of its old cell first, so that no cell keeps an object it no longer holds.
        OLIST_Unlink(obj);
    }
    // X picks the block of OLIST_CELLS entries and Z the entry in it, so cell (2, 3) is 2 *
    // OLIST_CELLS + 3. The tile lists are laid out the other way round, by Z first.
    int cell = cx * OLIST_CELLS + cz;
    obj->gridPrev = nullptr;
    // New objects go to the front, so adding takes the same time however full the cell is.
    obj->gridNext = gOListHead[cell];
    if (obj->gridNext) obj->gridNext->gridPrev = obj;
    gOListHead[cell] = obj;
    obj->gridCell = cell;
    OLIST_CellsAdd(cell, obj);
}

void REMOLIST(GOBJ* obj, const float* point) {
    if (!obj) return;
    int cx, cz;
    CellOfPoint(point, &cx, &cz);
    if (!CellInGrid(cx, cz)) {
        ReportBadObject(obj, BADOBJ_REMOLIST, 0);
        char text[96];
        std::snprintf(text, sizeof text, "ZORN4: REMOLIST BOUND ERROR X:%d Z:%d", cx, cz);
        FatalError(text);
    }
    int cell = cx * OLIST_CELLS + cz;
    if (!gOListHead[cell]) {
        // Links of an object listed elsewhere stay intact.
        if (obj->gridCell < 0) obj->gridPrev = obj->gridNext = nullptr;
        return;
    }
    // When the point lies in another cell than the one the object was added to, the object stays
    // listed where it is. Callers must therefore pass the position it had when added.
    if (obj->gridCell != cell) return;
    UnlinkFromCell(obj, cell);
}

bool OLIST_CellOf(const float* point, int* cellX, int* cellZ) {
    const float fx = point[0] / OLIST_CELL_SIZE, fz = point[2] / OLIST_CELL_SIZE;
    // The test is done on floats because converting NaN or an out-of-range value to int is
    // undefined. A quotient of -0.5 passes and truncates to cell 0; -1 fails.
    if (!(fx > -1.0f && fx < OLIST_CELLS && fz > -1.0f && fz < OLIST_CELLS)) return false;
    *cellX = static_cast<int>(fx);
    *cellZ = static_cast<int>(fz);
    return true;
}

void OLISTXZ(const float* point, int* cellX, int* cellZ, const char* caller) {
    CellOfPoint(point, cellX, cellZ);
    if (!CellInGrid(*cellX, *cellZ)) {
        char text[160];
        std::snprintf(text, sizeof text, "ZEM: OLISTXZ() BOUND ERROR [%s] %5.2f %5.2f", caller ? caller : "",
                      static_cast<double>(point[0]), static_cast<double>(point[2]));
        FatalError(text);
    }
}

GOBJ* OLISTHEADXZ(int cellX, int cellZ) {
    if (!CellInGrid(cellX, cellZ)) {
        char text[96];
        std::snprintf(text, sizeof text, "ZEM: OLISTHEADXZ() BOUND ERROR %d %d", cellX, cellZ);
        FatalError(text);
    }
    return gOListHead[cellX * OLIST_CELLS + cellZ];
}

GOBJ* OLISTNEXT(const GOBJ* obj) { return obj ? obj->gridNext : nullptr; }

void TileList_Add(WorldGrid* grid, GOBJ* obj, int tileX, int tileZ) {
    if (!grid || !grid->tileLists || tileX < 0 || tileZ < 0 || tileX >= grid->blockCols || tileZ >= grid->blockRows)
        return;
    // Membership first: clearing the link of an object already listed would cut off every
    // object after it.
    GOBJ** at = &grid->tileLists[tileZ * grid->blockCols + tileX];
    while (*at) {
        if (*at == obj) return;
        at = &(*at)->feetNext;
    }
    // The walk ended on the null link that closes the list, so the object is appended last, and
    // the same write fills an empty tile. There is one feetNext per object, so it must have left
    // any other tile's list before.
    obj->tileX = static_cast<int16_t>(tileX);
    obj->tileZ = static_cast<int16_t>(tileZ);
    obj->feetNext = nullptr;
    *at = obj;
}

void TileList_Remove(WorldGrid* grid, GOBJ* obj) {
    GOBJ** at = nullptr;
    if (!grid || !TileListed(grid, obj, &at)) return;
    while (*at && *at != obj) at = &(*at)->feetNext;
    // An object not found in the list its tile names keeps its tile numbers and link unchanged.
    if (!*at) return;
    *at = obj->feetNext;
    obj->tileX = obj->tileZ = -1;
    obj->feetNext = nullptr;
}

void TileList_Clear(WorldGrid* grid) {
    if (!grid || !grid->tileLists) return;
    // Clears the heads only; the objects keep tileX and tileZ, which RelinkTerrObject reads as
    // still being listed there.
    for (int i = 0; i < grid->blockCols * grid->blockRows; ++i) grid->tileLists[i] = nullptr;
}

void RemoveFromBspLeaves(GOBJ* obj) {
    // Feet and head are linked separately because they can lie in different BSP pieces, and either
    // may be unlinked.
    if (obj->feetLeaf != -1 && obj->feetBsp != -1) {
        // A piece number at or past gBSPCount gives a null map rather than an entry beyond the
        // table's count.
        BSPMap* map = obj->feetBsp < gBSPCount ? BSPMapTable[obj->feetBsp].map : nullptr;
        BSP_UnlinkEntityNode(map, obj);
    }
    if (obj->headLeaf != -1 && obj->headBsp != -1) {
        BSPMap* map = obj->headBsp < gBSPCount ? BSPMapTable[obj->headBsp].map : nullptr;
        BSP_UnlinkObject(map, obj);
    }
}

void PlaceObjectModel(GOBJ* obj) {
    if (obj->kind != 0 || !obj->model) return;
    float position[3], angles[3];
    int row = ObjTag_ToRow(obj->tag);
    if (row >= 0) {
        // A creature's model is placed from its row, while other objects use their own base and
        // angles.
        CreatureRow_ModelPlacement(row, position, angles);
    } else {
        for (int i = 0; i < 3; ++i) {
            position[i] = obj->base[i];
            angles[i] = obj->angles[i];
        }
    }
    SetZEMModelPlacement(obj->model, position, angles);
    // The bounds are renewed after the placement, because they depend on where the model now
    // stands.
    UpdateObjectModelBounds(obj);
}

void PlaceCreatureModel(GOBJ* obj) {
    if (obj->kind != 0 || !obj->model) return;
    int row = ObjTag_ToRow(obj->tag);
    // Unlike PlaceObjectModel, this leaves objects without a creature row untouched.
    if (row < 0) return;
    float position[3], angles[3];
    CreatureRow_ModelPlacement(row, position, angles);
    SetZEMModelPlacement(obj->model, position, angles);
    UpdateObjectModelBounds(obj);
}

void RelinkTerrObject(WorldGrid* grid, GOBJ* obj, const float* point, const float* angles) {
    // Done before the early returns, so the model follows the object even when no list has to
    // change.
    PlaceObjectModel(obj);
    if (gSpokeNumber == kNoRelinkSpoke || !grid) return;
    int tx = CellIndex(point[0], TILE_SIZE), tz = CellIndex(point[2], TILE_SIZE);
    if (tx >= 0 && tx < grid->blockCols && tz >= 0 && tz < grid->blockRows) {
        // A move within one tile changes no list, so the removal and the walk in TileList_Add are
        // skipped.
        if (obj->tileX == tx && obj->tileZ == tz) return;
        // The object may be arriving from a BSP piece, and staying in its leaf lists would leave
        // it filed in two places.
        RemoveFromBspLeaves(obj);
        if (obj->tileX >= 0 && obj->tileZ >= 0) TileList_Remove(grid, obj);
        TileList_Add(grid, obj, tx, tz);
        return;
    }
    int piece = FindExtraBSPAtPoint(point);
    if (piece < 0 || !BSPMapTable[piece].map) {
        char text[160];
        std::snprintf(text, sizeof text, "Monster In Space! XTile:%d ZTile:%d Type:%s TNum:%d", tx, tz,
                      TagTypeWord(obj->tag), obj->tag & 0xFFFF);
        ShowStatusMessage(text);
        ReportBadObject(obj, BADOBJ_MONSTERINSPACE, 0);
        // The object moves to the origin: it leaves its tile or leaf lists, and its grid
        // link follows it there, so no list keeps it where it no longer is.
        RemoveFromBspLeaves(obj);
        if (obj->tileX >= 0 && obj->tileZ >= 0) TileList_Remove(grid, obj);
        // Read before the unlink, which resets the cell number; an object that was in no cell must
        // not be put into one.
        bool listed = obj->gridCell >= 0;
        OLIST_Unlink(obj);
        obj->base[0] = obj->base[1] = obj->base[2] = 0;
        if (listed) ADDOLIST(obj, obj->base);
        return;
    }
    BSPMap* map = BSPMapTable[piece].map;
    // Removal sets the tile numbers to -1. Without that, an object coming back to the same tile
    // would match the early return above and never be listed again.
    if (obj->tileX >= 0 && obj->tileZ >= 0) TileList_Remove(grid, obj);
    BSP_RelinkEntityNode(map, obj, piece, point);
    if (obj->kind != 0) return;
    // The point is at the feet, so the head is a full height above it: feet at 100 with a half
    // height of 36 put the head at 172.
    float head[3] = {point[0], point[1] + 2 * obj->halfHeight, point[2]};
    int headPiece = FindExtraBSPAtPoint(head);
    if (headPiece < 0 || !BSPMapTable[headPiece].map) {
        ShowStatusMessage("MONSTER HEAD NOT IN BSP LEAF!");
        // The head left every piece: it no longer belongs in the leaf list it was in.
        if (obj->headLeaf != -1 && obj->headBsp != -1)
            BSP_UnlinkObject(obj->headBsp < gBSPCount ? BSPMapTable[obj->headBsp].map : nullptr, obj);
        return;
    }
    // The head is linked under its own piece, which can differ from the one at the feet when the
    // object stands across a boundary.
    BSP_RelinkObject(BSPMapTable[headPiece].map, obj, headPiece, head);
}
