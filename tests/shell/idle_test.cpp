/*
 * Checks recovery from a lost graphics device and the release of the network transfer lock. A loss
 * is injected into the platform layer, the next frame's present notices it, and
 * QRTZ_LostDevice_Reset releases resources, resets the device and restores them, logging each step
 * to debug.log. The tests read that log back and compare it with the global state. The log is
 * cleared after the card is opened, so it holds just the recovery.
 */
#include <gtest/gtest.h>

#include "net/net_state.h"
#include "platform/gfx/gfx.h"
#include "render/card_device.h"
#include "render/shadow_volumes.h"
#include "tests/render/card_fixture.h"
#include "shell/debug_log.h"
#include "shell/entry.h"
#include "shell/game_loop.h"
#include "shell/idle.h"
#include "tests/support/game_run.h"

namespace {
// Reads the file afresh on every call, so a result holds what was logged up to that moment and
// does not grow with later lines.
vxtest::GameRun Log() {
    vxtest::GameRun run;
    run.log = vxtest::ReadLines("debug.log");
    return run;
}
}  // namespace

TEST(LostDevice, RecoveryRunsInOrder) {
    // Recovery needs a full-screen mode: with 0 the reset logs one line and returns, as the next
    // test shows.
    gFullScreen = 3;
    ASSERT_TRUE(cardtest::OpenCard(cardtest::Backend::Gl));
    // Gives the shadow buffers known sizes before the loss, so that the restored capacities can be
    // compared with them.
    Shadow_ReserveIndices(300);
    Shadow_ReserveVertices(900);
    plat::Gfx_InjectDeviceLoss();
    DebugLog_Clear();
    // The present of this frame reports the loss and runs the recovery.
    Card_BeginFrame();
    // Ending the frame presents it, so the whole recovery has finished when this call returns and
    // the log can be read.
    Card_EndFrame();
    vxtest::GameRun run = Log();
    // The order matters: a device reset fails while default-pool resources are still held, so
    // everything is released first, and it is recreated only once the device is back.
    EXPECT_TRUE(run.hasInOrder({
        "Card_RenderScene(): *** DEVICE LOST ERROR ***  CALLING> QRTZ_LostDevice_Reset()",
        "QRTZ_LostDevice_Reset(): BEGIN",
        "QRTZ_LostDevice_Reset(): PAUSE MUSIC",
        "QRTZ_LostDevice_Reset(): TEST COOPERATIVE LEVEL LOOP BEGIN",
        "QRTZ_LostDevice_Reset(): TEST COOPERATIVE LEVEL *DEVICE READY FOR RESET*",
        "QRTZ_LostDevice_Reset(): DONE GRANNY",
        "QRTZ_LostDevice_Reset(): SET TIMER THREAD INACTIVE",
        "QRTZ_LostDevice_Reset(): SHOW MOUSE FALSE",
        "QRTZ_LostDevice_Reset(): CALLING> QRTZ_LostDevice_ReleaseResources()",
        "QRTZ_LostDevice_ReleaseResources(): BEGIN",
        "QRTZ_LostDevice_ReleaseResources(): RELEASE VIDEO SURFACE",
        "QRTZ_LostDevice_ReleaseResources(): FREE MOUSE POINTERS",
        "QRTZ_LostDevice_ReleaseResources(): RELEASE BLOOM RENDER TARGET",
        "QRTZ_LostDevice_ReleaseResources(): RELEASE BLOOM EFFECT",
        "QRTZ_LostDevice_ReleaseResources(): RELEASE SHADOW BUFFERS",
        "QRTZ_LostDevice_ReleaseResources(): RELEASE TEMP VERTEX BUFFER",
        "QRTZ_LostDevice_ReleaseResources(): DONE",
        "QRTZ_LostDevice_Reset(): CALLING> CC_ResetCardForNewResolution()",
        "QRTZ_LostDevice_Reset(): CALLING> QRTZ_LostDevice_RestoreResources()",
        "QRTZ_LostDevice_RestoreResources(): BEGIN",
        "QRTZ_LostDevice_RestoreResources(): RECREATE MOUSE POINTERS",
        "QRTZ_LostDevice_ReleaseResources(): RECREATE BLOOM EFFECT",
        "QRTZ_LostDevice_RestoreResources(): RECREATE BLOOM RENDER TARGET",
        "QRTZ_LostDevice_RestoreResources(): RECREATE SHADOW BUFFERS",
        "QRTZ_LostDevice_RestoreResources(): LOAD CARD ASSETS",
        "QRTZ_LostDevice_RestoreResources(): DONE",
        "QRTZ_LostDevice_Reset(): CLEAR VIDEO BUFFERS",
        "QRTZ_LostDevice_Reset(): USE MOUSE POINTER MPNTR_PNTR",
        "QRTZ_LostDevice_Reset(): INIT GRANNY",
        "QRTZ_LostDevice_Reset(): RESUME MUSIC",
        "QRTZ_LostDevice_Reset(): DONE",
    })) << run.logText();
    // find gives -1 when no line matches, so this demands that no reference count was off during
    // the release.
    EXPECT_EQ(run.find("QRTZ_LostDevice_ReleaseResources():: **** REFCOUNT ERROR: 0 > 0 ****"), -1);
    // The shadow buffers come back at their old sizes, and the device works again.
    EXPECT_EQ(Shadow_IndexCapacity(), 300);
    EXPECT_EQ(Shadow_VertexCapacity(), 900);
    EXPECT_EQ(Card_Device()->TestCooperativeLevel(), plat::GFX_OK) << run.logText();
}

