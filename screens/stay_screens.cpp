#include "screens/stay_screens.h"

#include "screens/moonbridge_screen.h"
#include "screens/save_load.h"
#include "shell/hud_state.h"
#include "shell/service_calls.h"
#include "shell/stay.h"

namespace {
constexpr int kScreenMoonbridge = 17;
constexpr int kScreenSaveLoad = 19;
}  // namespace

// Code 19 runs the save and load screen with every card closed around it, code 17 the
// moonbridge page with the two values of its request. The other codes are a least form until
// the head-up display work builds their screens: the call is noted.
void Modal_Run(PCRecord* record, int row, int code) {
    if (code == kScreenSaveLoad) {
        HUD_ClosePages();
        SaveLoad_Run(row, 1, 0);
        HUD_ClosePages();
        return;
    }
    if (code == kScreenMoonbridge) {
        Moonbridge_Run(row, gStayScreen17Gate, gStayScreen17Bits);
        return;
    }
    ServiceCall_Note("Modal_Run(%d, %d)", row, code);
}
