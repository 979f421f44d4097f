// The object grid (256 x 256 cells of 8192 units, each a doubly linked list of objects whose
// base point lies in it), the 4096-unit terrain tile lists, and the relinking of an object's
// feet and head into the tile lists or the BSP leaf lists as it moves.
#pragma once

#include <cstdint>
#include <vector>

#include "objects/gobj.h"

struct GOBJ;
struct WorldGrid;

constexpr int OLIST_CELLS = 256;  // cells per axis
constexpr float OLIST_CELL_SIZE = 8192.0f;
constexpr float TILE_SIZE = 4096.0f;

extern GOBJ* gOListHead[OLIST_CELLS * OLIST_CELLS];

void OLISTCLEAR();
// True when the point is finite and lies in a cell of the grid (ADDOLIST accepts it).
bool OLIST_PointInGrid(const float* point);
// Links the object at the head of the cell of `point`. A null object or a point outside
// the grid is fatal; an object still linked is taken out of its cell first (with a warning).
void ADDOLIST(GOBJ* obj, const float* point);
// Unlinks the object from the cell of `point` when it is listed there; a point outside the
// grid is fatal. An object listed in another cell stays where it is.
void REMOLIST(GOBJ* obj, const float* point);
void OLISTXZ(const float* point, int* cellX, int* cellZ, const char* caller);
GOBJ* OLISTHEADXZ(int cellX, int cellZ);
GOBJ* OLISTNEXT(const GOBJ* obj);
// Takes the object out of whatever cell it is linked in; nothing when it is in none.
void OLIST_Unlink(GOBJ* obj);
// The cell of a point for the queries, which skip what lies outside: false there.
bool OLIST_CellOf(const float* point, int* cellX, int* cellZ);
// Calls f (GOBJ*) for the objects of cells x0..x1, z0..z1 (clipped to the grid), rows of z
// outermost; stops when f returns false (and then returns false). f may move the object it
// is given out of its cell.
template <typename F>
bool OLIST_ForCells(int x0, int x1, int z0, int z1, F&& f) {
    x0 = x0 < 0 ? 0 : x0;
    z0 = z0 < 0 ? 0 : z0;
    x1 = x1 >= OLIST_CELLS ? OLIST_CELLS - 1 : x1;
    z1 = z1 >= OLIST_CELLS ? OLIST_CELLS - 1 : z1;
    for (int z = z0; z <= z1; ++z)
        for (int x = x0; x <= x1; ++x)
            for (GOBJ* e = gOListHead[x * OLIST_CELLS + z]; e;) {
                GOBJ* next = e->gridNext;
                if (!f(e)) return false;
                e = next;
            }
    return true;
}

// The objects of cell `cell` (cx * 256 + cz) in the reverse of their list order: the head
// last. Kept by the linking calls alongside the lists, each object with the box the entity
// sweeps test it by (a prop's model box, any other object's body box: centre plus or minus
// 0.70710677 x radius across and the half height up and down), so that scans over many
// objects read one compact array instead of the objects. Every change to a listed object's
// centre, box, radius, half height or tag is followed by OLIST_NoteBounds (GOBJ_SetPosition
// and UpdateObjectModelBounds do it). The answer stays valid until the next call.
const std::vector<GOBJ*>& OLIST_CellObjects(int cell);
// The object's kept box taken again from its fields; nothing for an object in no cell.
void OLIST_NoteBounds(GOBJ* obj);
// The objects of cell `cell` in list order whose kept box may touch `near` (min xyz, max
// xyz, faces touching): every object whose box touches it is among them, objects clearly
// apart on some axis are left out. The answer stays valid until the next call.
const std::vector<GOBJ*>& OLIST_CellObjectsNear(int cell, const float* near);
// As OLIST_ForCells (the same order), over the objects whose kept box may touch `near`, for
// a scan that links or unlinks no object and changes no listed object's box while it runs.
template <typename F>
bool OLIST_ScanCellsNear(int x0, int x1, int z0, int z1, const float* near, F&& f) {
    x0 = x0 < 0 ? 0 : x0;
    z0 = z0 < 0 ? 0 : z0;
    x1 = x1 >= OLIST_CELLS ? OLIST_CELLS - 1 : x1;
    z1 = z1 >= OLIST_CELLS ? OLIST_CELLS - 1 : z1;
    for (int z = z0; z <= z1; ++z)
        for (int x = x0; x <= x1; ++x)
            for (GOBJ* e : OLIST_CellObjectsNear(x * OLIST_CELLS + z, near))
                if (!f(e)) return false;
    return true;
}
// The linking calls' side of the arrays: an object appended at the head end of cell `cell`,
// taken out of it, every cell emptied.
void OLIST_CellsAdd(int cell, GOBJ* obj);
void OLIST_CellsRemove(int cell, GOBJ* obj);
void OLIST_CellsClear();

// What kind of entity a tag names, for the sweeps and picks: a creature first, then a prop,
// then an item (a flying item keeps its item bit).
inline bool ObjTag_IsCreature(int32_t tag) { return (tag & OBJTAG_MONSTER) != 0; }
inline bool ObjTag_IsProp(int32_t tag) { return !ObjTag_IsCreature(tag) && (tag & OBJTAG_PROP) != 0; }
inline bool ObjTag_IsItem(int32_t tag) {
    return !ObjTag_IsCreature(tag) && !ObjTag_IsProp(tag) && (tag & OBJTAG_ITEM) != 0;
}

void RelinkTerrObject(WorldGrid* grid, GOBJ* obj, const float* point, const float* angles);
void TileList_Add(WorldGrid* grid, GOBJ* obj, int tileX, int tileZ);
void TileList_Remove(WorldGrid* grid, GOBJ* obj);
void TileList_Clear(WorldGrid* grid);
void RemoveFromBspLeaves(GOBJ* obj);
void PlaceObjectModel(GOBJ* obj);
void PlaceCreatureModel(GOBJ* obj);
