// The particle system set up for a test: trig tables, the presets, an empty pool, a fixed
// seed and no world to trace against.
#pragma once

#include "objects/object_emitters.h"
#include "objects/particles.h"
#include "shell/frame_clock.h"
#include "shell/game_math.h"
#include "shell/random.h"
#include "world/bsp.h"

namespace particletest {

inline void OpenParticles() {
    TrigTables();
    InitEmitterPresets();
    InitParticles();
    gRandSeed = 12345u;
    gEmitterStepTime = 0.0f;
    gWorldGrid = nullptr;
}

// `frames` frames of `seconds` each through the frame's emitter update.
inline void RunFrames(int frames, float seconds) {
    gFrameSec = seconds;
    for (int i = 0; i < frames; ++i) UpdateEmitters();
}

// Object emitter slots in use.
inline int ObjectEmittersInUse() {
    int n = 0;
    for (const ObjectEmitterSlot& s : gObjectEmitters) n += (s.state & OBJEMIT_INUSE) != 0;
    return n;
}

}  // namespace particletest
