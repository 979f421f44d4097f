// The message pump's timers: a tick is posted by the pump's pass and its procedure runs when
// the message is dispatched, on the pumping thread; a timer keeps at most one tick waiting;
// killing or restarting a timer drops its waiting tick.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include "platform/sys/pump_timer.h"
#include "platform/sys/sys.h"

namespace {

struct Tick {
    uint32_t id, nowMs;
    std::thread::id thread;
};
// Global because a timer procedure is a plain function with no context argument. Each test clears
// it before starting timers.
std::vector<Tick> sTicks;

void Record(uint32_t id, uint32_t nowMs) { sTicks.push_back({id, nowMs, std::this_thread::get_id()}); }

// PeekMessage takes messages off the queue, so counting empties it. They are put back in their old
// order only after the loop ends; posting inside it would keep the queue from ever running dry.
int WaitingTimerMessages() {
    std::vector<plat::Message> kept;
    int timers = 0;
    plat::Message m;
    while (plat::PeekMessage(&m)) {
        timers += m.type == plat::MSG_TIMER;
        kept.push_back(m);
    }
    for (const plat::Message& k : kept) plat::PostMessage(k.window, k.type, k.wParam, k.lParam);
    return timers;
}

void Dispatch() {
    plat::Message m;
    while (plat::PeekMessage(&m)) plat::DispatchMessage(m);
}

class PumpTimers : public ::testing::Test {
protected:
    // The pump reads this field through the pointer given in SetUp, so moving time on is a plain
    // addition. TearDown has to detach it before the fixture is destroyed.
    uint32_t clock = 1000;
    void SetUp() override {
        sTicks.clear();
        plat::PumpTimer_SetClockForTest(&clock);
    }
    void TearDown() override {
        plat::PumpTimer_KillAll();
        plat::PumpTimer_SetClockForTest(nullptr);
    }
    // One pass of the pump `ms` milliseconds on, its messages dispatched.
    void PassAfter(uint32_t ms) {
        clock += ms;
        plat::Pump_BeginPass();
        Dispatch();
    }
};

TEST_F(PumpTimers, TicksEveryPeriodOnlyWhenThePumpDispatches) {
    ASSERT_EQ(plat::PumpTimer_Start(7, 100, Record), 7u);
    EXPECT_TRUE(plat::PumpTimer_Running(7));
    // Started at 1000 with a period of 100, the timer is due at 1100. This pass is at 1099.
    PassAfter(99);
    EXPECT_TRUE(sTicks.empty());
    clock += 1;
    plat::Pump_BeginPass();
    EXPECT_TRUE(sTicks.empty()) << "posted, not yet dispatched";
    Dispatch();
    ASSERT_EQ(sTicks.size(), 1u);
    EXPECT_EQ(sTicks[0].id, 7u);
    EXPECT_EQ(sTicks[0].nowMs, 1100u);
    EXPECT_EQ(sTicks[0].thread, std::this_thread::get_id());
    PassAfter(50);
    PassAfter(50);
    // The two passes reach 1150 and 1200; just the second one is due.
    EXPECT_EQ(sTicks.size(), 2u);
}

TEST_F(PumpTimers, ASlowPumpSeesOneTickNotABurst) {
    plat::PumpTimer_Start(1, 10, Record);
    plat::PumpTimer_Start(2, 10, Record);
    // Each pass finds both timers long overdue, yet nothing is dispatched in between, so ten ticks
    // could pile up.
    for (int pass = 0; pass < 5; ++pass) {
        clock += 100;
        plat::Pump_BeginPass();
    }
    EXPECT_EQ(WaitingTimerMessages(), 2);
    Dispatch();
    ASSERT_EQ(sTicks.size(), 2u);
    // Dispatch order is left open. Two ticks whose ids add up to 3 must be one from each timer.
    EXPECT_EQ(sTicks[0].id + sTicks[1].id, 3u);
    // The next tick is a period after the one taken.
    PassAfter(9);
    // The ticks were taken at 1500, so at 1509 the next is still a millisecond away.
    EXPECT_EQ(sTicks.size(), 2u);
}

TEST_F(PumpTimers, KillingOrRestartingDropsTheWaitingTick) {
    plat::PumpTimer_Start(3, 10, Record);
    plat::PumpTimer_Start(4, 10, Record);
    clock += 10;
    plat::Pump_BeginPass();
    EXPECT_TRUE(plat::PumpTimer_Kill(3));
    EXPECT_FALSE(plat::PumpTimer_Kill(3));
    EXPECT_FALSE(plat::PumpTimer_Running(3));
    // Both ticks were posted at 1010. Timer 3 loses its tick by the kill, timer 4 by this restart,
    // whose new deadline is 1060.
    plat::PumpTimer_Start(4, 50, Record);  // afresh: its first tick is 50 ms on
    Dispatch();
    EXPECT_TRUE(sTicks.empty());
    PassAfter(49);
    EXPECT_TRUE(sTicks.empty());
    PassAfter(1);
    ASSERT_EQ(sTicks.size(), 1u);
    EXPECT_EQ(sTicks[0].id, 4u);
}

TEST_F(PumpTimers, AProcedureMayKillItsOwnTimer) {
    // The lambda captures nothing, so it converts to the plain function pointer that Start takes.
    // Without the kill, the four passes would give four ticks.
    plat::PumpTimer_Start(9, 5, [](uint32_t id, uint32_t now) {
        Record(id, now);
        plat::PumpTimer_Kill(id);
    });
    for (int pass = 0; pass < 4; ++pass) {
        PassAfter(5);
    }
    EXPECT_EQ(sTicks.size(), 1u);
    EXPECT_FALSE(plat::PumpTimer_Running(9));
}

TEST_F(PumpTimers, RefusesNoIdOrNoProcedure) {
    // Zero is what Start returns on refusal, so it can't serve as an id.
    EXPECT_EQ(plat::PumpTimer_Start(0, 10, Record), 0u);
    EXPECT_EQ(plat::PumpTimer_Start(5, 10, nullptr), 0u);
    EXPECT_FALSE(plat::PumpTimer_Running(5));
}

TEST(PumpTimersRealClock, TickOnTheMillisecondClockRunsOnThePumpingThread) {
    sTicks.clear();
    plat::PumpTimer_Start(11, 1, Record);
    // Bounds the loop, so a timer that never fires fails the test instead of hanging it.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (sTicks.empty() && std::chrono::steady_clock::now() < until) {
        plat::Pump_BeginPass();
        Dispatch();
    }
    // No fixture cleans up here, and a failing ASSERT returns at once, so the timer is killed
    // first.
    plat::PumpTimer_KillAll();
    ASSERT_FALSE(sTicks.empty());
    EXPECT_EQ(sTicks[0].thread, std::this_thread::get_id());
}

}  // namespace
