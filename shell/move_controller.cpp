#include "shell/move_controller.h"

#include "shell/player_input.h"

int32_t gMoveStrafeLeft = 0, gMoveStrafeRight = 0, gMoveTurnLeft = 0, gMoveTurnRight = 0;

void Move_CombineInputs() {
    gMoveStrafeLeft = gMoveKeys[MOVE_LEFT] || gMoveKeysHeld[MOVE_LEFT];
    gMoveStrafeRight = gMoveKeys[MOVE_RIGHT] || gMoveKeysHeld[MOVE_RIGHT];
    gMoveTurnLeft = gMoveKeys[MOVE_TURNLEFT];
    gMoveTurnRight = gMoveKeys[MOVE_TURNRIGHT];
}
