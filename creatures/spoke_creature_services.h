// Creature services the spoke loader and the stay call use: the random-encounter timing of the
// spoke and ComputePCOwnerIndexes, a least form until the multiplayer work.
#pragma once

#include <cstdint>

#include "creatures/creature_lifecycle.h"

// Random-encounter timing (ms and world units).
struct EncounterTiming {
    int32_t retryDelay;
    int32_t distance;
    int32_t idleInterval;
    int32_t afterEncounter;
    int32_t next;
};
extern EncounterTiming gEncounterTiming;

void ComputePCOwnerIndexes();
