#include "shell/frame_clock.h"

float gTimeScale = 1.0f;

void FrameClock_ResetTimeScale() { gTimeScale = 1.0f; }
