// Dynamic lights of a BSP piece. Until lights relight lightmaps, clearing only forgets them.
#include "render/frame_lights.h"
#include "world/bsp.h"

#include "shell/service_calls.h"

void BSP_ClearDynamicLights(BSPMap* map) {
    if (!map) return;
    for (int n = 0; n < map->numDynLights && n < BSP_MAX_DYNLIGHTS; ++n) Card_RemoveMapLight(map, n);
    map->numDynLights = 0;
    map->numModifiedLightmaps = 0;
}

void BSP_AddDynamicLight(BSPMap* map, const float* point, float radius, float falloff, int r, int g, int b, int flag) {
    if (!map || map->numDynLights >= BSP_MAX_DYNLIGHTS) return;
    ++map->numDynLights;
    ServiceCall_Note("BSP_AddDynamicLight(%g, %g, %d, %d, %d)", radius, falloff, r, g, b);
}

void BSP_MarkDynamicLights(BSPMap* map) { ServiceCall_Note("BSP_MarkDynamicLights(%d)", map ? map->numDynLights : -1); }

void BSP_AddDynamicLightsToFace(BSPMap* map, int face, const float* axes) {
    (void)map;
    (void)axes;
    ServiceCall_Note("BSP_AddDynamicLightsToFace(%d)", face);
}
