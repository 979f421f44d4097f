// Least form until experience levels are built: the call is noted.
#include "characters/level_up_check.h"

#include "shell/service_calls.h"

void PC_CheckLevelUp(int row) { ServiceCall_Note("PC_CheckLevelUp(%d)", row); }
