// Melee hit resolution.
#include "creatures/melee_hit.h"

#include "shell/service_calls.h"

int ResolveMeleeHit(int attacker, int target, int parameter, int attackNumber, int slot) {
    if (attacker < 0) return 0;
    ServiceCall_Note("ResolveMeleeHit(%d, %d, %d, %d, %d)", attacker, target, parameter, attackNumber, slot);
    return 1;
}
int GetWeaponReach(int row) { return 0; }
int InMeleeReach(int row, int target) { return InMeleeReachPlus(row, target, 0.0f); }
int InMeleeReachPlus(int row, int target, float extra) { return 0; }
int InWeaponReach(int row, int target, int itemId) { return 0; }
int InRangeOfTarget(int row, int target, float range, int targetIsCreature) { return 0; }
int InDistance(int row, int other, float distance) { return 0; }
