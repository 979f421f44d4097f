// Creature services the spoke loader and the stay call whose full forms come with the
// creature update, spawning and combat. Least forms until then.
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

void ShortenEncounterDelay();
void ComputePCOwnerIndexes();
