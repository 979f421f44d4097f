// Creature services the fight, hit and damage rules call: the weapon sets.
#pragma once

#include "creatures/climbing.h"  // FinishLedgeClimb
#include "creatures/item_use.h"  // SetMonsterHitStun
// The level of spell `spellId` in the spell book (0 for an unknown id).
int SpellLevelOf(int spellId);

// 0 when the weapon in `slot` can be used on `target` now, else -1.
int PCWeaponUsableOn(int row, int target, int slot);
int MonsterWeaponUsableOn(int row, int target, int slot);
// Shows `itemId` as the row's held weapon, replacing what the weapon's attachment held.
void AttachMonsterWeapon(int row, int itemId);
// Readies the weapon of inventory `slot` (-1 none).
void PCSelectWeapon(int row, int slot);
// 2 when it switched to the second set, else 0.
int PCChooseWeaponSet(int row, int target);
// Exchanges a monster's current and alternative weapon slots.
void SwapMonsterWeaponSet(int row);
// 0 when the row holds a usable weapon afterwards, -1 when neither set is usable.
int MonsterChooseWeaponSet(int row, int target);
