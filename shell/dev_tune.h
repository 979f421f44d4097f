// The camera and map zoom keys: held key words turned into steps once per input step.
#pragma once

#include <cstdint>

constexpr int kDevTuneKeys = 6;
// One latch per key, in the order map zoom in/out, camera zoom in/out, view distance in/out.
extern int32_t gDevTuneLatch[kDevTuneKeys];
constexpr float kViewCellsMin = 48.0f;
constexpr float kViewCellsMax = 104.0f;
constexpr float kViewCellsStep = 8.0f;

// Runs the step of every newly pressed key (the camera keys every step while held).
void DevTune_Update();
