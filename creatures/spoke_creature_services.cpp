#include "creatures/spoke_creature_services.h"

#include "creatures/monster_data.h"
#include "shell/service_calls.h"

EncounterTiming gEncounterTiming = {10000, 5120, 240000, 30000, 0};

void ComputePCOwnerIndexes() {}
