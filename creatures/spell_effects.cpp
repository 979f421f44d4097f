// Least form until the spell rules land: each call is only noted, so that callers can be
// seen handing their spell over.
#include "creatures/spell_effects.h"

#include "shell/service_calls.h"

void ApplySpellEffect(int32_t spellRow, int32_t casterTag, int32_t targetTag, const float* point) {
    ServiceCall_Note("ApplySpellEffect(%d, 0x%x, 0x%x, %g, %g, %g)", spellRow, casterTag, targetTag, point[0], point[1],
                     point[2]);
}

void SummonCreatures(int caster, int skill, int summonLevel, int monster, int baseCount, int countRange,
                     int lifetimeSec) {
    ServiceCall_Note("SummonCreatures(%d, %d, %d, %d, %d, %d, %d)", caster, skill, summonLevel, monster, baseCount,
                     countRange, lifetimeSec);
}

void StartLastingSpell(int32_t spellId, int32_t casterTag, int32_t targetTag, const float* point, float measure,
                       float scale) {
    ServiceCall_Note("StartLastingSpell(%d, 0x%x, 0x%x, %g, %g, %g, %g, %g)", spellId, casterTag, targetTag, point[0],
                     point[1], point[2], measure, scale);
}
