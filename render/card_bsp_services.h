// Card-layer services the BSP pieces call: the static lights of a piece, and the texture
// and lightmap caches.
#pragma once

#include "render/frame_lights.h"  // the static lights of a piece: Card_LoadLights, Card_FreeLights
#include "render/world_cache.h"   // the caches: flushes, slot detaching
