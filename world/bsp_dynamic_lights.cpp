// Dynamic lights of a BSP piece. Until lights relight lightmaps, clearing only forgets them.
#include "world/bsp.h"

void BSP_ClearDynamicLights(BSPMap* map) {
    if (!map) return;
    map->numDynLights = 0;
    map->numModifiedLightmaps = 0;
}
