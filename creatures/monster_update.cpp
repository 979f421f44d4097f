// Least form until the creature update is built: the calls are noted.
#include "creatures/monster_update.h"

#include "shell/service_calls.h"

void UpdateMonsters() { ServiceCall_Note("UpdateMonsters()"); }
void SyncMonsterObject(int row) { ServiceCall_Note("SyncMonsterObject(%d)", row); }
