// The fight operation: the one melee attack of every creature. It picks the weapon (handing
// bows, thrown weapons and staffs over to their operations), the attack from the weapon
// style or the model kind and the running combo, starts the attack animation and queues the
// events that later resolve the blows and play the swings. Single player or host only.
#pragma once

#include <cstdint>

// Weapon style of each party row: 0 brawl, 1 one-handed, 2 two-handed, 3 daggers, 4 two
// swords, 5 staff or polearm, 6 martial arts.
extern int32_t gPCWeaponStyle[8];

// Starts row's melee attack at `target` (preferred row or -1); `combo` 0 or the combo code
// the caller continues with.
void OPFIGHT(int row, int target, int combo);
// Throws the weapon of `weaponSet` at the row's target; 0 when nothing was done.
int ThrowMonsterWeapon(int row, int weaponSet);
// 0 when a thrown object flies freely from `row` to creature `target`, else -1.
int ThrowLineClear(int row, int target, float radius);
