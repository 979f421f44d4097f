// The controlled character's movement step and the movement input freezing while it blocks.
#pragma once

#include <cstdint>

extern int32_t gMoveFrozen;  // 1 while movement input is frozen

// Moves the controlled character by this frame's movement request. Before the world update.
void Player_Move(int row);
// Moves the play movement keys (slots 0..6) and the forward marker to the held set and
// clears them; nothing when already frozen.
void Move_FreezeInput();
// Moves them back (the jump slot cleared); nothing when not frozen.
void Move_RestoreInput();
