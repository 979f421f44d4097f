// Attack and defence values: the stateless rules of a fight. Immunity and the magic shield,
// resistance, armour and the level difference, worn values, shields and blocks, and the
// values a caster's skill, traits and level give spells.
#pragma once

#include <cstdint>

struct PCRecord;

// 0 when percent is 0 or less, else min(value, 1 + trunc(value x percent / 100)).
int ScaleByCondition(int value, float percent);
// The armour rating of an item scaled by its condition; `reduced` (may be null) is set to
// 1 when the result is below the full rating.
int GetItemWornValue(int itemId, int condition, int* reduced);
// A weapon's damage roll scaled by its condition (see GetItemWornValue), with its bounds.
int RollItemDamage(int itemId, int condition, int bonus, int unusedA, int unusedB, int* reduced, int* minimum,
                   int* maximum);

int IsProtectedNPC(int row);
int IsImmuneToDamage(int row, int damageType);
// The damage left after the row's magic shield, which loses what it swallows.
int AbsorbByMagicShield(int row, int amount);
// Percentage points of resistance a hero's traits give against a damage type.
int GetPCResistBonus(const PCRecord* pc, int damageType);
// The amount left after the row's resistance to the type (a negative type has none);
// `levelSource` and `attacker` are rows or -1.
int ApplyDamageResistance(int row, int damageType, int amount, int levelSource, int attacker);
// The damage left after the row's armour (modified by `armourModifier` percent) and the level
// difference to `attacker` (-1 none).
float ScaleDamageByLevel(int row, int attacker, int armourModifier, float amount);
// The average item level of a hero's nine worn armour slots (each at least 1); 0 for none.
int GetWornArmourLevel(int row);
// 0.75..1.25 from the hero's armour skills against the levels of the armour worn.
float GetArmourSkillFactor(int row);

int GetShieldSlot(int row);
// The worn block value of the row's shield; `hasShield` and `percent` may be null.
int GetShieldBlockValue(int row, int* hasShield, int* percent);
// 0 none, 1 a shield or natural guard, 2..4 magic guards, 5 a natural guard that stops
// missiles; `value` and `percent` may be null.
int GetBlockKind(int row, int* value, int* percent);
// The damage that passes the row's raised shield when it faces `origin`.
int BlockMeleeDamage(int row, const float* origin, int amount, int damageType);
// 1 when the tagged creature stops a missile from `origin`, -1 when it blocks it without
// stopping it, 0 when it does not block.
int CheckMonsterBlocksMissile(int32_t tag, const float* origin, float halfAngle);

float GetSpellPower(int caster, int skill, float base, float step, int spellLevel);
float GetSpellPowerValue(int caster, int skill, float value, int spellLevel);
// Raises dice[2] (count, sides, bonus) by the caster's skill margin and traits.
void ScaleSpellDice(int caster, int32_t* dice, int skill, int spellLevel);
float ScaleByLevelSteps(int row, int threshold, float value);
// 10 percent more per five levels from level 10 on (at most 20 steps); a negative row gives
// -row - 1 steps.
int ScaleByCreatureLevel(int row, int amount);
int RollCombatDice(int count, int sides, int bonus);
// The target kind of the spell at row `spellIndex` of the spell table (Spell_GetIndex); -1
// outside the table.
int GetSpellTargetKind(int spellIndex);
