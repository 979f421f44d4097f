// Least form until the equipment wear of a fight is built: the call is noted.
#include "creatures/combat_wear.h"

#include "shell/service_calls.h"

void WearShield(int row, int damage, int damageType) {
    ServiceCall_Note("WearShield(%d, %d, %d)", row, damage, damageType);
}
