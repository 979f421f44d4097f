// Dynamic lights of a BSP piece. Until lights relight lightmaps, clearing only forgets them.
#include "render/frame_lights.h"
#include "world/bsp.h"

void BSP_ClearDynamicLights(BSPMap* map) {
    if (!map) return;
    for (int n = 0; n < map->numDynLights && n < BSP_MAX_DYNLIGHTS; ++n) Card_RemoveMapLight(map, n);
    map->numDynLights = 0;
    map->numModifiedLightmaps = 0;
}
