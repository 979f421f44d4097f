// Terrain services the spoke loader calls that have no other home yet.
#pragma once

#include <cstdint>

#include "world/terrain_map.h"

struct CardView;

// The terrain itself (set-up, queries, light) lives in world/terrain_map.h.
// Sets the zoom of the terrain's own view (outdoor spokes).
void TerrainView_SetZoom(float zoom);
// Writes the terrain water height at `point`; nonzero when the cell there holds water.
int WaterHeightAt(const float* point, float* height);
