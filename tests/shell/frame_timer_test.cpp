/*
 * Runs the frame timer through create, activate and destroy and judges it by return values and by
 * the lines it writes to debug.log. Create returns 1 on success and also when there is no
 * renderer, and 0 when the start fails. The renderer flag, timer limits and start failure are
 * process-wide, so each test that changes one sets it again before it ends.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/sys/timer.h"
#include "render/card_device.h"
#include "shell/debug_log.h"
#include "shell/frame_timer.h"
#include "tests/support/game_run.h"

TEST(FrameTimer, DoesNothingWithoutTheRenderer) {
    gD3DActive = 0;
    EXPECT_EQ(D3DTimer_Create(), 1);
    EXPECT_EQ(D3DTimer_GetActive(), 0);
    D3DTimer_SetActive(1);  // returns at once
    EXPECT_EQ(D3DTimer_GetActive(), 0);
    EXPECT_EQ(D3DTimer_Destroy(), 1);
    gD3DActive = 1;
}

TEST(FrameTimer, DelayIsTheSmallerOfTheLongestPeriodAnd24) {
    // The delay is min(maxPeriod, 24): a longest period of 1000 gives 24, one of 10 gives 10.
    struct Case { uint32_t maxPeriod; const char* line; } cases[] = {
        {1000, "uDelay=24   uResolution=1"}, {10, "uDelay=10   uResolution=1"},
    };
    for (const auto& c : cases) {
        // Emptied for each case, so lines of the previous case cannot satisfy the check.
        DebugLog_Clear();
        plat::TimerCaps_SetForTest(1, c.maxPeriod);
        ASSERT_EQ(D3DTimer_Create(), 1);
        EXPECT_EQ(D3DTimer_GetActive(), 0);
        EXPECT_EQ(D3DTimer_Destroy(), 1);
        vxtest::GameRun log;
        log.log = vxtest::ReadLines("debug.log");
        EXPECT_TRUE(log.hasInOrder({"D3DTimer_Create(): Begin", c.line, "D3DTimer_Verify(): Begin",
                                    "D3DTimer_Verify(): Done", "D3DTimer_Destroy(): Begin"}))
            << log.logText();
    }
    plat::TimerCaps_SetForTest(1, 1000000);
}

TEST(FrameTimer, SetActiveWaitsForTheCallback) {
    ASSERT_EQ(D3DTimer_Create(), 1);
    // The state is read straight after the call with no wait between, so SetActive may return only
    // once the new value is in force.
    D3DTimer_SetActive(1);
    EXPECT_EQ(D3DTimer_GetActive(), 1);
    D3DTimer_SetActive(1);  // the same value still goes through the callback
    EXPECT_EQ(D3DTimer_GetActive(), 1);
    D3DTimer_SetActive(0);
    EXPECT_EQ(D3DTimer_GetActive(), 0);
    EXPECT_EQ(D3DTimer_Destroy(), 1);
    EXPECT_EQ(D3DTimer_GetActive(), 0);
}

TEST(FrameTimer, FailedStartIsReported) {
    DebugLog_Clear();
    plat::Timer_FailStartForTest(true);
    EXPECT_EQ(D3DTimer_Create(), 0);
    plat::Timer_FailStartForTest(false);
    EXPECT_EQ(vxtest::ReadLines("debug.log").back(), "D3DTimer_Create(): FAIL");
}

TEST(FrameTimer, SettleSettingOnlyShortensTheWait) {
    // The argument 100 is the upper limit: "40" shortens it to 40, "250" leaves it at 100, and
    // zero, negative, empty or non-numeric settings are ignored.
    const struct {
        const char* setting;
        uint32_t ms;
    } cases[] = {{"", 100}, {"1", 1}, {"40", 40}, {"250", 100}, {"0", 100}, {"-5", 100}, {"soon", 100}};
    for (const auto& c : cases) {
        setenv("VORNAK_TIMER_SETTLE_MS", c.setting, 1);
        EXPECT_EQ(plat::Timer_SettleMs(100), c.ms) << '"' << c.setting << '"';
    }
}
