#include "screens/stay_screens.h"

#include "creatures/monster_data.h"
#include "render/card_device.h"
#include "render/card_frame.h"
#include "render/card_pending.h"
#include "render/screen.h"
#include "screens/moonbridge_screen.h"
#include "shell/debug_log.h"
#include "shell/entry.h"
#include "shell/game_loop.h"
#include "shell/idle.h"
#include "shell/level_services.h"
#include "shell/service_calls.h"
#include "shell/stay.h"

namespace {
constexpr int kScreenGameMenu = 19;
constexpr int kScreenMoonbridge = 17;

// The game menu until the save and load screen exists: a left click chooses to leave the
// world (the state the stay leaves through), Escape goes back to the game. Ends as well when
// the world must stop (a spoke change, a left world, a closed window).
void GameMenu_Run(int row) {
    DebugLog("GAME MENU: OPEN (PC %d)", row);
    Mouse_ResetButtons();
    while (!gQuitGame) {
        if (gD3DActive) Card_BeginFrame();
        IdleService();
        Mouse_ClearFields();
        Mouse_Update(2);
        Input_UpdateFrame(2);
        int command = Input_ReadMenuCommand();
        if (gD3DActive) Card_EndFrame();
        if (Level_FrameShouldStop()) break;
        if (command == MENUCMD_LEFTCLICK) {
            DebugLog("GAME MENU: LEAVE THE WORLD");
            gGameState = GS_HOSTQUIT;
            break;
        }
        if (command == MENUCMD_ESCAPE) {
            DebugLog("GAME MENU: BACK TO THE GAME");
            break;
        }
    }
}
}  // namespace

// Least form until the saved-games work (the game menu's save screen) and the head-up display work
// (the other modal screens): the call is noted and only the game menu and the moonbridge page
// (with the two values of its request) run.
void Modal_Run(PCRecord* record, int row, int code) {
    ServiceCall_Note("Modal_Run(%d, %d)", row, code);
    if (code == kScreenGameMenu) GameMenu_Run(row);
    if (code == kScreenMoonbridge) Moonbridge_Run(row, gStayScreen17Gate, gStayScreen17Bits);
}
void UI_AllocViewBuffers() {}
void UI_FreeViewBuffers() {}
