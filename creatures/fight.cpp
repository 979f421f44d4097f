// The fight operation.
#include "creatures/fight.h"

#include "shell/service_calls.h"

int32_t gPCWeaponStyle[8];

void OPFIGHT(int row, int target, int combo) { ServiceCall_Note("OPFIGHT(%d, %d, %d)", row, target, combo); }
int ThrowMonsterWeapon(int row, int weaponSet) { return 0; }
int ThrowLineClear(int row, int target, float radius) { return -1; }
