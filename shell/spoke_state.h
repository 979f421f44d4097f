// Words of the current spoke that the world and object code read.
#pragma once

#include <cstdint>

#include "shell/environment.h"  // gLightMode, gForceRelight
#include "shell/spoke.h"        // gSpokeNumber, the current spoke

extern int32_t gSpokeHasTerrain;        // the terrain-loaded flag: a spoke with outdoor terrain is loaded
extern float gLightmapStep;             // local BSP units per lightmap texel
extern int32_t gTextureDetail;          // texture-detail option: 0 full, 1 no level 0, 2 one level coarser
