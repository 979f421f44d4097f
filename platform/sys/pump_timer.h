// Window-less timers taken by the message pump. A timer falls due every `period`
// milliseconds; the pump's pass posts one timer message for it (MSG_TIMER, window 0, the
// timer's id in wParam), and dispatching that message calls the timer's procedure. The
// procedures therefore run on the thread that pumps, between its other messages, and never
// on a thread of their own (the periodic timer of timer.h does that).
//
// At most one tick of a timer waits in the queue: a timer that falls due while its last
// tick is still unpumped posts nothing more, and the next tick is due a period after the
// last one was dispatched. A slow pump thus sees fewer ticks, never a burst of them.
//
// These calls belong to the thread that pumps the messages; they take no lock.
#pragma once

#include <cstdint>

namespace plat {

// `id` is the timer's id; `nowMs` the millisecond clock when its tick was taken.
using PumpTimerProc = void (*)(uint32_t id, uint32_t nowMs);

// Starts timer `id` (nonzero): its first tick is due `periodMs` (at least 1) from now. An id
// that runs already is started afresh with the new period and procedure; a tick of its old
// run still waiting is dropped. Returns `id`, or 0 when `id` or `proc` is 0.
uint32_t PumpTimer_Start(uint32_t id, uint32_t periodMs, PumpTimerProc proc);
// Stops timer `id` and drops its waiting tick. False when no timer of that id runs.
bool PumpTimer_Kill(uint32_t id);
bool PumpTimer_Running(uint32_t id);
// Stops every timer (shut-down and tests).
void PumpTimer_KillAll();

// Test hook: while set, the timers read *clock instead of the millisecond clock (null
// restores it).
void PumpTimer_SetClockForTest(const uint32_t* clock);

}  // namespace plat
