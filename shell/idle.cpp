/*
 * Services the program between frames and during waits, and brings the 3D display back after its
 * device is lost. An idle call makes one pass over the frame clock, window messages, streamed
 * music and network, and repeats that pass only while a network transfer lock is set. The recovery
 * path runs strictly in order: wait for the device, shut down what depends on it, release
 * resources, reset, restore, then restart. The release step hands the shadow buffer sizes to the
 * restore step through two globals. Both waiting loops pump messages, so the window keeps
 * responding.
 */
#include "shell/idle.h"

#include "net/net_session.h"
#include "net/terrain_block_messages.h"
#include "net/net_state.h"
#include "platform/sys/sys.h"
#include "platform/gfx/gfx.h"
#include "render/card_device.h"
#include "render/card_draw.h"
#include "render/card_frame.h"
#include "render/model_draw.h"
#include "render/model_manager.h"
#include "render/overlay.h"
#include "render/screen_effects.h"
#include "render/shadow_volumes.h"
#include "render/view.h"
#include "render/cursor.h"
#include "render/screen.h"
#include "shell/debug_log.h"
#include "shell/entry.h"
#include "shell/frame_clock.h"
#include "shell/frame_timer.h"
#include "shell/game_loop.h"
#include "shell/held_wait.h"
#include "shell/input_devices.h"
#include "shell/movies.h"
#include "shell/music.h"
#include "shell/stay.h"

// Shadow buffer capacities carried from the release step to the restore step; 0 means nothing is
// reserved on restore.
int32_t gSavedShadowIndices = 0;
int32_t gSavedShadowVertices = 0;

namespace {
constexpr int kKeyF4 = 0x3E;
constexpr int kLostDeviceWaitUs = 500;
}  // namespace

void PumpMessages() {
    plat::Pump_BeginPass();
    plat::Message msg;
    while (plat::PeekMessage(&msg)) {
        // The quit message does not end the drain: the loop goes on, so messages queued behind it
        // are still dispatched in this call.
        if (msg.type == plat::MSG_QUIT) {
            gQuitGame = 1;
            gCloseRequested = 1;
            gExitStatus = static_cast<int32_t>(msg.wParam);
            continue;
        }
        plat::DispatchMessage(msg);
    }
}

void IdleService() {
    // Bit 0 is cleared by the read, so holding the key asks for one screenshot and not one per
    // call. During text entry the key is not read at all and its press bit stays as it was.
    if (gTextEntryMode == 0 && (DI_KeyPressed(kKeyF4) & 1)) gScreenshotRequest = 1;
    // The passes held still for the transfer are a wait on the other machines. The host gives
    // up on a player silent past the session's limit while it holds the transfer; a joiner
    // gives up on a host silent past it, as in every other wait on the host.
    bool waiting = false;
    HeldWait held;
    for (;;) {
        FrameClock_Tick();
        PumpMessages();
        if (gMusicOn && Music_IsStreaming()) {
            Streams_Service();
            Music_Update();
        }
        if (gNetState.running) Multi_CheckForMessages();
        // The usual way out, after a single pass. The test follows the message check, so a change
        // of the lock made by a message counts in this same pass.
        if (!gNetState.transferLock) break;
        if (gNetState.isHost) {
            // The host holds until no player slot is pending. The flags are ORed together: 0, 1, 0
            // gives 1 and the wait goes on, while all zeros sends the end message and then drops
            // the lock.
            held.Pass([](int slot) { return gNetPlayerTable.transferPending[slot] != 0; });
            int32_t pending = 0;
            for (uint8_t p : gNetPlayerTable.transferPending) pending |= p;
            if (!pending) {
                NetMsg_TMBEND();
                gNetState.transferLock = 0;
            }
        } else {
            // A joiner does not clear the lock on this branch; it waits for the lock to change
            // elsewhere or for the session to end.
            CheckJoinerSession(Stay_WaitPassMs());
        }
        // An ended session has no peer left to wait for, so the lock is dropped on either side.
        if (gNetState.sessionEnded) gNetState.transferLock = 0;
        // Holding still for the transfer; a close request still gets out.
        if (!gNetState.transferLock || gQuitGame) break;
        // The assignment inside the call sets the flag and passes true, so the wait is announced
        // once, and only when a second pass is really needed. The call after the loop takes it
        // back.
        if (!waiting) plat::Replay_WaitOnPeers(waiting = true);
    }
    if (waiting) plat::Replay_WaitOnPeers(false);
}

