// Words of the current spoke that the world and object code read.
#pragma once

#include <cstdint>

extern int32_t gSpokeNumber;           // the current spoke
extern int32_t gSpokeHasTerrain;       // nonzero while a spoke with outdoor terrain is loaded
extern float gLightmapStep;            // local BSP units per lightmap texel
extern int32_t gWorldLightMode;        // world lighting last applied, -1 = not yet
extern int32_t gWorldLightModePending; // asks the shell to apply it again
extern int32_t gTextureDetail;         // texture-detail option: 0 full, 1 no level 0, 2 one level coarser
