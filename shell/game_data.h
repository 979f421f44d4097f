// The game-data start-up and shut-down, the paths file and the player-slot reset.
#pragma once

#include <cstdint>

constexpr int kSaveNameBytes = 260;
extern char gSaveGameName[kSaveNameBytes];

// Loads everything that lives for the whole run; 0, or -1 when the game cannot start.
int InitStuff();
void ShutdownGame();
// Resets the session's player table to single player (local player id 1 in slot 0).
void InitPlayers();
void Spoke_ResetNumbers();
