/*
 * Stores the controlled creature's row, which starts at 0.
 */
#include "shell/control_pc.h"

int32_t gControlPC = 0;
