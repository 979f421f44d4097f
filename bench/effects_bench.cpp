// One frame of spell effects in the demo building's hall on the offscreen GL device at
// 1280 x 1024: all 32 effect slots busy with a mix of auras, rings, novas, bolts, missiles,
// beams, explosions, bursts and clouds flying across the hall, and the particle pool kept
// full by emitters along their path. The update (effect handlers and emitters) and the draw
// (effects and emitters) are measured apart, in microseconds per frame. A slot whose effect
// ends is started again between frames.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>

#include "bench/bench_card.h"
#include "objects/effects.h"
#include "objects/effects_frame.h"
#include "objects/efx_cache.h"
#include "objects/particles.h"
#include "render/card_draw.h"
#include "render/card_frame.h"
#include "render/model_manager.h"
#include "render/view.h"
#include "shell/frame_clock.h"
#include "shell/game_math.h"
#include "shell/random.h"
#include "tools/kit/efx_files.h"
#include "world/bsp.h"

namespace {

// Two of each: aura, magic sphere, ground rings, nova, bolt, missile, explosion, beam, laser,
// model missile, puff, cloud, flash, spiral, pillar, smoke column.
constexpr int kTypes[16] = {1, 44, 50, 20, 97, 98, 102, 88, 104, 106, 109, 113, 116, 117, 121, 123};

struct Scene {
    float from[3];
    float to[3];
};

bool Files() {
    static int ready = -1;
    if (ready >= 0) return ready == 1;
    const std::string dir = (std::filesystem::temp_directory_path() / "vornak-effects-bench").string();
    std::filesystem::create_directories(dir);
    std::filesystem::current_path(dir);
    std::string error;
    ready = kit::WriteEfxTextures(".", &error) && kit::WriteEfxModels(".", &error);
    return ready == 1;
}

bool Open(benchmark::State& state, Scene* scene) {
    if (!benchcard::OpenOffscreenCard()) {
        state.SkipWithError("no offscreen display");
        return false;
    }
    if (!Files()) {
        state.SkipWithError("the bench files could not be written");
        return false;
    }
    BSPMap* map = benchcard::DemoBuildingHere();
    if (!map) {
        state.SkipWithError("demo building did not load");
        return false;
    }
    static bool started = false;
    if (!started) {
        started = true;
        TrigTables();
        ZEMGranny_Init();
        InitSPELL_EFXLIST();
        InitEffects();
        InitEmitterPresets();
    }
    gRandSeed = 0x2468ACE1u;
    Card_InitView(&gMainView, nullptr, nullptr, gScreenWidth, gScreenHeight, 0, 0);
    const float eye[3] = {-520, 60, 200}, from[3] = {-400, 40, 400}, to[3] = {400, 40, 2400};
    BSP_LocalToWorld(map, eye, gMainView.position);
    BSP_LocalToWorld(map, from, scene->from);
    BSP_LocalToWorld(map, to, scene->to);
    gMainView.angles[1] = 336;
    Card_ViewBuildMatrix(&gMainView);
    gEffectView = &gMainView;
    gFrameMs = 16;
    gFrameSec = 0.016f;
    return true;
}

// Starts an effect in every free slot, spread across the hall.
void FillSlots(const Scene& s) {
    for (int slot = 0; slot < EFFECTS_MAX; ++slot) {
        if (gEffectSlots[slot]) continue;
        const float side = static_cast<float>(slot % 8) * 64.0f;
        const float from[3] = {s.from[0] + side, s.from[1], s.from[2]};
        const float to[3] = {s.to[0] - side, s.to[1], s.to[2]};
        SPELLEFF_Start(nullptr, kTypes[slot % 16], from, nullptr, to, 0, 0, -1, 0, 0);
    }
}

int FreeParticles() {
    int n = 0;
    for (const Particle* q = gParticleFreeList; q; q = q->next) ++n;
    return n;
}

// Keeps the shared particle pool full: emitters that never stop, along the flight path,
// run until spawning uses up the free list.
void FillPool(const Scene& s) {
    InitParticles();
    const float up[3] = {0, 1, 0};
    const int presets[] = {3, 12, 17, 18, 20, 25, 56, 57, 72, 84, 86, 2};
    for (int i = 0; i < 24; ++i) {
        const float t = static_cast<float>(i) / 23.0f;
        const float at[3] = {s.from[0] + (s.to[0] - s.from[0]) * t, s.from[1] + 200.0f,
                             s.from[2] + (s.to[2] - s.from[2]) * t};
        CreateEmitter(presets[i % 12], at, up, -1, -1, -1, 1.0f, EMITF_NO_COUNTDOWN);
    }
    gFrameSec = 0.1f;
    for (int i = 0; i < 300 && gParticleFreeList; ++i) UpdateEmitters();
    gFrameSec = 0.016f;
}

void Report(benchmark::State& state) {
    state.counters["slots busy"] = Effect_CountActive();
    state.counters["particles"] = MAX_PARTICLES - FreeParticles();
    state.SetLabel("us per frame");
}

void BM_EffectsUpdate(benchmark::State& state) {
    Scene scene;
    if (!Open(state, &scene)) return;
    FreeEffects();
    FillPool(scene);
    FillSlots(scene);
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        UpdateEffects();
        UpdateEmitters();
        const auto t1 = std::chrono::steady_clock::now();
        FillSlots(scene);
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    }
    Report(state);
    FreeEffects();
}
BENCHMARK(BM_EffectsUpdate)->Unit(benchmark::kMicrosecond)->UseManualTime();

void BM_EffectsDraw(benchmark::State& state) {
    Scene scene;
    if (!Open(state, &scene)) return;
    FreeEffects();
    FillPool(scene);
    FillSlots(scene);
    // A second of flight first, so that every effect has something to draw.
    for (int i = 0; i < 60; ++i) {
        UpdateEffects();
        UpdateEmitters();
        FillSlots(scene);
    }
    // Only the effects' own draw is timed; the frame around it (clear, present) is not.
    for (auto _ : state) {
        Card_BeginFrame();
        Card_Clear(kClearAll, 0, 0, 0, 0, 0, 0, 0, 0.0f);
        const auto t0 = std::chrono::steady_clock::now();
        DrawEffects();
        DrawEmitters(&gMainView);
        const auto t1 = std::chrono::steady_clock::now();
        Card_EndFrame();
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    }
    Report(state);
    FreeEffects();
}
BENCHMARK(BM_EffectsDraw)->Unit(benchmark::kMicrosecond)->UseManualTime()->Iterations(600);

}  // namespace
