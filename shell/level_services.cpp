#include "shell/level_services.h"

#include "creatures/monster_data.h"
#include "objects/gobj.h"
#include "render/view.h"
#include "shell/control_pc.h"
#include "shell/game_math.h"
#include "shell/script_shell_services.h"
#include "shell/service_calls.h"

int32_t gPlayerTarget = -1;
int32_t gMouseHoldWord = 0;
int32_t gInputWord = 0;
int32_t gFollowedCreature = -1;
int32_t gLastUnderWater = 0;
int32_t gPCLookAngles[8][3];
int32_t gPCTalkByte[8];
uint8_t gCombatFlag = 0;

namespace {
constexpr float kFollowBack = 3200.0f;   // camera distance behind the followed creature
constexpr float kFollowUp = 1300.0f;     // and above its feet
constexpr float kFollowLookUp = 800.0f;  // the point of the body it looks at
}  // namespace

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
void View_SetFollowedCreature(int row) { gFollowedCreature = row; }
// Least form until the follow camera is built: the camera stands behind and above the
// creature, looking at its body.
void View_FollowCreature(CardView* view, int row) {
    if (!view || row < 0 || row >= MAX_MONSTER || !Monster[row].inUse || !Monster[row].obj) return;
    const float* base = Monster[row].obj->base;
    const int heading = static_cast<int>(Monster[row].angles[1]) & 1023;
    const float ahead[3] = {gSinTable[heading], 0.0f, gCosTable[heading]};
    const float eye[3] = {base[0] - ahead[0] * kFollowBack, base[1] + kFollowUp, base[2] - ahead[2] * kFollowBack};
    const float target[3] = {base[0], base[1] + kFollowLookUp, base[2]};
    float f[3] = {target[0] - eye[0], target[1] - eye[1], target[2] - eye[2]};
    Vec3_NormalizeSafe(f);
    float r[3] = {f[2], 0.0f, -f[0]};
    Vec3_NormalizeSafe(r);
    float u[3];
    Vec3_Cross(f, r, u);
    for (int k = 0; k < 3; ++k) {
        view->position[k] = eye[k];
        view->matrix[k * 3 + 0] = r[k];
        view->matrix[k * 3 + 1] = u[k];
        view->matrix[k * 3 + 2] = f[k];
    }
    Mat3_Transpose(view->matrix, view->transposed);
}
void View_SetFollowedView(CardView* view) {}
void View_SetFollowFlags(int follow, int thirdPerson) {}
void View_SetFogDistance(float distance) {}
void View_SetPosition(const float* point) {}
void Level_ResetWords() {}
void Level_ResetStayCounters() {}
void HUD_ResetStayWords() {}
void PC_ResetLevelSlot(int slot) {
    if (slot >= 0 && slot < 8) gPCTalkByte[slot] = 1;
}
void PC_SetLookAngles(int row, float pitch, float heading, float roll) {
    if (row < 0 || row >= 8) return;
    gPCLookAngles[row][0] = static_cast<int32_t>(pitch);
    gPCLookAngles[row][1] = static_cast<int32_t>(heading);
    gPCLookAngles[row][2] = static_cast<int32_t>(roll);
}
