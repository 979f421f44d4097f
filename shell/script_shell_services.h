// Shell services the event code uses that the shell does not provide yet. Least forms: the
// PC hand modes are held here until their owner replaces them.
#pragma once

#include <cstdint>

#include "shell/audio.h"       // Sound_PlayAt, Sound_Stop
#include "shell/control_pc.h"  // gControlPC, the controlled character
#include "shell/spoke.h"       // Level_RequestSpokeChange

constexpr int kHandModeRows = 8;
extern int32_t gPCHandMode[kHandModeRows];      // 6: an item of the inventory is in use
extern int32_t gPCReadyData[kHandModeRows];     // the inventory slot the hand mode uses


