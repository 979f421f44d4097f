#include "world/terrain_services.h"

#include "shell/entry.h"
#include "shell/service_calls.h"
#include "world/bsp.h"

int32_t gSkyDomeVariant = 0;
int32_t gSkyCameraLight = 0;
float gSkyLightColour[3] = {255.0f, 255.0f, 255.0f};

int TerrainColourAt(const float* point, float* colour) {
    (void)point;
    if (colour) colour[0] = colour[1] = colour[2] = 255.0f;
    return 255;
}

namespace {
constexpr int32_t kTerrainCells = 2048;
}

void TERRQUAD_INITTERRAIN(CardView* view, const float* position) {
    ServiceCall_Note("TERRQUAD_INITTERRAIN(%g, %g, %g)", position[0], position[1], position[2]);
    gWorldGrid = Terrain_Null(kTerrainCells, kTerrainCells);
    if (!gWorldGrid) FatalError("ZORN4: Terrain_Create Error");
}

void Terrain_Free() { ServiceCall_Note("Terrain_Free()"); }
float TerrainHeightAt(const float* point, int flag) { return 0.0f; }
void TerrainView_SetZoom(float zoom) { ServiceCall_Note("TerrainView_SetZoom(%g)", zoom); }
void ClearSkyGlobals() {}
int LoadSkyDome(int model, float radius) {
    ServiceCall_Note("LoadSkyDome(%d)", model);
    return 0;
}
void FreeSkyDome(int which) {}
void Sky_Load(CardView* view) { ServiceCall_Note("Sky_Load()"); }
void Sky_Free() { ServiceCall_Note("Sky_Free()"); }
void SetSkyColour(int32_t colour, float stars) {}
void BuildWaterSurfaces(BSPMapSlot* pieces, int count) {}
void FreeWaterSurfaces() {}
int WaterHeightAt(const float* point, float* height) { return 0; }
void Terrain_AddDynamicLight(const float* point, int r, int g, int b, float radius) {
    ServiceCall_Note("Terrain_AddDynamicLight(%d, %d, %d, %g)", r, g, b, radius);
}