// Must run before the device is reset: under the Direct3D 9 rules this device interface follows, a
// reset fails while default-pool resources are still held.
void QRTZ_LostDevice_ReleaseResources() {
    DebugLog("QRTZ_LostDevice_ReleaseResources(): BEGIN");
    DebugLog("QRTZ_LostDevice_ReleaseResources(): RELEASE VIDEO SURFACE");
    int32_t remaining = bink_ReleaseVideoObjects();
    DebugLog("QRTZ_LostDevice_ReleaseResources(): FREE MOUSE POINTERS");
    FreePointers();
    DebugLog("QRTZ_LostDevice_ReleaseResources(): RELEASE BLOOM RENDER TARGET");
    Bloom_ReleaseRenderTargets();
    DebugLog("QRTZ_LostDevice_ReleaseResources(): RELEASE BLOOM EFFECT");
    Toon_ReleaseEffect();
    Bloom_ReleaseEffect();
    DebugLog("QRTZ_LostDevice_ReleaseResources(): RELEASE SHADOW BUFFERS");
    // The capacities are read while the buffers still exist, so that the restore can reserve the
    // same sizes.
    gSavedShadowIndices = Shadow_IndexCapacity();
    gSavedShadowVertices = Shadow_VertexCapacity();
    Shadow_ReleaseBuffers();
    DebugLog("QRTZ_LostDevice_ReleaseResources(): RELEASE TEMP VERTEX BUFFER");
    if (gModelDynamicVB) {
        // Release returns the references still left on the buffer. They are added to the count
        // from the video objects; a sum above 0 is logged, but does not stop the reset.
        remaining += static_cast<int32_t>(gModelDynamicVB->Release());
        // The restore step does not create this buffer again, so the null pointer and zero fill
        // count are the state later users start from.
        gModelDynamicVB = nullptr;
    }
    gModelDynamicVBUsed = 0;
    if (remaining > 0) DebugLog("QRTZ_LostDevice_ReleaseResources():: **** REFCOUNT ERROR: %d > 0 ****", remaining);
    DebugLog("QRTZ_LostDevice_ReleaseResources(): DONE");
}

// Runs only after a successful reset, since everything made here belongs to the reset device.
void QRTZ_LostDevice_RestoreResources() {
    DebugLog("QRTZ_LostDevice_RestoreResources(): BEGIN");
    DebugLog("QRTZ_LostDevice_RestoreResources(): RECREATE MOUSE POINTERS");
    LoadPointers();
    DebugLog("QRTZ_LostDevice_ReleaseResources(): RECREATE BLOOM EFFECT");
    Bloom_CreateEffect();
    Toon_CreateEffect();
    DebugLog("QRTZ_LostDevice_RestoreResources(): RECREATE BLOOM RENDER TARGET");
    Bloom_CreateRenderTargets();
    DebugLog("QRTZ_LostDevice_RestoreResources(): RECREATE SHADOW BUFFERS");
    if (gSavedShadowIndices > 0) Shadow_ReserveIndices(gSavedShadowIndices);
    if (gSavedShadowVertices > 0) Shadow_ReserveVertices(gSavedShadowVertices);
    DebugLog("QRTZ_LostDevice_RestoreResources(): LOAD CARD ASSETS");
    DebugLog("QRTZ_LostDevice_RestoreResources(): DONE");
}

