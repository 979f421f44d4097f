// Light gathering and model light picking: a spoke's worth of colour lights and a frame's
// frame lights spread over 16 x 16 grid cells, gathered and picked for models at random points.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "render/frame_lights.h"
#include "render/light_grid.h"

namespace {

// Fills both light tables once, then times one gather and one pick per iteration at points taken
// in turn from a prepared list. The seed runs on through lights and points, so a layout depends on
// every Random call made before it.
uint32_t s_seed = 12345;
float Random(float range) {
    s_seed = s_seed * 1664525u + 1013904223u;
    // The top 24 bits fit a float exactly, so the result stays below the range: a seed of
    // 0x80000000 gives half of it.
    return static_cast<float>(s_seed >> 8) / static_cast<float>(1u << 24) * range;
}

constexpr float kArea = 16 * 8192.0f;

void PlaceLights() {
    // The library may call the benchmark function more than once, so lights from an earlier call
    // are cleared first.
    LLISTRESET();
    ClearColorLights();
    ClearTempLights();
    for (int i = 0; i < kMaxColorLights; ++i) {
        float p[3] = {Random(kArea), Random(1024), Random(kArea)};
        AddColorLight(p, 0xFFC080, 2000 + Random(6000), 16, 0);
    }
    for (int i = 0; i < kMaxFrameLights; ++i) {
        float p[3] = {Random(kArea), Random(1024), Random(kArea)};
        AddTempLight(p, 0xFFE0E0, 4000 + Random(4000), 16, i & 1);
    }
}

void BM_GatherAndPick(benchmark::State& state) {
    PlaceLights();
    std::vector<float> points;
    for (int i = 0; i < 1024 * 3; ++i) points.push_back(Random(kArea));
    size_t k = 0;
    int64_t lights = 0;
    for (auto _ : state) {
        float* p = &points[k];
        p[1] = 100;
        GatherLightsAtPoint(p, 64, 64, 0);
        Card_PickModelLights(p);
        lights += gActiveLightCount;
        // Steps by whole points: 3072 floats wrap from index 3069 to 0, so x, y and z stay
        // aligned.
        k = (k + 3) % points.size();
    }
    state.counters["models/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["lights/model"] = static_cast<double>(lights) / static_cast<double>(state.iterations());
    FreeTempLights();
    FreeColorLights();
}
BENCHMARK(BM_GatherAndPick);

}  // namespace
