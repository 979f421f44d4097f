// Clocks, sleeping and the layer's settings.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <cstdlib>
#include <string>
#include <thread>

#include "platform/sys/sys.h"

namespace plat {
namespace {

using SteadyClock = std::chrono::steady_clock;
// The common zero point of GetMilliseconds and GetPerformanceCounter, taken while the program's
// statics are initialized.
const SteadyClock::time_point s_epoch = SteadyClock::now();

int FixedFrameMs() {
    // Read once, at the first call, so a later change of the setting has no effect. Text that is
    // not a number gives 0, and 0 or less turns the fixed clock off.
    static const int fixed = [] {
        std::string v = Setting("VORNAK_FIXED_FRAME_MS");
        int ms = v.empty() ? 0 : std::atoi(v.c_str());
        return ms > 0 ? ms : 0;
    }();
    return fixed;
}

}  // namespace

std::string Setting(const char* name, const char* fallback) {
    const char* v = std::getenv(name);
    return (v && *v) ? std::string(v) : std::string(fallback);
}

// `*seed` is left alone when the result is false. Base 0 lets the text choose its notation: "0x10"
// gives 16 and "010" gives 8.
bool Setting_RandSeed(uint32_t* seed) {
    std::string v = Setting("VORNAK_RAND_SEED");
    if (v.empty()) return false;
    *seed = static_cast<uint32_t>(std::strtoul(v.c_str(), nullptr, 0));
    return true;
}

void StartupMark_Write() {
    static bool s_written = false;
    if (s_written) return;
    // Set before the path is looked at, so a missing setting or a failed open is not tried again
    // by later calls.
    s_written = true;
    const std::string path = Setting("VORNAK_STARTUP_MARK");
    if (path.empty()) return;
    struct timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    if (FILE* f = std::fopen(path.c_str(), "w")) {
        std::fprintf(f, "%lld %u\n",
                     static_cast<long long>(now.tv_sec) * 1000000000LL + static_cast<long long>(now.tv_nsec),
                     Pump_PassCount());
        std::fclose(f);
    }
}

uint32_t GetMilliseconds() {
    // The 32-bit result wraps after about 49.7 days; the unsigned difference of two readings stays
    // right across one wrap.
    auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(SteadyClock::now() - s_epoch);
    // Start away from zero, as a system clock would, so that "time 0" never means "unset".
    return static_cast<uint32_t>(elapsed.count()) + 1000u;
}

namespace {
const uint32_t* s_testFrameClock = nullptr;
}

void FrameClock_SetSourceForTest(const uint32_t* clock) { s_testFrameClock = clock; }

uint32_t GetFrameClockMs() {
    if (s_testFrameClock) return *s_testFrameClock;
    int fixed = FixedFrameMs();
    // Time follows the pass count and not the real clock: with 16 ms a frame, pass 10 reads 1000 +
    // 10 * 16 = 1160.
    if (fixed > 0) return 1000u + Pump_PassCount() * static_cast<uint32_t>(fixed);
    return GetMilliseconds();
}

uint64_t GetPerformanceCounter() {
    return static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(SteadyClock::now() - s_epoch).count());
}

uint64_t GetPerformanceFrequency() { return 1000000000ull; }

void SleepMs(uint32_t milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }

uint32_t ProcessId() { return static_cast<uint32_t>(::getpid()); }

intptr_t NamedMutex_Create(const char* name) {
    std::string dir = Setting("XDG_RUNTIME_DIR", "/tmp");
    std::string path = dir + "/" + name + ".lock";
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return 0;
    // Advisory and shared: a second instance is not refused.
    ::flock(fd, LOCK_SH | LOCK_NB);
    // Shifted by one because 0 reports failure here, while 0 is also a valid descriptor. The
    // descriptor is left open, since closing it would drop the lock.
    return fd + 1;
}

}  // namespace plat
