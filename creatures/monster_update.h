// The creature update: once per tick the creature clocks, the mounts, every party row with
// its pending action request and every monster.
#pragma once

#include <cstdint>

#include "creatures/creature_lifecycle.h"

extern int32_t gCreatureTick15s;      // 1 in the frame a 15 s countdown runs out
extern int32_t gCreatureTick150;      // 1 in the frame 150 s of frame time have passed
extern int32_t gCreatureSteps;        // whole 35 ms steps this frame, at most 4
extern int32_t gCreatureRegenAmount;  // this frame's regeneration amount (0 on joiners)
extern int32_t gCreatureRegenRate;    // regeneration rate of the world time
extern int32_t gFirstCreatureUpdate;  // set by spoke loading, cleared after each update
extern int32_t gPendingExperience[8];

// One tick of every creature row.
void UpdateMonsters();
// One party row: timers, upkeep and, with the world's authority, its pending request.
void UpdatePCMonster(int row);
// Adds each living party row's pending experience to its hero record.
void AwardPendingExperience();
// -1 when a pending spell request names an invalid or empty slot, else 0.
int CheckPCRequestSlot(int row);
// Restarts the step and stream clocks (on entering a spoke).
void ResetCreatureClocks();
