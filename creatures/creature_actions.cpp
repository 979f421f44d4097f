// Least forms until the creature actions are built: each call is noted.
#include "creatures/creature_actions.h"

#include "shell/service_calls.h"

void StartFleeing(int row, int from, int time) { ServiceCall_Note("StartFleeing(%d, %d, %d)", row, from, time); }
void CharmMonster(int target, int caster, int duration) {
    ServiceCall_Note("CharmMonster(%d, %d, %d)", target, caster, duration);
}
void TryDeathStrike(int target, int attacker, int flags) {
    ServiceCall_Note("TryDeathStrike(%d, %d, %d)", target, attacker, flags);
}
void TryKnockOut(int target, int attacker, int flags) {
    ServiceCall_Note("TryKnockOut(%d, %d, %d)", target, attacker, flags);
}
