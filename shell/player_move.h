// The controlled character's movement step and the movement input freezing while it blocks.
#pragma once

#include <cstdint>

extern int32_t gMoveFrozen;          // 1 while movement input is frozen
extern int32_t gCombatMusicDelayMs;  // until the combat music starts or ends
extern int32_t gCombatMusicStart;    // 1: the delay starts combat music, 0: ends it
extern int32_t gCombatMusicTrack;    // the track the delay starts
extern float gEncounterWalked;       // units walked since the last encounter check

// Moves the controlled character by this frame's movement request, with the blocking walk,
// and counts the walked distance towards the next encounter check. Before the world update.
void Player_Move(int row);
// Moves the play movement keys (slots 0..6) and the forward marker to the held set and
// clears them; nothing when already frozen.
void Move_FreezeInput();
// Moves them back (the jump slot cleared); nothing when not frozen.
void Move_RestoreInput();
// True while a key bound to the blocking command ("+blockbutton") is held down.
bool BlockKeyHeld();
