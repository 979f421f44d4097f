/*
 * Runs a periodic timer whose callback takes over an on/off value posted by the game thread. A
 * post raises a request flag, the callback copies the value and lowers the flag, and the poster
 * waits for that. D3DTimer_Create starts the timer and proves the exchange works before reporting
 * success; setting, reading and verifying do nothing useful without a device and a timer id, so
 * creation must come first.
 */
#include "shell/frame_timer.h"

#include <atomic>
#include <thread>

#include "platform/sys/sys.h"
#include "platform/sys/timer.h"
#include "render/card_device.h"
#include "shell/debug_log.h"
#include "shell/idle.h"

namespace {

constexpr uint32_t kLongestDelayMs = 24;     // the timer period never exceeds this
constexpr uint32_t kSettleSpinMs = 100;      // each of the two waits around the message pump
constexpr uint32_t kVerifyTimeoutMs = 5000;  // how long the check waits for the callback

// Shared by the game thread and the timer thread. The game thread writes the requested
// value before it raises the request flag; the callback writes the active value before it
// clears the flag (release stores, acquire loads).
struct FrameTimerRecord {
    std::atomic<uint32_t> timerId{0};
    std::atomic<int32_t> failed{0};
    std::atomic<int32_t> request{0};
    std::atomic<int32_t> requested{0};
    std::atomic<int32_t> active{0};
};
FrameTimerRecord s_timer;

// Yields while waiting, and the unsigned difference survives a wrap of the counter.
void SpinMs(uint32_t ms) {
    uint32_t start = plat::GetMilliseconds();
    while (plat::GetMilliseconds() - start < ms) std::this_thread::yield();
}

// Guards the waits below: without a running callback, a raised request would never be lowered.
bool NoTimer() { return !gD3DActive || s_timer.timerId.load(std::memory_order_acquire) == 0; }

// There is room for one request only, so a caller waits for the flag to drop before it posts
// again.
void Post(int value) {
    s_timer.requested.store(value, std::memory_order_relaxed);
    s_timer.request.store(1, std::memory_order_release);
}

}  // namespace

// Runs on the timer thread. The value is stored before the flag is lowered, so a poster that sees
// the flag down also sees the new value.
void D3DTimer_Callback(uint32_t id, uintptr_t user) {
    if (!s_timer.request.load(std::memory_order_acquire)) return;
    int32_t value = s_timer.requested.load(std::memory_order_relaxed);
    if (s_timer.active.load(std::memory_order_relaxed) != value) s_timer.active.store(value, std::memory_order_relaxed);
    s_timer.request.store(0, std::memory_order_release);
}

int D3DTimer_Create() {
    DebugLog("D3DTimer_Create(): Begin");
    // No device counts as success, with no timer started.
    if (!gD3DActive) return 1;
    s_timer.timerId = 0;
    s_timer.failed = 0;
    s_timer.request = 0;
    s_timer.requested = 0;
    s_timer.active = 0;

    uint32_t minPeriod = 0, maxPeriod = 0;
    plat::TimerCaps(&minPeriod, &maxPeriod);
    if (minPeriod == 0 || maxPeriod == 0) {
        DebugLog("timeGetDevCaps(): FAIL");
        return 0;
    }
    uint32_t delay = maxPeriod < kLongestDelayMs ? maxPeriod : kLongestDelayMs;
    uint32_t resolution = minPeriod;
    DebugLog("uDelay=%d   uResolution=%d", static_cast<int>(delay), static_cast<int>(resolution));

    uint32_t id = plat::Timer_Start(delay, D3DTimer_Callback, 0);
    if (!id) {
        DebugLog("D3DTimer_Create(): FAIL");
        return 0;
    }
    // The id must be stored before the check, because D3DTimer_Verify returns 0 at once while it
    // is zero.
    s_timer.timerId.store(id, std::memory_order_release);

    const uint32_t settle = plat::Timer_SettleMs(kSettleSpinMs);
    SpinMs(settle);
    PumpMessages();
    SpinMs(settle);

    DebugLog("s_Timer_iId = %d", static_cast<int>(id));
    DebugLog("D3DTimer_Verify(): Begin");
    if (D3DTimer_Verify()) {
        DebugLog("D3DTimer_Verify(): Done");
        return 1;
    }
    DebugLog("D3DTimer_Verify(): FAIL");
    // The failed mark is set only when the check timed out and the timer could be killed; a timer
    // that never started leaves it at 0.
    if (plat::Timer_Kill(id)) {
        s_timer.timerId = 0;
        s_timer.failed = 1;
    }
    return 0;
}

int D3DTimer_Verify() {
    if (NoTimer()) return 0;
    Post(0);
    uint32_t start = plat::GetMilliseconds();
    while (s_timer.request.load(std::memory_order_acquire)) {
        if (plat::GetMilliseconds() - start > kVerifyTimeoutMs) return 0;
        std::this_thread::yield();
    }
    return 1;
}

// Has no timeout, unlike the check, and so depends on the callback still running. It must not be
// called from the timer thread, which would wait for itself.
void D3DTimer_SetActive(int value) {
    if (NoTimer()) return;
    Post(value);
    while (s_timer.request.load(std::memory_order_acquire)) std::this_thread::yield();
}

int D3DTimer_GetActive() {
    if (NoTimer()) return 0;
    return s_timer.active.load(std::memory_order_acquire);
}

int D3DTimer_Destroy() {
    DebugLog("D3DTimer_Destroy(): Begin");
    if (!gD3DActive) return 1;
    // Switching off needs the callback, so it comes before the kill.
    D3DTimer_SetActive(0);
    if (!plat::Timer_Kill(s_timer.timerId.load())) {
        DebugLog("D3DTimer_Destroy(): FAIL");
        return 0;
    }
    s_timer.timerId = 0;
    return 1;
}

int D3DTimer_Failed() { return s_timer.failed.load(); }