void QRTZ_LostDevice_Reset() {
    if (gFullScreen == 0) {
        DebugLog("QRTZ_LostDevice_Reset(): GDI MODE EXIT");
        return;
    }
    DebugLog("QRTZ_LostDevice_Reset(): BEGIN");
    DebugLog("QRTZ_LostDevice_Reset(): PAUSE MUSIC");
    Music_Pause(1);
    DebugLog("QRTZ_LostDevice_Reset(): TEST COOPERATIVE LEVEL LOOP BEGIN");
    // Leaves the loop when the device works again or reports that it can be reset; any other
    // result sleeps and tries again. A missing device counts as working.
    for (;;) {
        FramePacing_Sleep(kLostDeviceWaitUs);
        PumpMessages();
        plat::GfxDevice* device = Card_Device();
        plat::Result result = device ? device->TestCooperativeLevel() : plat::GFX_OK;
        if (result == plat::GFX_OK || result == plat::GFXERR_DEVICENOTRESET) break;
    }
    DebugLog("QRTZ_LostDevice_Reset(): TEST COOPERATIVE LEVEL *DEVICE READY FOR RESET*");
    DebugLog("QRTZ_LostDevice_Reset(): FORMAT: %d SCREEN: %dx%d", static_cast<int>(API.displayFormat), API.pickedWidth,
             API.pickedHeight);
    Card_ClearOverlays();
    // Animations are suspended before the model system shuts down; further below it is initialised
    // before they resume.
    SuspendZEMModelAnimations();
    DebugLog("QRTZ_LostDevice_Reset(): DONE GRANNY");
    ZEMGranny_Shutdown();
    DebugLog("QRTZ_LostDevice_Reset(): SET TIMER THREAD INACTIVE");
    if (Card_TimerIsActive()) Card_SetTimerActive(2);
    DebugLog("QRTZ_LostDevice_Reset(): SHOW MOUSE FALSE");
    Cursor_Show(0);
    Cursor_Hide();
    DebugLog("QRTZ_LostDevice_Reset(): CALLING> QRTZ_LostDevice_ReleaseResources()");
    QRTZ_LostDevice_ReleaseResources();
    DebugLog("QRTZ_LostDevice_Reset(): CALLING> CC_ResetCardForNewResolution()");
    if (!CC_ResetCardForNewResolution(&API, gScreenWidth, gScreenHeight)) {
        DebugLog("QRTZ_LostDevice_Reset(): CC_ResetCardForNewResolution() *FAILURE*");
        // A failed reset ends the game through its state. The restore, the model system start and
        // the music resume are all skipped.
        gGameState = GS_EXIT;
        return;
    }
    DebugLog("QRTZ_LostDevice_Reset(): CALLING> QRTZ_LostDevice_RestoreResources()");
    QRTZ_LostDevice_RestoreResources();
    DebugLog("QRTZ_LostDevice_Reset(): CLEAR VIDEO BUFFERS");
    // Each round clears and then presents, so two rounds blank both the front and the back buffer.
    for (int i = 0; i < 2; ++i) {
        Card_Clear(kClearAll, 0, 0, 0, 0, 0, 0, 0, 0.0f);
        if (plat::GfxDevice* device = Card_Device()) device->Present(nullptr, nullptr);
    }
    DebugLog("QRTZ_LostDevice_Reset(): USE MOUSE POINTER MPNTR_PNTR");
    Cursor_Set(MPNTR_PNTR);
    DebugLog("QRTZ_LostDevice_Reset(): INIT GRANNY");
    ZEMGranny_Init();
    // The zoom is set to its own value: the call is made to apply the view again after the reset,
    // not to change it.
    Card_ViewSetZoom(&gMainView, gMainView.zoom);
    ResumeZEMModelAnimations();
    // Restarted after the long wait, so that the time spent here is not taken for one huge frame.
    FrameClock_Reset(0);
    DebugLog("QRTZ_LostDevice_Reset(): RESUME MUSIC");
    Music_Pause(0);
    DebugLog("QRTZ_LostDevice_Reset(): DONE");
}
