// Movement input freezing while the controlled character blocks.
#pragma once

#include <cstdint>

extern int32_t gMoveFrozen;  // 1 while movement input is frozen

// Moves the play movement keys (slots 0..6) and the forward marker to the held set and
// clears them; nothing when already frozen.
void Move_FreezeInput();
// Moves them back (the jump slot cleared); nothing when not frozen.
void Move_RestoreInput();
