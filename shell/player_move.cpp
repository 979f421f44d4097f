#include "shell/player_move.h"

#include "shell/move_controller.h"
#include "shell/player_input.h"
#include "shell/service_calls.h"

int32_t gMoveFrozen = 0;

namespace {
constexpr int kFrozenSlots = 7;  // slots 0..6
}

void Move_FreezeInput() {
    if (!gMoveFrozen) {
        for (int i = 0; i < kFrozenSlots; ++i) {
            gMoveKeysHeld[i] = gMoveKeys[i];
            gMoveKeys[i] = 0;
        }
        gMoveKeysHeld[MOVE_FORWARD_MARKER] = gMoveKeys[MOVE_FORWARD_MARKER];
        gMoveKeys[MOVE_FORWARD_MARKER] = 1;
        Move_CombineInputs();
    }
    gMoveFrozen = 1;
}

void Move_RestoreInput() {
    if (!gMoveFrozen) return;
    for (int i = 0; i < kFrozenSlots; ++i) gMoveKeys[i] = gMoveKeysHeld[i];
    gMoveKeys[MOVE_JUMP] = 0;
    gMoveKeys[MOVE_FORWARD_MARKER] = gMoveKeysHeld[MOVE_FORWARD_MARKER];
    Move_CombineInputs();
    gMoveFrozen = 0;
}

// Least form until the movement step is built: the call is noted.
void Player_Move(int row) { ServiceCall_Note("Player_Move(%d)", row); }
