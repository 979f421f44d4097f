// The player's input state words set by the console commands.
#pragma once

#include <cstdint>

extern int32_t gCombatMode;  // 0: the mouse turns the view; 1: free pointer
extern int32_t gBlockingOn;
