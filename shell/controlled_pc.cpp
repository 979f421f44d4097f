// The controlled character's party row.
#include "shell/controlled_pc.h"

int32_t gControlPC = 0;
