// The spell rules the effect system hands a carried spell to: ApplySpellEffect when a
// travelling visual reaches its goal, StartLastingSpell for each touch of a lasting visual.
// Both run only in single player or on the host.
#pragma once

#include <cstdint>

// Applies spell row `spellId` from the caster to the target object or point.
void ApplySpellEffect(int32_t spellId, int32_t casterTag, int32_t targetTag, const float* point);
// One touch of a lasting visual on a creature: adds to (or opens) the caster's entry for it.
void StartLastingSpell(int32_t spellId, int32_t casterTag, int32_t targetTag, const float* point, float measure,
                       float scale);
