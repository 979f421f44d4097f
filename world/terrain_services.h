// Terrain, sky and water services the spoke loader calls whose full forms come with the
// terrain, sky and water of the world. Least forms until then.
#pragma once

#include <cstdint>

struct CardView;
struct BSPMapSlot;

extern int32_t gSkyDomeVariant;
extern int32_t gSkyCameraLight;   // set while the sky models are drawn: models are lit from the camera
extern float gSkyLightColour[3];  // red, green, blue 0..255, from the time-of-day ambient level

// The terrain light value under a world point (the caller keeps it in 0..255) and the
// lightmap colour there.
int TerrainColourAt(const float* point, float* colour);

// Builds an outdoor spoke around `position`: creates the 2048 x 2048 world grid.
void TERRQUAD_INITTERRAIN(CardView* view, const float* position);
void Terrain_Free();
// The terrain height under `point`.
float TerrainHeightAt(const float* point, int flag);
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
// Adds a light to the terrain lightmap for this frame (at most 16 a frame).
void Terrain_AddDynamicLight(const float* point, int r, int g, int b, float radius);
