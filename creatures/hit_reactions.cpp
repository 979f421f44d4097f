// Least forms until the real operations land: each call is noted.
#include "creatures/hit_reactions.h"

#include "creatures/monster_data.h"
#include "shell/service_calls.h"

void PlayMonsterHurtAnim(int row, int amount, int damageMode) {
    ServiceCall_Note("PlayMonsterHurtAnim(%d, %d, %d)", row, amount, damageMode);
}

void ReactMonsterToHit(int attacker, int row, int amount, const float* origin) {
    ServiceCall_Note("ReactMonsterToHit(%d, %d, %d)", attacker, row, amount);
}

void StunMonster(int row, int32_t time, int stateAnim) {
    ServiceCall_Note("StunMonster(%d, %d, %d)", row, time, stateAnim);
}

void SetMonsterRestState(int row, int32_t time, int stateAnim) {
    ServiceCall_Note("SetMonsterRestState(%d, %d, %d)", row, time, stateAnim);
}

void StartMonsterBlocking(int row) { ServiceCall_Note("StartMonsterBlocking(%d)", row); }

void StopMonsterBlocking(int row) {
    ServiceCall_Note("StopMonsterBlocking(%d)", row);
    if (Monster_RowInTable(row) && Monster[row].actionState == ACTION_BLOCKING) Monster[row].actionState = ACTION_FREE;
}

int RevivePC(int row, int slot) {
    ServiceCall_Note("RevivePC(%d, %d)", row, slot);
    return -1;
}

void SetMoveAwayGoal(int row, int other, float distance, int flags) {
    ServiceCall_Note("SetMoveAwayGoal(%d, %d, %g, %d)", row, other, static_cast<double>(distance), flags);
}

int PCUseItemOnContact(int row, int target) {
    ServiceCall_Note("PCUseItemOnContact(%d, %d)", row, target);
    return -1;
}
