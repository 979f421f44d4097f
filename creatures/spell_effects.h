// The spell rules the effect system hands a carried spell to: ApplySpellEffect when a
// travelling visual reaches its goal (single player or host only). Each touch of a lasting
// visual goes to StartLastingSpell (creatures/lasting_spells.h).
#pragma once

#include <cstdint>

// Applies the effect of spell row `spellRow` (a row of gSpellData, -1 none) cast by the
// tagged caster on the tagged target or at `point`. Single player or host only.
void ApplySpellEffect(int32_t spellRow, int32_t casterTag, int32_t targetTag, const float* point);
// Summons `baseCount` plus a value below `countRange` of monster number `monster` beside the
// caster as its companions, capped by the summons the caster and the world already hold; a
// party caster's `lifetimeSec` grows with its skill at `summonLevel`.
void SummonCreatures(int caster, int skill, int summonLevel, int monster, int baseCount, int countRange,
                     int lifetimeSec);
// How long spell row `spellRow` lasts, in ms, when `caster` casts it: the time its condition,
// status, burning weapon, charm or summoned companions are given before a target's
// resistance and distance shorten it; a duration rolled on dice counts its lowest roll. 0 for
// a spell that gives nothing lasting.
int SpellEffect_Duration(int32_t spellRow, int caster);
