// Shared internals of the world moves and traces.
#pragma once

#include <cstring>

struct BSPMap;
struct BSPMapSlot;
struct WorldGrid;

// The slot of the spoke's piece table that holds the map (null when none).
const BSPMapSlot* WorldCollision_SlotOf(const BSPMap* map);
// The map of a piece-table index (null for -1 or an empty slot).
BSPMap* WorldCollision_PieceMap(int piece);
// The outdoor piece of the world grid that holds the point (null when none).
BSPMap* WorldCollision_OutdoorPiece(const WorldGrid* grid, const float* point);

inline void Copy3(float* dst, const float* src) { std::memcpy(dst, src, sizeof(float) * 3); }