TEST(LostDevice, WindowedModeOnlyLogsAndFailedResetExits) {
    gFullScreen = 0;
    DebugLog_Clear();
    QRTZ_LostDevice_Reset();
    // Compares the entire log, which shows that no recovery step ran in windowed mode.
    EXPECT_EQ(Log().log, std::vector<std::string>{"QRTZ_LostDevice_Reset(): GDI MODE EXIT"});

    // A default-pool resource that nobody releases makes the reset fail.
    gFullScreen = 3;
    // Set to a running state first, so that GS_EXIT below can only come from the failed reset.
    gGameState = GS_MAIN;
    ASSERT_TRUE(cardtest::OpenCard(cardtest::Backend::Gl));
    plat::GfxBuffer* stray = nullptr;
    // The buffer is in the default pool and unknown to the recovery's own release step, so it is
    // still held when the reset is tried.
    ASSERT_EQ(Card_Device()->CreateVertexBuffer(64, plat::USAGE_DYNAMIC, plat::FVF_XYZ, plat::POOL_DEFAULT, &stray),
              plat::GFX_OK);
    plat::Gfx_InjectDeviceLoss();
    DebugLog_Clear();
    Card_BeginFrame();
    Card_EndFrame();
    EXPECT_EQ(gGameState, GS_EXIT);
    vxtest::GameRun run = Log();
    // The failure must be the last line logged: after it nothing is restored, and the game state
    // alone tells the main loop to leave.
    EXPECT_EQ(run.log.back(), "QRTZ_LostDevice_Reset(): CC_ResetCardForNewResolution() *FAILURE*");
    EXPECT_EQ(run.find("QRTZ_LostDevice_RestoreResources(): BEGIN"), -1);
}

// The lock ends in different ways by role: the host drops it when no player is marked as pending,
// a joiner when its session has ended.
TEST(IdleService, TransferLockHoldsUntilTheTransferEnds) {
    // The host with nobody left waiting ends the transfer at once.
    gNetState = {};
    gNetState.running = 1;
    gNetState.isHost = 1;
    gNetState.transferLock = 1;
    IdleService();
    EXPECT_EQ(gNetState.transferLock, 0);

    // A joiner whose session ended is freed.
    gNetState.isHost = 0;
    // The call above cleared the lock, so it is set again; running is still 1 from the host case.
    gNetState.transferLock = 1;
    gNetState.sessionEnded = 1;
    IdleService();
    EXPECT_EQ(gNetState.transferLock, 0);

    // The host keeps holding while a player still waits; a close request gets out.
    gNetState = {};
    gNetState.running = 1;
    gNetState.isHost = 1;
    gNetState.transferLock = 1;
    gNetPlayerTable.transferPending[3] = 1;
    // Queued before the call, since the pending player keeps the lock at 1 and the close request
    // is what lets IdleService return. The lock stays set and gQuitGame carries the request on to
    // the caller.
    plat::PostQuitMessage(0);
    IdleService();
    EXPECT_EQ(gNetState.transferLock, 1);
    EXPECT_EQ(gQuitGame, 1);
    gNetState = {};
}
