#include "shell/move_controller.h"

#include <initializer_list>

#include "shell/player_input.h"

int32_t gMoveStrafeLeft = 0, gMoveStrafeRight = 0, gMoveTurnLeft = 0, gMoveTurnRight = 0;

void Move_CombineInputs() {
    gMoveStrafeLeft = gMoveKeys[MOVE_LEFT] || gMoveKeysHeld[MOVE_LEFT];
    gMoveStrafeRight = gMoveKeys[MOVE_RIGHT] || gMoveKeysHeld[MOVE_RIGHT];
    gMoveTurnLeft = gMoveKeys[MOVE_TURNLEFT];
    gMoveTurnRight = gMoveKeys[MOVE_TURNRIGHT];
}

void Move_ResetKeys() {
    for (int slot : {0, 1, 2, 3, 4, 5, 6, int{MOVE_TURNRIGHT}, int{MOVE_TURNLEFT}}) gMoveKeys[slot] = 0;
    gMoveKeys[MOVE_FORWARD_MARKER] = static_cast<uint8_t>(gMoveForwardMarker);
    gMoveStrafeLeft = gMoveStrafeRight = gMoveTurnLeft = gMoveTurnRight = 0;
}
