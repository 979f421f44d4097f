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
void ClearSkyGlobals();
int LoadSkyDome(int model, float radius);
void FreeSkyDome(int which);
void Sky_Load(CardView* view);
void Sky_Free();
void SetSkyColour(int32_t colour, float stars);
void BuildWaterSurfaces(BSPMapSlot* pieces, int count);
void FreeWaterSurfaces();
// Shortens the segment from `start` to `end` where the world stops it.
void TraceWorld(const float* start, float* end);
