// The defence side of a blow or a missile: the target's to-hit terms, its defence state, its
// parry (dodge) and shield chances, and the miss chance. Shared by the melee and missile hits.
#pragma once

// Adds the target's to-hit terms (helpless, stunned, hiding, busy, combat value 2) to *toHit
// and returns its defence state: 1 full, -1 half, 0 none.
int TargetDefenceState(int target, int* toHit);
// The parry (a missile's dodge) and shield-block chances of a defending target (D not 0); d is
// the attacker's level minus the target's level Lt. A missile first halves the party
// target's trait sum, rounding up.
void TargetDefenceChances(int target, int D, int d, int Lt, bool missile, float* parry, float* block);
// The miss chance from the skill S, the to-hit bonus B, the attacker's attribute 2, its level
// La and the base of the level difference, clamped to 0..95.
float MissChance(int S, int B, float attribute2, int La, int base);
