// Least form until the level services choose the controlled character.
#include "shell/controlled_pc.h"

int32_t gControlPC = 0;
