// The particle system with the whole shared pool busy: one frame's emitter update, and one
// frame's draw on the offscreen card over the demo effect textures. The mix holds the largest
// budget, the sorted orbit preset and a spread of common presets.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/bench_card.h"
#include "objects/effect_missiles.h"
#include "objects/efx_cache.h"
#include "objects/particles.h"
#include "render/card_frame.h"
#include "render/view.h"
#include "shell/frame_clock.h"
#include "shell/game_math.h"
#include "shell/random.h"
#include "tools/kit/efx_files.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;

int PoolInUse() {
    int n = 0;
    for (const Emitter& e : gEmitters)
        if (e.flags & EMITF_INUSE) n += e.particleCount;
    return n;
}

// Fills the pool: presets that emit for 30 s or more, started around the view point and
// run until their particles reach a steady state.
void FillPool() {
    TrigTables();
    InitEmitterPresets();
    InitParticles();
    gRandSeed = 777u;
    const float up[3] = {0.0f, 1.0f, 0.0f};
    const int presets[] = {72, 86, 84, 25, 3, 18, 56, 12, 20, 57, 2, 17};
    for (int k = 0; k < 2; ++k)
        for (int i = 0; i < static_cast<int>(sizeof presets / sizeof presets[0]); ++i) {
            const float at[3] = {4000.0f * static_cast<float>(i % 4), 500.0f,
                                 6000.0f + 3000.0f * static_cast<float>(i / 4 + k)};
            CreateEmitter(presets[i], at, up, -1, -1, -1, 1.0f, EMITF_NO_COUNTDOWN);
        }
    gFrameSec = 0.1f;
    for (int i = 0; i < 200; ++i) UpdateEmitters();
    gFrameSec = kFrame;
}

// The offscreen card with the demo effect textures, as the game runs; false when it cannot be
// had (the benchmark then skips).
bool OpenTextures(benchmark::State& state) {
    static bool written = false;
    if (!benchcard::OpenOffscreenCard()) {
        state.SkipWithError("no offscreen display");
        return false;
    }
    std::string error;
    if (!written && !kit::WriteEfxTextures(".", &error)) {
        state.SkipWithError(error.c_str());
        return false;
    }
    written = true;
    InitSPELL_EFXLIST();
    return true;
}

void BM_UpdateFullPool(benchmark::State& state) {
    if (!OpenTextures(state)) return;
    FillPool();
    for (auto _ : state) UpdateEmitters();
    state.counters["particles"] = PoolInUse();
    EFXCACHE_Flush();
}
BENCHMARK(BM_UpdateFullPool)->Unit(benchmark::kMicrosecond);

void BM_DrawFullPool(benchmark::State& state) {
    if (!OpenTextures(state)) return;
    FillPool();
    static CardView view;
    const float eye[3] = {6000.0f, 1500.0f, 0.0f};
    Card_InitViewNoCanvas(&view, nullptr, eye, 1280, 1024, 0, 0);
    Card_ViewBuildMatrix(&view);
    // One whole frame first: it loads the textures and has the card make its programs, so the
    // timed frames measure drawing alone.
    Card_BeginFrame();
    DrawEmitters(&view);
    Card_EndFrame();
    const EffectSpriteStats before = gEffectSpriteStats;
    for (auto _ : state) {
        Card_BeginFrame();
        DrawEmitters(&view);
        Card_EndFrame();
    }
    const double frames = static_cast<double>(state.iterations());
    state.counters["particles"] = PoolInUse();
    state.counters["sprites"] = static_cast<double>(gEffectSpriteStats.sprites - before.sprites) / frames;
    state.counters["draws"] = static_cast<double>(gEffectSpriteStats.draws - before.draws) / frames;
    EFXCACHE_Flush();
}
BENCHMARK(BM_DrawFullPool)->Unit(benchmark::kMicrosecond);

}  // namespace
