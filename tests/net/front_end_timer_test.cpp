// The front end's timers run their procedures from the idle service's message pump, on the
// game thread; the connection wait's id is kept in gConnectWaitTimer while it runs.
#include <gtest/gtest.h>

#include <thread>

#include "net/front_end_services.h"
#include "platform/sys/pump_timer.h"
#include "shell/idle.h"

namespace {

// Drives the timers with a clock that the tests set by hand, so a tick depends only on the clock's
// value and a call to PumpMessages. The procedures capture nothing and report through these
// file-level variables, which are reset before each test.
int sTicks = 0;
std::thread::id sTickThread;

class FrontEndTimers : public ::testing::Test {
protected:
    // The timers read this through a pointer, so assigning to it moves time on. TearDown must take
    // the pointer back before the fixture is destroyed.
    uint32_t clock = 0;
    void SetUp() override {
        sTicks = 0;
        plat::PumpTimer_SetClockForTest(&clock);
    }
    void TearDown() override {
        plat::PumpTimer_KillAll();
        plat::PumpTimer_SetClockForTest(nullptr);
    }
};

TEST_F(FrontEndTimers, TheConnectionWaitTicksFromThePumpUntilKilled) {
    const auto proc = [](uint32_t id, uint32_t) {
        EXPECT_EQ(id, static_cast<uint32_t>(kConnectWaitTimerId));
        ++sTicks;
        sTickThread = std::this_thread::get_id();
    };
    ASSERT_EQ(FrontEnd_StartTimer(kConnectWaitTimerId, 1000, proc), 5u);
    EXPECT_EQ(gConnectWaitTimer, 5u);
    // One short of the 1000 interval, so the pump must not tick yet; at exactly 1000 it ticks
    // once.
    clock = 999;
    PumpMessages();
    EXPECT_EQ(sTicks, 0);
    clock = 1000;
    PumpMessages();
    EXPECT_EQ(sTicks, 1);
    EXPECT_EQ(sTickThread, std::this_thread::get_id());
    FrontEnd_KillTimer(kConnectWaitTimerId);
    EXPECT_EQ(gConnectWaitTimer, 0u);
    clock = 5000;
    PumpMessages();
    EXPECT_EQ(sTicks, 1);
}

TEST_F(FrontEndTimers, OtherTimersLeaveTheConnectionWaitAlone) {
    const auto proc = [](uint32_t, uint32_t) { ++sTicks; };
    // Zero and negative ids are refused with 0, the same value that marks no running wait.
    EXPECT_EQ(FrontEnd_StartTimer(0, 10, proc), 0u);
    EXPECT_EQ(FrontEnd_StartTimer(-3, 10, proc), 0u);
    ASSERT_EQ(FrontEnd_StartTimer(kConnectWaitTimerId, 1000, proc), 5u);
    ASSERT_EQ(FrontEnd_StartTimer(6, 4000, proc), 6u);
    FrontEnd_KillTimer(6);
    FrontEnd_KillTimer(6);  // no longer running: nothing happens
    EXPECT_EQ(gConnectWaitTimer, 5u);
    EXPECT_TRUE(plat::PumpTimer_Running(5));
    EXPECT_FALSE(plat::PumpTimer_Running(6));
}

}  // namespace
