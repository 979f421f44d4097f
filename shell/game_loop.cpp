#include "shell/game_loop.h"

#include "shell/entry.h"
#include "shell/idle.h"

int32_t gGameState = GS_INTRO;

void PlayTheGame() {
    while (!gQuitGame) {
        PumpMessages();
        plat::SleepMs(1);
    }
}
