// The on-hit specials of a blow besides its damage: the weapon's own specials, certain
// monster kinds' stuns and a party member's combat skills and traits (stun, fear, burning,
// charm, poison, freezing, death strike and more). Host or single player.
#pragma once

#include <cstdint>

// Set by ApplyAttackSpecials when its death strike killed the victim; cleared on entry.
extern int32_t gDeathStrikeKilled;

// After DamageMonster: the specials of `itemId` (0 none) and of the attacker, for a melee
// (missile 0) or missile (missile 1) hit of `damage`.
void ApplyAttackSpecials(int victim, int attacker, int itemId, int damage, int missile);
