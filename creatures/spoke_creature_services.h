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
void PreloadSpokeMonsters(int spoke);
void ComputePCOwnerIndexes();
void DismountMonster(int row, int mount, int a, int b);
// Prepares the creatures of terrain block `block` as it enters the window (least form until
// the creatures come alive on the terrain: noted).
void Preload_Terrain_Block_Monsters(int block);
