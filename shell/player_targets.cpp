// Least forms until the player's targeting and actions are built: each call is noted.
#include "shell/player_targets.h"

#include "creatures/monster_data.h"
#include "shell/service_calls.h"

int32_t gPCTargetLock[kPlayerRows];
int32_t gPowerAttackCharge[kPlayerRows];
int32_t gPowerAttackTimer[kPlayerRows];
int32_t gAimedTag = 0;

void Player_UpdateTargets(CardView* view, int row) { ServiceCall_Note("Player_UpdateTargets(%d)", row); }
void Player_ActionAttack(int row) { ServiceCall_Note("Player_ActionAttack(%d)", row); }
int Player_UpdatePowerAttack(int row) {
    ServiceCall_Note("Player_UpdatePowerAttack(%d)", row);
    return 0;
}
void Player_RequestBlock(int row) { ServiceCall_Note("Player_RequestBlock(%d)", row); }
void Player_UseItem(int row, int target, int slot) {
    ServiceCall_Note("Player_UseItem(%d, %d, %d)", row, target, slot);
}
void Player_UseTarget(int row, int32_t tag) { ServiceCall_Note("Player_UseTarget(%d, 0x%x)", row, tag); }
void Player_CycleTarget(int row) { ServiceCall_Note("Player_CycleTarget(%d)", row); }

float NPC_TalkRange(int row) {
    if (row < 0 || row >= MAX_MONSTER) return 4096.0f;
    switch (Monster[row].monsterNumber) {
        case 55:
        case 90:
        case 96:
            return 8192.0f;
        case 59:
        case 101:
        case 102:
        case 103:
        case 121:
        case 122:
        case 132:
        case 134:
        case 137:
        case 147:
            return 20480.0f;
        default:
            return 4096.0f;
    }
}

int HUD_DrawMiniMapClock(int row, int nextField) {
    ServiceCall_Note("HUD_DrawMiniMapClock(%d)", row);
    return nextField;
}
