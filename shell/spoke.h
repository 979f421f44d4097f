// The spoke (world segment) being played and its entry point.
#pragma once

#include <cstdint>

extern int32_t gSpokeNumber;
extern int32_t gEntryPoint;
extern int32_t gInLevel;  // 1 from InitLevel until the world is left
