// The spell rules the effect system hands a carried spell to: ApplySpellEffect when a
// travelling visual reaches its goal (single player or host only). Each touch of a lasting
// visual goes to StartLastingSpell (creatures/lasting_spells.h).
#pragma once

#include <cstdint>

// Applies spell row `spellId` from the caster to the target object or point.
void ApplySpellEffect(int32_t spellId, int32_t casterTag, int32_t targetTag, const float* point);
