// The fight operation: the one melee attack of every creature. It picks the weapon (handing
// bows, thrown weapons and staffs over to their operations), the attack from the weapon
// style or the model kind and the running combo, starts the attack animation and queues the
// events that later resolve the blows and play the swings. Single player or host only.
#pragma once

#include <cstdint>

// Starts row's melee attack at `target` (preferred row or -1); `combo` 0 or the combo code
// the caller continues with.
void OPFIGHT(int row, int target, int combo);
// Throws the weapon of `weaponSet` at the row's target; 0 when nothing was done.
int ThrowMonsterWeapon(int row, int weaponSet);
// 0 when a thrown object flies freely from `row` to creature `target`, else -1.
int ThrowLineClear(int row, int target, float radius);
// The thrown-weapon event: the weapon hanging at the thrower's attach code `key` leaves the
// hand and flies at `target` (a row or -1) as missile `kind` at `speed` units a second.
void LaunchThrownWeapon(int row, int target, int kind, float speed, int key);
