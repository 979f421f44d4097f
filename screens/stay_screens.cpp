#include "screens/stay_screens.h"

#include "screens/save_load.h"
#include "shell/hud_state.h"

#include "creatures/monster_data.h"
#include "render/card_device.h"
#include "render/card_frame.h"
#include "render/card_pending.h"
#include "render/screen.h"
#include "shell/debug_log.h"
#include "shell/entry.h"
#include "shell/game_loop.h"
#include "shell/idle.h"
#include "shell/level_services.h"
#include "shell/service_calls.h"

namespace {
constexpr int kScreenSaveLoad = 19;
}  // namespace

// Code 19 runs the save and load screen with every card closed around it. The other codes are
// a least form until the head-up display work builds their screens: the call is noted.
void Modal_Run(PCRecord* record, int row, int code) {
    if (code == kScreenSaveLoad) {
        HUD_ClosePages();
        SaveLoad_Run(row, 1, 0);
        HUD_ClosePages();
        return;
    }
    ServiceCall_Note("Modal_Run(%d, %d)", row, code);
}
// The lock and trap minigame until the head-up display work builds it: the screen is left at
// once, as the player leaves it with its close box (no result goes to the host), so that the
// stay goes on with the world's frames.
void LockPick_Run(int row) {
    DebugLog("LOCK PICK: LEFT AT ONCE (PC %d)", row);
    PC_SetHandMode(row, ACTMODE_STANCE, 0, 1);
    if (row < 0 || row >= kLevelPartyRows) return;
    MonsterData& m = Monster[row];
    m.bodyState = m.actionState = m.moveState = m.actionSubState = 0;
    m.bodyTimer = m.actionTimer = 0;
}
void UI_AllocViewBuffers() {}
void UI_FreeViewBuffers() {}
