#include "shell/player_input.h"

int32_t gCombatMode = 0;
int32_t gBlockingOn = 1;
