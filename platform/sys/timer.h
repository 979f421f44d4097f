// The periodic timer: a callback on a thread of its own every `period` milliseconds.
#pragma once

#include <cstdint>

namespace plat {

using TimerCallback = void (*)(uint32_t id, uintptr_t user);

// Starts a periodic timer; returns its nonzero id, or 0 when it cannot start.
uint32_t Timer_Start(uint32_t periodMs, TimerCallback callback, uintptr_t user);
// Stops the timer and waits for its thread; false when the id names no running timer.
bool Timer_Kill(uint32_t id);

// How long a new timer is given to settle: `defaultMs`, or less when VORNAK_TIMER_SETTLE_MS
// says so. Our timer thread runs as soon as it starts; the wait is for timers that need it.
uint32_t Timer_SettleMs(uint32_t defaultMs);

// Test hooks: the capabilities TimerCaps reports, and a timer start that fails.
void TimerCaps_SetForTest(uint32_t minPeriod, uint32_t maxPeriod);
void Timer_FailStartForTest(bool fail);

}  // namespace plat
