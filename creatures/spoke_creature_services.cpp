#include "creatures/spoke_creature_services.h"

#include "creatures/monster_data.h"
#include "shell/service_calls.h"

EncounterTiming gEncounterTiming = {10000, 5120, 240000, 30000, 0};

void ShortenEncounterDelay() {}
void PreloadSpokeMonsters(int spoke) { ServiceCall_Note("PreloadSpokeMonsters(%d)", spoke); }

void ComputePCOwnerIndexes() {}
void DismountMonster(int row, int mount, int a, int b) {}
void Preload_Terrain_Block_Monsters(int block) { ServiceCall_Note("Preload_Terrain_Block_Monsters(%d)", block); }
