// Sky and water services the spoke loader calls whose full forms come with the sky and
// water of the world. Least forms until then.
#pragma once

#include <cstdint>

#include "world/terrain_map.h"

struct CardView;
struct BSPMapSlot;

extern int32_t gSkyDomeVariant;
extern int32_t gSkyCameraLight;   // set while the sky models are drawn: models are lit from the camera
extern float gSkyLightColour[3];  // red, green, blue 0..255, from the time-of-day ambient level

// The terrain itself (set-up, queries, light) lives in world/terrain_map.h.
// Sets the zoom of the terrain's own view (outdoor spokes).
void TerrainView_SetZoom(float zoom);
void ClearSkyGlobals();
int LoadSkyDome(int model, float radius);
void FreeSkyDome(int which);
void Sky_Load(CardView* view);
void Sky_Free();
void SetSkyColour(int32_t colour, float stars);
void BuildWaterSurfaces(BSPMapSlot* pieces, int count);
void FreeWaterSurfaces();
// Writes the terrain water height at `point`; nonzero when the cell there holds water.
int WaterHeightAt(const float* point, float* height);
