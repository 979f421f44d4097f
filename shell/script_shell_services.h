// Shell services the event code uses that the shell does not provide yet. Least forms: the
// PC hand modes and the spoke-change request are held or noted here until their owners
// replace them.
#pragma once

#include <cstdint>

#include "shell/audio.h"       // Sound_PlayAt, Sound_Stop
#include "shell/control_pc.h"  // gControlPC, the controlled character

constexpr int kHandModeRows = 8;
extern int32_t gPCHandMode[kHandModeRows];      // 6: an item of the inventory is in use
extern int32_t gPCReadyData[kHandModeRows];     // the inventory slot the hand mode uses


// A requested change of spoke: arrival point relative to `piece` of the new spoke (-1 world),
// and a switch of the new spoke to set quietly on arrival (index -1 for none).
struct SpokeChangeRequest {
    int32_t pending;
    int32_t spoke;
    int32_t piece;
    float point[3];
    int32_t switchIndex;
    int32_t switchState;
};
extern SpokeChangeRequest gSpokeChangeRequest;
void Level_RequestSpokeChange(int spoke, int piece, const float* point, int switchIndex, int switchState);
