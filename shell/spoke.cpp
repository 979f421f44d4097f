#include "shell/spoke.h"

// gSpokeNumber is defined with the other spoke words in spoke_state.cpp.
int32_t gEntryPoint = 0;
