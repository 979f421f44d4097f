// Least form of the dynamic light factor: full strength until the shell's lighting options
// set it (that work replaces this file).
#include "shell/light_factor.h"

float gDynamicLightFactor = 1.0f;
