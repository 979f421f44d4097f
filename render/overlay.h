// The overlay queue that carries the software canvas to the back buffer.
#pragma once

#include <cstdint>

extern int32_t gOverlayPersist;      // keep overlays across buffer flips (the fatal-error box)
extern int32_t gOverlayRepeatCount;  // frames an overlay is repeated
