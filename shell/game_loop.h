// The top-level game-state loop.
#pragma once

#include <cstdint>

enum GameState : int32_t {
    GS_MAIN = 0,
    GS_MULTIPLAYER = 1,
    GS_NEWGAME = 2,
    GS_CHARCREATE = 3,
    GS_PLAY = 4,
    GS_LOADGAME = 9,
    GS_CREDITS = 16,
    GS_INTRO = 17,
    GS_EXIT = 99,
};

extern int32_t gGameState;

// Runs the game from the game-data start-up to the exit state.
void PlayTheGame();
