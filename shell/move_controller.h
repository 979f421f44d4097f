// The movement controller's combined key inputs.
#pragma once

#include <cstdint>

extern int32_t gMoveStrafeLeft, gMoveStrafeRight, gMoveTurnLeft, gMoveTurnRight;

// Combines the movement keys into the strafe and turn inputs.
void Move_CombineInputs();
