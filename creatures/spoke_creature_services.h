// Creature services the spoke loader and the stay call use: the random-encounter timing of the
// spoke, each hero's order among its player's heroes, and the animation-quiet word.
#pragma once

#include <cstdint>

#include "creatures/creature_lifecycle.h"
#include "creatures/monster_data.h"

// Random-encounter timing (ms and world units).
struct EncounterTiming {
    int32_t retryDelay;
    int32_t distance;
    int32_t idleInterval;
    int32_t afterEncounter;
    int32_t next;
};
extern EncounterTiming gEncounterTiming;

// By party row: the hero's order (0, 1, ...) among the heroes of the same player in party-list
// order, -1 for a row that holds no party hero.
extern int32_t gPCOwnerIndex[kPartyRows];
// Fills gPCOwnerIndex from the party list and the heroes' owners.
void ComputePCOwnerIndexes();

// Set while a joiner builds the creature of a hero it is handed, so that the animations the
// build starts are not sent on to the other machines.
extern int32_t gMonsterAnimQuiet;
