// Frame begin, end and present.
#include "render/card_frame.h"

#include "render/card_device.h"
#include "render/card_draw.h"
#include "render/card_local.h"
#include "render/card_state.h"
#include "render/cursor.h"
#include "render/model_manager.h"
#include "render/overlay.h"
#include "render/screen.h"
#include "shell/debug_log.h"
#include "shell/entry.h"

using namespace plat;

// Opens a frame, closes it and shows it on screen, with gCardInScene tracking whether a device
// scene is open. A begin while the flag is set resets the states but opens no second scene, and an
// end while it is clear presents nothing. The timer is stopped at the start and started again at
// the end when it was found running. Card_EndFrame also finishes canvas copies, queued fills and a
// requested screenshot before Card_RenderScene presents.
int32_t gCardInScene = 0;
int32_t gScreenshotRequest = 0;
int32_t gScreenshotCounter = 0;

namespace {

constexpr float kMenuClearDepth = 0.0f;  // the far value of the depth convention

// Both flags are set only when the timer was found running, so Card_EndFrame does not start one
// that was already off.
int32_t s_pausedByFrame = 0;
int32_t s_resumeTimer = 0;

void PauseTimer() {
    if (Card_TimerIsActive()) {
        Card_SetTimerActive(2);
        s_pausedByFrame = s_resumeTimer = 1;
    } else {
        s_pausedByFrame = s_resumeTimer = 0;
    }
}

void BeginDeviceScene() {
    if (GfxDevice* d = Card_Device()) d->BeginScene();
}

}  // namespace

void Card_BeginFrame() {
    PauseTimer();
    Card_ResetRenderStates();
    if (!gCardInScene) {
        BeginDeviceScene();
        Card_DropFinishedOverlays();
    }
    gCardInScene = 1;
}

void Card_BeginSceneOnly() {
    PauseTimer();
    Card_ResetRenderStates();
    if (!gCardInScene) BeginDeviceScene();
    gCardInScene = 1;
}

void Card_EndScene() {
    if (gCardInScene)
        if (GfxDevice* d = Card_Device()) d->EndScene();
    gCardInScene = 0;
}

int Card_EndFrame() {
    if (Card_TimerIsActive()) {
        Card_SetTimerActive(2);
        s_pausedByFrame = s_resumeTimer = 1;
    }
    if (gCardInScene) {
        Card_EndScene();
        // The copies run between scenes; the queued fills are draws, so they get a short scene of
        // their own.
        Card_FlushCanvasCopies();
        Card_FlushKeyedCopies();
        BeginDeviceScene();
        Card_DrawQueuedFills();
        if (GfxDevice* d = Card_Device()) d->EndScene();
        Card_DropFinishedOverlays();
        // Read after the fills and before the present, so the saved picture holds the finished
        // frame.
        if (gScreenshotRequest && gScreenshotBuffer) {
            Card_ReadBackBufferFull(gScreenshotBuffer);
            gScreenshotCounter = Screenshot_NextFreeNumber(gScreenshotCounter);
            Screenshot_Save(gScreenshotCounter);
            ++gScreenshotCounter;
            gScreenshotRequest = 0;
        }
        Card_RenderScene();
    }
    // Dropped even when nothing was saved, so a request does not carry over to a later frame.
    gScreenshotRequest = 0;
    gCardInScene = 0;
    int result = 0;
    if (s_pausedByFrame) {
        s_pausedByFrame = 0;
        if (s_resumeTimer) Card_SetTimerActive(1);
    }
    return result;
}

void Card_RenderScene() {
    Cursor_Animate();
    GfxDevice* d = Card_Device();
    if (!d) return;
    if (Screen_IsFullScreen()) {
        if (d->Present(nullptr, nullptr) == GFXERR_DEVICELOST) {
            DebugLog("Card_RenderScene(): *** DEVICE LOST ERROR ***  CALLING> QRTZ_LostDevice_Reset()");
            QRTZ_LostDevice_Reset();
        }
        return;
    }
    Rect src{0, 0, API.clientWidth, API.clientHeight};
    // A client area of 800x600 at (100, 50) gives 100, 50, 900, 650 here.
    Rect dst{API.clientX, API.clientY, API.clientX + API.clientWidth, API.clientY + API.clientHeight};
    if (d->Present(&src, &dst) == GFXERR_DEVICELOST)
        DebugLog("Card_RenderScene(): *** DEVICE LOST ERROR ***  <GDI MODE> CALLING> QRTZ_DeviceLost_Reset()");
}

void UIFrame_Begin(int pollNetwork) {
    IdleService();
    Card_BeginFrame();
    ZEMGranny_RecenterClocks();
    Card_Clear(kClearAll, 0, 0, 0, 0, 0, 0, 0, kMenuClearDepth);
    if (pollNetwork) Multi_CheckForMessages();
}

void UIFrame_End() { Card_EndFrame(); }
