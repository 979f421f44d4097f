// Least form until the level frame is built: one frame with input, and the game menu.
#include "shell/level_frame.h"

#include "render/card_device.h"
#include "render/card_frame.h"
#include "render/card_pending.h"
#include "shell/idle.h"
#include "shell/player_input.h"
#include "shell/stay.h"

namespace {
constexpr int kScreenGameMenu = 19;
}

void Level_Frame() {
    if (gD3DActive) Card_BeginFrame();
    IdleService();
    Input_UpdateFrame(1);
    if (gReqGameMenu) {
        gReqGameMenu = 0;
        gStayPendingScreen = kScreenGameMenu;
    }
    if (gD3DActive) Card_EndFrame();
}
