// The window-less timers of the message pump: a table of timers by id, ticks posted by the
// pump's pass and taken back by its dispatch.
#include "platform/sys/pump_timer.h"

#include <map>

#include "platform/sys/sys.h"
#include "platform/sys/sys_local.h"

namespace plat {
namespace {

struct PumpTimer {
    uint32_t periodMs = 1;
    PumpTimerProc proc = nullptr;
    uint32_t dueMs = 0;
    uint32_t run = 0;      // which start of the id this is: a tick of an earlier run is stale
    bool pending = false;  // a tick of this run waits in the queue
};

std::map<uint32_t, PumpTimer> s_timers;
uint32_t s_runs = 0;
const uint32_t* s_testClock = nullptr;

uint32_t Now() { return s_testClock ? *s_testClock : GetMilliseconds(); }

// Wrap-safe: has the clock reached `due`?
bool Reached(uint32_t now, uint32_t due) { return static_cast<int32_t>(now - due) >= 0; }

}  // namespace

uint32_t PumpTimer_Start(uint32_t id, uint32_t periodMs, PumpTimerProc proc) {
    if (id == 0 || proc == nullptr) return 0;
    if (periodMs == 0) periodMs = 1;
    PumpTimer& t = s_timers[id];
    t.periodMs = periodMs;
    t.proc = proc;
    t.dueMs = Now() + periodMs;
    t.run = ++s_runs;
    t.pending = false;
    return id;
}

bool PumpTimer_Kill(uint32_t id) { return s_timers.erase(id) != 0; }

bool PumpTimer_Running(uint32_t id) { return s_timers.count(id) != 0; }

void PumpTimer_KillAll() { s_timers.clear(); }

void PumpTimer_SetClockForTest(const uint32_t* clock) { s_testClock = clock; }

void PumpTimer_PostDue() {
    const uint32_t now = Now();
    for (auto& [id, t] : s_timers) {
        if (t.pending || !Reached(now, t.dueMs)) continue;
        t.pending = true;
        t.dueMs = now + t.periodMs;
        PostMessage(0, MSG_TIMER, id, static_cast<intptr_t>(t.run));
    }
}

void PumpTimer_Dispatch(const Message& message) {
    auto it = s_timers.find(static_cast<uint32_t>(message.wParam));
    if (it == s_timers.end() || !it->second.pending || it->second.run != static_cast<uint32_t>(message.lParam))
        return;  // killed or restarted since the tick was posted
    it->second.pending = false;
    const uint32_t now = Now();
    it->second.dueMs = now + it->second.periodMs;  // a period after the tick taken
    // The procedure may kill or start timers: nothing of the table is held across the call.
    const PumpTimerProc proc = it->second.proc;
    proc(it->first, now);
}

}  // namespace plat
