// Least forms until the real operations land: each call is noted.
#include "creatures/attack_specials.h"

#include "creatures/monster_data.h"
#include "shell/service_calls.h"

int32_t gDeathStrikeKilled;

void ApplyAttackSpecials(int victim, int attacker, int itemId, int damage, int missile) {
    ServiceCall_Note("ApplyAttackSpecials(%d, %d, %d, %d, %d)", victim, attacker, itemId, damage, missile);
}
