// Bloom and toon screen effects: the two full-screen passes the level frame runs over the
// 3D world before the HUD. Their effects are read from "Shaders/" and their render targets
// live in the default pool, so both are released before a device reset and made again
// after it. A card whose pixel shaders are below 2.0 gets neither; below 3.0 no toon.
#pragma once

#include <cstdint>

#include "render/bloom.h"  // the per-frame calls of the level frame

extern int32_t gToonEffectSwitch;  // 1 at start; the "TOONOFF" switch makes it 0

// Reads the bloom effect file; bloom is on when it loads. Logs the skip on a card with
// pixel shaders below 2.0. A missing or damaged file leaves bloom off silently.
void Bloom_CreateEffect();
// The same for the toon effect (pixel shaders 3.0).
void Toon_CreateEffect();
// The scene texture (and, with toon, the bloom result texture), screen-sized in the display
// format, and the saved back buffer. Nothing while bloom is off; a target that cannot be
// made turns bloom off so the world is drawn straight to the back buffer.
void Bloom_CreateRenderTargets();
void Bloom_ReleaseRenderTargets();
// Release an effect and clear its flag (null effects are fine).
void Bloom_ReleaseEffect();
void Toon_ReleaseEffect();
