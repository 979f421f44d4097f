// The object grid (256 x 256 cells of 8192 units, each a doubly linked list of objects whose
// base point lies in it), the 4096-unit terrain tile lists, and the relinking of an object's
// feet and head into the tile lists or the BSP leaf lists as it moves.
#pragma once

#include <cstdint>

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

void RelinkTerrObject(WorldGrid* grid, GOBJ* obj, const float* point, const float* angles);
void TileList_Add(WorldGrid* grid, GOBJ* obj, int tileX, int tileZ);
void TileList_Remove(WorldGrid* grid, GOBJ* obj);
void TileList_Clear(WorldGrid* grid);
void RemoveFromBspLeaves(GOBJ* obj);
void PlaceObjectModel(GOBJ* obj);
void PlaceCreatureModel(GOBJ* obj);
