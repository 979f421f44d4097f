// Drawing of the loaded BSP pieces and their water surfaces.
#pragma once

void DrawBSPPieces();
void DrawWaterSurfaces();

#include <cstdint>

extern int32_t gMovingEntityFrameCount;  // moving BSP entities handled this frame
