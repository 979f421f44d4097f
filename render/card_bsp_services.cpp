// Least forms of the card-layer services the BSP pieces need until the card layer has its
// caches and static lights.
#include "render/card_bsp_services.h"

#include "world/bsp.h"
#include "world/texlist.h"

void Card_LoadLights(BSPMap* map) {
    map->numStaticLights = 0;
    map->staticLights = nullptr;
}

void Card_FreeLights(BSPMap* map) {
    map->numStaticLights = 0;
    map->staticLights = nullptr;
}

void Card_FlushLightmapCache() {}
void Card_FlushWorldCache() {}

void Card_DetachFaceCacheSlot(TexlistTexture* texture) {
    if (texture) texture->cacheSlot = nullptr;
}
