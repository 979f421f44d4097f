#include <gtest/gtest.h>

#include "net/net_state.h"
#include "platform/sys/sys.h"
#include "shell/frame_clock.h"

namespace {
uint32_t s_now = 5000;

class FrameClockTest : public ::testing::Test {
protected:
    void SetUp() override {
        plat::FrameClock_SetSourceForTest(&s_now);
        FrameClock_ResetTimeScale();
        FrameClock_Reset(0);
    }
    void TearDown() override { plat::FrameClock_SetSourceForTest(nullptr); }
    int32_t Tick(uint32_t ms) {
        s_now += ms;
        return FrameClock_Tick();
    }
};
}  // namespace

TEST_F(FrameClockTest, FirstTickFillsTheRing) {
    EXPECT_EQ(Tick(30), 30);
    EXPECT_EQ(gFrameMs, 30);
    EXPECT_FLOAT_EQ(gFrameSec, 0.030f);
    // The average moves by a seventh of each change.
    EXPECT_EQ(Tick(37), 31);
}

TEST_F(FrameClockTest, LongStallIsCappedForSevenTicks) {
    Tick(16);
    EXPECT_EQ(Tick(2000), kFrameMsCap);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(Tick(16), kFrameMsCap) << i;
    EXPECT_EQ(Tick(16), 16);
}

TEST_F(FrameClockTest, ResetForgetsTheLoadingTime) {
    Tick(20);
    s_now += 9000;
    FrameClock_Reset(0);
    EXPECT_EQ(Tick(20), 20);
}

TEST_F(FrameClockTest, SlowMotionRampsDownHoldsAndReturns) {
    FrameClock_StartSlowMotion();
    int ms = 0;
    // 10 ms frames: the scale falls by 0.01 per tick to its floor after 0.65 s.
    while (gTimeScale > kSlowMotionFloor && ms < 2000) ms += (Tick(10), 10);
    EXPECT_NEAR(ms, 650, 20);
    EXPECT_EQ(gFrameMs, static_cast<int32_t>(10 * kSlowMotionFloor));
    // A second cast while slow adds another minute.
    FrameClock_StartSlowMotion();
    EXPECT_GT(gSlowMotionTimer, 100.0f);
    while (gSlowMotionState == 1 && ms < 200000) ms += (Tick(100), 100);
    EXPECT_NEAR(ms, 120000, 600);  // the ring lags the change of frame length a little
    while (gSlowMotionState == -1 && ms < 250000) ms += (Tick(10), 10);
    EXPECT_EQ(gTimeScale, 1.0f);
    EXPECT_EQ(gFrameMs, 10);
}

TEST_F(FrameClockTest, JoinerAppliesTheHostsFactorOnly) {
    gNetState.running = 1;
    gNetState.isHost = 0;
    gSlowMotionState = 1;
    gTimeScale = 0.5f;
    Tick(20);
    EXPECT_EQ(gTimeScale, 0.5f);  // not ramped here
    EXPECT_EQ(gFrameMs, 10);
    gNetState = {};
}

TEST(WorldClock, SetAndAdvance) {
    SetWorldTime(1000);
    EXPECT_EQ(gWorldClock.seconds, 36000u);
    EXPECT_EQ(gWorldClock.hhmm, 1000);
    SetWorldTime(21830);
    EXPECT_EQ(gWorldClock.seconds, 239400u);
    EXPECT_EQ(gWorldClock.hhmm, 1830);

    // Rate 12 with 16 ms frames: no real time is lost to rounding.
    WorldTime_SetRate(12);
    WorldTime_SetSeconds(0);
    for (int i = 0; i < 1000; ++i) WorldTime_Advance(16);
    EXPECT_EQ(gWorldClock.seconds, 192u);  // 16 s of real time
    EXPECT_LT(gWorldClock.remainder, 84);   // the fraction is carried, never more than a game second

    SetWorldTime(2359);
    WorldTime_Advance(5000);  // one game minute
    EXPECT_EQ(gWorldClock.hhmm, 0);
    EXPECT_EQ(gWorldClock.lastHour, 24);

    WorldTime_SetRate(0);  // a stopped clock, not a division by zero
    WorldTime_Advance(1000);
    WorldTime_SetRate(12);
}

TEST(WorldClock, Daylight) {
    struct Case { int32_t time; float daylight; } cases[] = {{0, 0.0f}, {1200, 0.5f}, {600, 0.25f}, {1800, 0.25f}, {2330, 0.5f / 24}};
    for (const auto& c : cases) {
        SetWorldTime(c.time);
        EXPECT_NEAR(gWorldClock.daylight, c.daylight, 1e-5) << c.time;
        EXPECT_NEAR(gWorldClock.nightlight, 1.0f - c.daylight, 1e-5);
    }
}
