#include "world/terrain_services.h"

#include "shell/entry.h"
#include "shell/service_calls.h"
#include "world/bsp.h"

int32_t gSkyDomeVariant = 0;
int32_t gSkyCameraLight = 0;
float gSkyLightColour[3] = {255.0f, 255.0f, 255.0f};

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
