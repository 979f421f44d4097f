// Least form until BSP drawing is built: every call is noted.
#include "world/bsp_draw.h"

#include "shell/service_calls.h"

void DrawBSPPieces() { ServiceCall_Note("DrawBSPPieces()"); }
void DrawWaterSurfaces() { ServiceCall_Note("DrawWaterSurfaces()"); }
int32_t gMovingEntityFrameCount = 0;
