/*
 * Turns raw millisecond readings into a smoothed frame time and keeps the game's time of day.
 * FrameClock_Tick averages the last seven intervals, caps the result and then applies the
 * slow-motion factor to the shared frame globals, while its return value stays unscaled. The world
 * clock counts game seconds, and WorldTime_Advance derives hour, minute and daylight from that
 * count; the two setters end in it as well, so the derived fields follow each change.
 */
#include "shell/frame_clock.h"

#include "net/net_state.h"
#include "platform/sys/sys.h"

int32_t gFrameMs = 0;
float gFrameSec = 0.0f;
float gTimeScale = 1.0f;
int32_t gSlowMotionState = 0;
float gSlowMotionTimer = 0.0f;
uint32_t gFrameClockNow = 0;
WorldClock gWorldClock = {0, 0, 12, 0, 0, 0, 0, 0.0f, 1.0f, -1};

namespace {
constexpr float kSlowMotionSeconds = 60.0f;
int32_t s_ring[kFrameRingSize] = {-1, -1, -1, -1, -1, -1, -1};
int s_ringNext = 0;
uint32_t s_lastFrame = 0;
int32_t s_unscaledAverage = 0;
}  // namespace

void FrameClock_Reset(int32_t offsetMs) {
    uint32_t now = plat::GetFrameClockMs();
    gFrameClockNow = now;
    s_lastFrame = now - static_cast<uint32_t>(offsetMs);
    for (int32_t& slot : s_ring) slot = -1;
}

int32_t FrameClock_Tick() {
    if (s_lastFrame == 0) FrameClock_Reset(0);
    uint32_t now = plat::GetFrameClockMs();
    // The unsigned subtraction stays right when the millisecond counter wraps.
    int32_t interval = static_cast<int32_t>(now - s_lastFrame);
    s_lastFrame = now;
    gFrameClockNow = now;

    s_ring[s_ringNext] = interval;
    s_ringNext = (s_ringNext + 1) % kFrameRingSize;
    int64_t sum = 0;
    // Empty slots take the current interval, so a restart does not drag the average down. After a
    // reset, 20 ms gives 20; a following 34 ms gives (6 x 20 + 34) / 7 = 22.
    for (int32_t& slot : s_ring) {
        if (slot == -1) slot = interval;
        sum += slot;
    }
    int32_t average = static_cast<int32_t>(sum / kFrameRingSize);
    if (average > kFrameMsCap) average = kFrameMsCap;
    s_unscaledAverage = average;
    gFrameMs = average;
    gFrameSec = average * 0.001f;

    // Only a single player or the host moves the factor and the timer; other machines just apply
    // them.
    bool authority = !gNetState.running || gNetState.isHost;
    bool scale = false;
    if (authority) {
        // gFrameSec is still unscaled here, so the 60 seconds are real time and the fall from 1.0
        // to 0.35 takes about 0.65 seconds.
        if (gSlowMotionState == 1) {
            gTimeScale -= gFrameSec;
            if (gTimeScale < kSlowMotionFloor) gTimeScale = kSlowMotionFloor;
            gSlowMotionTimer -= gFrameSec;
            if (gSlowMotionTimer < 0.0f) {
                gSlowMotionTimer = 0.0f;
                gSlowMotionState = -1;
            }
            scale = true;
        } else if (gSlowMotionState == -1) {
            gTimeScale += gFrameSec;
            if (gTimeScale > 1.0f) {
                gTimeScale = 1.0f;
                gSlowMotionState = 0;
                return s_unscaledAverage;
            }
            scale = true;
        }
    } else {
        scale = gSlowMotionState != 0;  // the host's state and factor arrive by message
    }
    if (scale) {
        gFrameMs = static_cast<int32_t>(static_cast<float>(s_unscaledAverage) * gTimeScale);
        gFrameSec = gFrameSec * gTimeScale;
    }
    return s_unscaledAverage;
}

void FrameClock_ResetTimeScale() {
    gSlowMotionState = 0;
    gSlowMotionTimer = 0.0f;
    gTimeScale = 1.0f;
}

void FrameClock_StartSlowMotion() {
    gSlowMotionTimer += kSlowMotionSeconds;
    gSlowMotionState = 1;
}

void WorldTime_SetRate(int32_t rate) { gWorldClock.rate = rate; }

void WorldTime_Advance(int32_t realMs) {
    WorldClock& w = gWorldClock;
    // A rate of zero or less stops the clock instead of dividing by it.
    if (w.rate > 0) {
        // At rate 12, 100 ms give 1200 / 1000 = 1 game second, which costs 83 ms; the other 17
        // wait in the remainder, so short frames lose no time.
        uint32_t total = static_cast<uint32_t>(w.remainder + realMs);
        uint32_t d = static_cast<uint32_t>(static_cast<uint64_t>(w.rate) * total / 1000u);
        w.seconds += d;
        w.remainder = static_cast<int32_t>(total - static_cast<uint32_t>(1000ull * d / static_cast<uint32_t>(w.rate)));
    }
    w.second = static_cast<int32_t>(w.seconds % 60);
    w.minute = static_cast<int32_t>((w.seconds / 60) % 60);
    w.hour = static_cast<int32_t>((w.seconds / 3600) % 24);
    w.hhmm = w.hour * 100 + w.minute;
    WorldTime_UpdateDaylight();
    int32_t wholeHours = static_cast<int32_t>(w.seconds / 3600);
    if (wholeHours != w.lastHour) w.lastHour = wholeHours;
}

void WorldTime_SetSeconds(uint32_t seconds) {
    gWorldClock.seconds = seconds;
    gWorldClock.remainder = 0;
    gWorldClock.lastHour = -1;
    WorldTime_Advance(0);
}

void SetWorldTime(int32_t ddhhmm) {
    // 11230 is day 1, 12:30, or 60 x (30 + 60 x 36) = 131400 seconds.
    int32_t mm = ddhhmm % 100;
    int32_t hh = (ddhhmm / 100) % 100;
    int32_t dd = ddhhmm / 10000;
    WorldTime_SetSeconds(static_cast<uint32_t>(60 * (mm + 60 * (hh + 24 * dd))));
}

void WorldTime_UpdateDaylight() {
    // Minutes become hundredths of an hour and the afternoon is mirrored: 18:30 is 1850, then 550,
    // which gives a daylight of about 0.23.
    float t = static_cast<float>(gWorldClock.minute) / 60.0f * 100.0f + static_cast<float>(gWorldClock.hour) * 100.0f;
    if (t > 1200.0f) t = 2400.0f - t;
    float daylight = t / 2400.0f;
    if (daylight < 0.0f) daylight = 0.0f;
    if (daylight > 1.0f) daylight = 1.0f;
    gWorldClock.daylight = daylight;
    gWorldClock.nightlight = 1.0f - daylight;
}
