// Per-frame regeneration of the party's hit points.
#pragma once

#include <cstdint>

#include "characters/pc_breath.h"  // Creature_RefillAir
#include "characters/pc_record.h"

// Milliseconds left of each hero's combat timer (set by the creature update while the hero
// fights); regeneration is blocked while it runs.
extern int32_t gPCCombatTimer[kPartySize];
// Hit-point accumulators (seconds) of the party rows.
extern float gPCHitPointAccum[kPartySize];

// Hit points of the living party members; host or single player only. Once per level
// frame. In a network game the changed members are sent once a second.
void Party_RegenTick();

