// The least frame timer: the value is taken over at once, with no timer thread.
#include "shell/frame_timer.h"

#include "render/card_device.h"
#include "shell/debug_log.h"

namespace {
int32_t s_timerRunning = 0;
int32_t s_active = 0;
}  // namespace

int D3DTimer_Create() {
    DebugLog("D3DTimer_Create(): Begin");
    if (!gD3DActive) return 1;
    s_timerRunning = 1;
    s_active = 0;
    return 1;
}

int D3DTimer_Destroy() {
    DebugLog("D3DTimer_Destroy(): Begin");
    if (!gD3DActive) return 1;
    D3DTimer_SetActive(0);
    s_timerRunning = 0;
    return 1;
}

void D3DTimer_SetActive(int32_t value) {
    if (!gD3DActive || !s_timerRunning) return;
    s_active = value;
}

int32_t D3DTimer_GetActive() { return gD3DActive && s_timerRunning ? s_active : 0; }
