// The frame clock (smoothed frame time with slow motion) and the world clock (time of day).
#pragma once

#include <cstdint>

extern int32_t gFrameMs;     // frame time in milliseconds, slow motion applied
extern float gFrameSec;      // frame time in seconds, slow motion applied
extern float gTimeScale;     // slow-motion factor, 0.35 to 1.0
extern int32_t gSlowMotionState;   // 1 slowing down, -1 speeding up, 0 off
extern float gSlowMotionTimer;     // seconds left in slow motion
extern uint32_t gFrameClockNow;    // the millisecond clock at the last tick

constexpr int kFrameRingSize = 7;          // intervals averaged into the frame time
constexpr int32_t kFrameMsCap = 100;       // no frame advances the game by more than this
constexpr float kSlowMotionFloor = 0.35f;

// Restarts the averaging: the next tick measures from now - offsetMs.
void FrameClock_Reset(int32_t offsetMs);
// Measures one frame; returns the capped average before slow motion.
int32_t FrameClock_Tick();
void FrameClock_ResetTimeScale();
// Starts (or prolongs) the slow-motion spell effect: 60 more seconds of slow time.
void FrameClock_StartSlowMotion();

struct WorldClock {
    uint32_t seconds;     // game seconds since day 0, 00:00
    int32_t remainder;    // real milliseconds not yet turned into game seconds
    int32_t rate;         // game seconds per real second
    int32_t second, minute, hour;
    int32_t hhmm;         // hour x 100 + minute
    float daylight;       // 0 at midnight, 0.5 at noon
    float nightlight;     // 1 - daylight
    int32_t lastHour;     // whole-hour count seen last, -1 after a set
};
extern WorldClock gWorldClock;

void WorldTime_SetRate(int32_t rate);
void WorldTime_Advance(int32_t realMs);
void WorldTime_SetSeconds(uint32_t seconds);
// DDHHMM: day, hour and minute packed in decimal.
void SetWorldTime(int32_t ddhhmm);
void WorldTime_UpdateDaylight();
