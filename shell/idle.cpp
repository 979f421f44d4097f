#include "shell/idle.h"

#include "platform/sys/sys.h"
#include "shell/entry.h"

void PumpMessages() {
    plat::Pump_BeginPass();
    plat::Message msg;
    while (plat::PeekMessage(&msg)) {
        if (msg.type == plat::MSG_QUIT) {
            gQuitGame = 1;
            gExitStatus = static_cast<int32_t>(msg.wParam);
            continue;
        }
        plat::DispatchMessage(msg);
    }
}
