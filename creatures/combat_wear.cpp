// Least forms until the real operations land: each call is noted.
#include "creatures/combat_wear.h"

#include "creatures/monster_data.h"
#include "shell/service_calls.h"

int WearPCArmour(int row, int damage, int damageType) {
    ServiceCall_Note("WearPCArmour(%d, %d, %d)", row, damage, damageType);
    return 0;
}

void WearWeapon(int row, int damage, int itemId, int slot, int bound) {
    ServiceCall_Note("WearWeapon(%d, %d, %d, %d, %d)", row, damage, itemId, slot, bound);
}

void WearShield(int row, int damage, int damageType) {
    ServiceCall_Note("WearShield(%d, %d, %d)", row, damage, damageType);
}
