#include "shell/stay.h"

#include "shell/game_loop.h"

void EnterSpoke(const char* saveName, int loadFlag) { gGameState = GS_MAIN; }
