#include "screens/stay_screens.h"

#include "render/screen.h"
#include "shell/game_loop.h"
#include "shell/service_calls.h"

namespace {
constexpr int kScreenGameMenu = 19;
}

void Modal_Run(PCRecord* record, int row, int code) {
    ServiceCall_Note("Modal_Run(%d, %d)", row, code);
    if (code == kScreenGameMenu) gGameState = GS_HOSTQUIT;
}
void LockPick_Run(int row) {}
void UI_AllocViewBuffers() {}
void UI_FreeViewBuffers() {}
bool UI_IsWideScreen() { return gScreenWidth * 1024 > gScreenHeight * 1280; }
