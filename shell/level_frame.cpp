// Least form until the level frame is built: idle service, the world's tick and drawing,
// input, and the game menu.
#include "shell/level_frame.h"

#include "render/card_pending.h"
#include "shell/control_pc.h"
#include "shell/idle.h"
#include "shell/level_services.h"
#include "shell/level_tick.h"
#include "shell/player_input.h"
#include "shell/stay.h"

namespace {
constexpr int kScreenGameMenu = 19;
}

void Level_Frame() {
    IdleService();
    Level_UpdateCombatFlag();
    Level_UpdateAndRender(gControlPC);
    Input_UpdateFrame(1);
    if (gReqGameMenu) {
        gReqGameMenu = 0;
        gStayPendingScreen = kScreenGameMenu;
    }
    Frame_End();
}
