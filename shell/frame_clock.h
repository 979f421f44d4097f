// Frame time and world time.
#pragma once

extern float gTimeScale;  // slow-motion scale, 0.35 to 1.0

void FrameClock_ResetTimeScale();
