// The stay in the world.
#pragma once

// Enters the world (fresh, or from the savegame `saveName` when loadFlag is set) and runs
// the level frames until the stay ends; leaves gGameState at the state to go to next.
void EnterSpoke(const char* saveName, int loadFlag);
