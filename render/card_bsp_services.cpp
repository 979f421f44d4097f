// Least forms of the card-layer services the BSP pieces need until the card layer has its
// caches.
#include "render/card_bsp_services.h"

#include "world/bsp.h"
#include "world/texlist.h"

void Card_FlushLightmapCache() {}
void Card_FlushWorldCache() {}

void Card_DetachFaceCacheSlot(TexlistTexture* texture) {
    if (texture) texture->cacheSlot = nullptr;
}
