// Per-frame regeneration: the party's hit points, a hero's mana, its countdowns and item
// timers, and the recharge of self-recharging weapons.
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

// Mana, countdowns, item cooldowns and weapon recharge of the hero in party row `row`, by
// `frameSeconds`. Once per creature update; a network client handles only its own heroes.
void PC_RegenTick(int row, float frameSeconds);
// The equipped self-recharging weapons among a monster's carried items; host or single
// player only.
void Creature_RechargeItems(int row, float frameSeconds);
