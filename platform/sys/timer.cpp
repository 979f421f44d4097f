/*
 * Runs periodic callbacks on threads of their own and reports the period limits and settling time.
 * Timer_Start puts a record into a table under a new id, and the record's thread loops in Run
 * until its stop flag is set. Timer_Kill takes the record out and destroys it, and the destructor
 * does the stopping and joining. The table lock guards ids and map, while a record's own lock
 * guards its stop flag.
 */
#include "platform/sys/timer.h"

#include <atomic>
#include <cstdlib>
#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/sys/sys.h"

namespace plat {
namespace {

struct PeriodicTimer {
    std::thread thread;
    std::mutex lock;
    std::condition_variable wake;
    bool stop = false;

    // A timer still running at process exit is stopped here.
    ~PeriodicTimer() {
        {
            // Set under the lock, so the change cannot fall between the thread's check of the flag
            // and its sleep, which would lose the wake-up.
            std::lock_guard<std::mutex> guard(lock);
            stop = true;
        }
        wake.notify_all();
        if (thread.joinable()) thread.join();
    }
};

std::mutex s_tableLock;
std::map<uint32_t, std::unique_ptr<PeriodicTimer>> s_timers;
uint32_t s_nextId = 1;
bool s_failStart = false;
uint32_t s_capsMin = 1;
uint32_t s_capsMax = 1000000;
bool s_capsForTest = false;

void Run(PeriodicTimer* timer, uint32_t id, uint32_t periodMs, TimerCallback callback, uintptr_t user) {
    auto next = std::chrono::steady_clock::now();
    std::unique_lock<std::mutex> guard(timer->lock);
    for (;;) {
        // The deadline moves on from the last deadline, not from now, so callback time causes no
        // drift: at 10 ms, a callback running from 10 to 14 is still followed by one at 20.
        next += std::chrono::milliseconds(periodMs);
        if (timer->wake.wait_until(guard, next, [timer] { return timer->stop; })) return;
        // Unlocked during the callback so that a stop request can be set meanwhile; the next wait
        // sees it at once.
        guard.unlock();
        callback(id, user);
        guard.lock();
    }
}

}  // namespace

void TimerCaps(uint32_t* minPeriod, uint32_t* maxPeriod) {
    *minPeriod = s_capsMin;
    *maxPeriod = s_capsMax;
    // VORNAK_TIMER_MAX_MS caps the longest period the timer reports (fast headless runs).
    if (!s_capsForTest) {
        long cap = std::strtol(Setting("VORNAK_TIMER_MAX_MS").c_str(), nullptr, 10);
        if (cap > 0 && static_cast<uint32_t>(cap) < *maxPeriod) *maxPeriod = static_cast<uint32_t>(cap);
    }
}

uint32_t Timer_SettleMs(uint32_t defaultMs) {
    // VORNAK_TIMER_SETTLE_MS shortens the waits for a new timer to settle (fast headless runs).
    long ms = std::strtol(Setting("VORNAK_TIMER_SETTLE_MS").c_str(), nullptr, 10);
    return ms > 0 && static_cast<uint32_t>(ms) < defaultMs ? static_cast<uint32_t>(ms) : defaultMs;
}

void TimerCaps_SetForTest(uint32_t minPeriod, uint32_t maxPeriod) {
    s_capsMin = minPeriod;
    s_capsMax = maxPeriod;
    s_capsForTest = true;
}

void Timer_FailStartForTest(bool fail) { s_failStart = fail; }

uint32_t Timer_Start(uint32_t periodMs, TimerCallback callback, uintptr_t user) {
    if (s_failStart || !callback || periodMs == 0) return 0;
    std::lock_guard<std::mutex> guard(s_tableLock);
    uint32_t id = s_nextId++;
    auto timer = std::make_unique<PeriodicTimer>();
    PeriodicTimer* raw = timer.get();
    // The thread keeps a raw pointer, which stays valid because moving the unique_ptr into the map
    // does not move the record.
    raw->thread = std::thread(Run, raw, id, periodMs, callback, user);
    s_timers.emplace(id, std::move(timer));
    return id;
}

bool Timer_Kill(uint32_t id) {
    std::unique_ptr<PeriodicTimer> timer;
    {
        std::lock_guard<std::mutex> guard(s_tableLock);
        auto it = s_timers.find(id);
        if (it == s_timers.end()) return false;
        // Moved out so the join runs without the table lock; a callback waiting in Timer_Start
        // would otherwise block it for good. The timer's own callback must not kill it, as a
        // thread cannot join itself.
        timer = std::move(it->second);
        s_timers.erase(it);
    }
    timer.reset();  // stops and joins the thread
    return true;
}

}  // namespace plat
