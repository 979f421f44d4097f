// Creature services the event code uses that the creature code does not provide yet. Least
// form: casts are noted.
#pragma once

#include <cstdint>

constexpr int16_t kAIStateDormant = 13;  // waiting to be woken
// AI state and previous AI state of each creature row.
extern int16_t gMonsterAIState[240];
extern int16_t gMonsterPrevAIState[240];
// Schedules or applies one cast of `visual` (with spell row `spellRow`) from caster to target.
void CastSpellAt(int caster, int target, int visual, int spellRow, float delay, float aim, int sound, int launch,
                 int hold);
