// Melee hit resolution: what one blow does when its event fires (hit, miss, parry, shield
// block, damage and the blow's side effects), and the reach tests every distance rule of
// melee and ranges shares. Single player or host only.
#pragma once

#include <cstdint>

// Hit flags in the high half of a melee-hit event's parameter.
enum : int32_t {
    HITF_DOUBLE_FIRST = 0x1,  // the first of a double blow
    HITF_SWEEP = 0x2,
    HITF_SECOND = 0x4,
    HITF_SNEAK = 0x8,
};

// Resolves one blow of `attacker` at `target` (-1: whoever stands in front); parameter =
// item id + (hit flags << 16); slot = the weapon's inventory or carried-item slot. 0 for a
// negative attacker, else 1.
int ResolveMeleeHit(int attacker, int target, int parameter, int attackNumber, int slot);

// The reach of the weapon in the row's first weapon slot (missile range for missile kinds).
int GetWeaponReach(int row);
int InMeleeReach(int row, int target);
int InMeleeReachPlus(int row, int target, float extra);
int InWeaponReach(int row, int target, int itemId);
// `target` is a creature row (targetIsCreature 1) or a world object index.
int InRangeOfTarget(int row, int target, float range, int targetIsCreature);
int InDistance(int row, int other, float distance);
