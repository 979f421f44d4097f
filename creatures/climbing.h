// Ladder and ledge climbs of the controlled character. The ladder use of the player controller
// starts a ladder climb (body flags 0x2000 up, 0x4000 down); the creature mover starts a ledge
// grab (body flag 0x1000). The movement step runs both before it applies the player's input.
#pragma once

#include <cstdint>

// 1 when the ladder climb moved the body this frame; 0 when the row climbs no ladder or has
// just stepped off it.
int UpdateLadderClimb(int row);
// 1 when the ledge climb took the frame; 0 when there is no grab, it was let go, the hand is
// not placed yet or the climb ended this frame.
int UpdateLedgeClimb(int row);
// Ends a ledge climb by putting the body on the ledge point; nothing without a grab.
void FinishLedgeClimb(int row);
// The tag of what blocks the row's body on a move from `point` to the row's position (world
// collision only), 0 when nothing does.
int32_t GetStandingBlocker(int row, const float* point);
