// Least forms until the real operations land: each call is noted.
#include "creatures/conditions.h"

#include "creatures/monster_data.h"
#include "shell/service_calls.h"

const char* const AttachPointNames[kAttachPointNames] = {};

int FindMonsterCondition(int row, int type) {
    ServiceCall_Note("FindMonsterCondition(%d, %d)", row, type);
    return -1;
}

int FindFreeConditionSlot(int row) {
    ServiceCall_Note("FindFreeConditionSlot(%d)", row);
    return -1;
}

int PickConditionSlotToEvict(int row) {
    ServiceCall_Note("PickConditionSlotToEvict(%d)", row);
    return 0;
}

void ApplyMonsterCondition(int row, int type, int add, int32_t value) {
    ServiceCall_Note("ApplyMonsterCondition(%d, %d, %d, %d)", row, type, add, value);
}

int AdjustMonsterCondition(int row, int type, int subtract, int32_t value) {
    ServiceCall_Note("AdjustMonsterCondition(%d, %d, %d, %d)", row, type, subtract, value);
    return -1;
}

void RemoveMonsterCondition(int row, int slot) { ServiceCall_Note("RemoveMonsterCondition(%d, %d)", row, slot); }

int RemoveMonsterConditionType(int row, int type) {
    ServiceCall_Note("RemoveMonsterConditionType(%d, %d)", row, type);
    return 0;
}

void RemoveAllMonsterConditions(int row) { ServiceCall_Note("RemoveAllMonsterConditions(%d)", row); }

void UpdateMonsterConditions(int row) { (void)row; }

void ApplyConditionByAttack(int row, int attacker, int type, int32_t duration) {
    ServiceCall_Note("ApplyConditionByAttack(%d, %d, %d, %d)", row, attacker, type, duration);
}

void ApplyConditionBlastArea(int attacker, int reactionTarget, const float* centre, float outer, float inner, int type,
                             const int32_t* dice, int damageType, int flags) {
    ServiceCall_Note("ApplyConditionBlastArea(%d, %d, %g, %g, %d, %d, %d)", attacker, reactionTarget,
                     static_cast<double>(outer), static_cast<double>(inner), type, damageType, flags);
}

void ApplyAuraArea(int caster, const float* centre, float radius, int amount, int kind) {
    ServiceCall_Note("ApplyAuraArea(%d, %g, %d, %d)", caster, static_cast<double>(radius), amount, kind);
}

void LaunchMonsterEffect(int row, int effect, int32_t flags) {
    ServiceCall_Note("LaunchMonsterEffect(%d, %d, %d)", row, effect, flags);
}

void StartConditionVisualA(int row) { ServiceCall_Note("StartConditionVisualA(%d)", row); }

void StartConditionVisualB(int row) { ServiceCall_Note("StartConditionVisualB(%d)", row); }

void StartConditionVisualC(int row) { ServiceCall_Note("StartConditionVisualC(%d)", row); }

void StartConditionVisualD(int row) { ServiceCall_Note("StartConditionVisualD(%d)", row); }

void StartConditionVisualE(int row) { ServiceCall_Note("StartConditionVisualE(%d)", row); }

void StartConditionFlames(int row, int32_t duration, int conditionType) {
    ServiceCall_Note("StartConditionFlames(%d, %d, %d)", row, duration, conditionType);
}
