// The movement controller's combined key inputs.
#pragma once

#include <cstdint>

extern int32_t gMoveStrafeLeft, gMoveStrafeRight, gMoveTurnLeft, gMoveTurnRight;

// Combines the movement keys into the strafe and turn inputs.
void Move_CombineInputs();
// Clears the play movement keys (slots 0..6, 9, 10; the look slots stay), sets slot 11 from
// the forward marker and clears the combined inputs.
void Move_ResetKeys();
