// Card-layer services the BSP pieces call: the static lights of a piece, and the texture
// and lightmap caches.
#pragma once

struct BSPMap;
struct TexlistTexture;

#include "render/frame_lights.h"  // the static lights of a piece: Card_LoadLights, Card_FreeLights

// Forget every uploaded lightmap / world texture so that they are uploaded again.
void Card_FlushLightmapCache();
void Card_FlushWorldCache();
// Clears the cache link of a texture list slot.
void Card_DetachFaceCacheSlot(TexlistTexture* texture);
