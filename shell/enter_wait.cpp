// Waiting for Enter under the fatal-error and status-message boxes.
#include "platform/input/input.h"
#include "render/card_device.h"
#include "render/card_frame.h"
#include "render/mouse_fields.h"
#include "render/typed_text.h"
#include "shell/bindings.h"
#include "shell/entry.h"
#include "shell/frame_timer.h"
#include "shell/idle.h"

namespace {

constexpr int kVirtualKeyEnter = 0x0D;

bool EnterDown() { return plat::GetAsyncKeyState(kVirtualKeyEnter) != 0; }

// Runs frames until Enter is `down` (or the window is closed, which ends every wait).
void WaitWhileEnter(bool down) {
    while (EnterDown() == down && !gQuitGame) {
        if (gD3DActive) Card_BeginFrame();
        IdleService();
        if (gD3DActive) Card_EndFrame();
    }
}

}  // namespace

void WaitForEnterKey() {
    if (gFatalErrorThrows) return;
    int timerWasOn = D3DTimer_GetActive();
    if (timerWasOn) D3DTimer_SetActive(0);
    WaitWhileEnter(true);
    WaitWhileEnter(false);
    WaitWhileEnter(true);
    if (timerWasOn) D3DTimer_SetActive(1);
    IdleService();
    Input_PollKeys();
    Mouse_ResetButtons();
}
