#include "shell/spoke.h"

int32_t gSpokeNumber = 0;
int32_t gEntryPoint = 0;
int32_t gInLevel = 0;
