// The light-list grid and the frame lights.
#pragma once

#include <cstdint>

constexpr int kMaxTempLights = 64;  // frame lights; more in one frame are ignored
extern int32_t gTempLightCount;

// Adds a light for the current frame; nothing when 64 frame lights exist.
void AddTempLight(const float* position, int32_t colour, float radius, float intensity, int value);
