// The level frame's HUD words that the input commands touch.
#pragma once

#include <cstdint>

extern int32_t gHudOpenCardCount;     // open cards (at most one)
extern int32_t gBlockTarget;          // -1 when blocking is off
extern int32_t gHudCombatModeChoice;  // the user's own combat mode, kept while pages force the pointer

// Closes every open card.
void HUD_ClosePages();
// Clears the pointer words of the HUD when the view-look mode is chosen.
void HUD_ResetPointerWords();
