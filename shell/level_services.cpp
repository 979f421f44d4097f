#include "shell/level_services.h"

#include "shell/control_pc.h"
#include "shell/script_shell_services.h"
#include "shell/service_calls.h"

int32_t gPlayerTarget = -1;
int32_t gMouseHoldWord = 0;
int32_t gInputWord = 0;
int32_t gLastUnderWater = 0;
int32_t gPCTalkByte[8];
uint8_t gCombatFlag = 0;

void InitPCDisplay() {}
void FreePCDisplay() {}
void PC_SetHandMode(int slot, int mode, int a, int b) {
    if (slot >= 0 && slot < kHandModeRows) gPCHandMode[slot] = mode;
}
void Player_SelectFirstPC(int player) {}
void Player_SetControlledPC(int row) { ServiceCall_Note("Player_SetControlledPC(%d)", row); }
void Monster_SetActivationRange() {}
void Level_UpdateCombatFlag() {}
void ClearMouseOverTarget() {}
void ChatLog_Clear() {}
void Dialog_Reset() {}
void DialogQueue_Clear() {}
void View_SetFollowedView(CardView* view) {}
void View_SetFogDistance(float distance) {}
void View_SetPosition(const float* point) {}
void Level_ResetWords() {}
void Level_ResetStayCounters() {}
void HUD_ResetStayWords() {}
void PC_ResetLevelSlot(int slot) {
    if (slot >= 0 && slot < 8) gPCTalkByte[slot] = 1;
}
