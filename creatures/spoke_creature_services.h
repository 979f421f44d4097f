// Creature services the spoke loader and the stay call whose full forms come with the
// creature update, spawning and combat. Least forms until then.
#pragma once

#include <cstdint>

// Random-encounter timing (ms and world units).
struct EncounterTiming {
    int32_t retryDelay;
    int32_t distance;
    int32_t idleInterval;
    int32_t afterEncounter;
    int32_t next;
};
extern EncounterTiming gEncounterTiming;

void Monster_InitPoisonTicks();
void Monster_ClearModelLoads();
void ShortenEncounterDelay();
void ClearMonsterRows();
void ClearLastingSpells();
void DoneMonsters();
void PreloadSpokeMonsters(int spoke);
// Makes party row `row` an active creature with its body object.
void InitPCMonsterSlot(int row);
void ClearPCMonsters();
void PCMonsterRemove(int row);
void ComputePCOwnerIndexes();
void ResetMonsterActions(int row);
void DismountMonster(int row, int mount, int a, int b);
void UnloadModels();
// Fills creature row `row` with monster `number` at the point (least form until monsters
// are created: the call is noted).
void CreateMonster(int row, int number, const float* position, const float* angles, int a, int b);
// Prepares the creatures of terrain block `block` as it enters the window (least form until
// the creatures come alive on the terrain: noted).
void Preload_Terrain_Block_Monsters(int block);
