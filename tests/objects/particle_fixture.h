// The particle system set up for a test: trig tables, the presets, an empty pool, a fixed
// seed and no world to trace against; with the recording card and the demo effect textures
// when asked, so that particles animate over loaded textures as in the game.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "objects/efx_cache.h"
#include "objects/object_emitters.h"
#include "objects/particles.h"
#include "shell/frame_clock.h"
#include "shell/game_math.h"
#include "shell/random.h"
#include "tests/render/card_fixture.h"
#include "tools/kit/efx_files.h"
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

inline void OpenParticlesWithTextures() {
    ASSERT_TRUE(cardtest::OpenCard(cardtest::Backend::Recording));
    std::string error;
    ASSERT_TRUE(kit::WriteEfxTextures(".", &error)) << error;
    InitSPELL_EFXLIST();
    OpenParticles();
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
