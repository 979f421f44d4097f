// Where the camera is, as the world render and the environment keep it each frame: the
// time-of-day phase, under water, and the stand-alone BSP piece that holds the camera.
#pragma once

#include <cstdint>

extern int32_t gDayPhase;          // 0..5 (5 night)
extern uint8_t gCameraUnderWater;  // 1 while the followed creature is submerged
extern int32_t gCameraExtraPiece;  // the extra BSP piece holding the camera, -1 for none
