#include "creatures/script_creature_services.h"

#include "creatures/monster_data.h"
#include "shell/service_calls.h"

int16_t gMonsterAIState[240];
int16_t gMonsterPrevAIState[240];

void CastSpellAt(int caster, int target, int visual, int spellRow, float delay, float aim, int sound, int launch,
                 int hold) {
    ServiceCall_Note("CastSpellAt(%d, %d, %d, %d, %g, %g, %d, %d, %d)", caster, target, visual, spellRow, delay, aim,
                     sound, launch, hold);
}

