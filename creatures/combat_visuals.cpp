// Least forms until the real operations land: each call is noted.
#include "creatures/combat_visuals.h"

#include "creatures/monster_data.h"
#include "shell/service_calls.h"

float GetChestHeight(int row) {
    ServiceCall_Note("GetChestHeight(%d)", row);
    return 0.0f;
}

int GetShieldAttachPoint(int row) {
    ServiceCall_Note("GetShieldAttachPoint(%d)", row);
    return -1;
}

void LaunchMonsterToMonsterEffect(int attacker, int target, int effect, int a, int b, float distance) {
    ServiceCall_Note("LaunchMonsterToMonsterEffect(%d, %d, %d, %d, %d, %g)", attacker, target, effect, a, b,
                     static_cast<double>(distance));
}

void LaunchWeaponHitEffect(int attacker, int target, int hitKind) {
    ServiceCall_Note("LaunchWeaponHitEffect(%d, %d, %d)", attacker, target, hitKind);
}

void LaunchBlockFlash(int attacker, int defender, int guard) {
    ServiceCall_Note("LaunchBlockFlash(%d, %d, %d)", attacker, defender, guard);
}

void LaunchCasterEffect(int caster, int target, int effect, int sound, int spellId) {
    ServiceCall_Note("LaunchCasterEffect(%d, %d, %d, %d, %d)", caster, target, effect, sound, spellId);
}

void LaunchGroundEffect(int row, int effect, int sound, int spellId, float distance) {
    ServiceCall_Note("LaunchGroundEffect(%d, %d, %d, %d, %g)", row, effect, sound, spellId,
                     static_cast<double>(distance));
}

void LaunchEffectAtCreature(int source, int target, int effect) {
    ServiceCall_Note("LaunchEffectAtCreature(%d, %d, %d)", source, target, effect);
}

void PlayDeathPuff(int row) { ServiceCall_Note("PlayDeathPuff(%d)", row); }
