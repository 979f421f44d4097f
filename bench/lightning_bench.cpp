// One frame of lightning as the spell visuals drive it: 100 live bolts, each moved, updated
// and read back (both ribbons) through the flat effect bridge.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/fx_bridge.h"
#include "engine/ge_lightning_fx.h"

// Creates all bolts before the timed loop and removes them after it, so only the per-frame work is
// measured. Each frame sets the view and time step once for all bolts, then gives each bolt new
// endpoints, updates it and reads its two parts. The handles from cpp_fx_AddEffect link these
// calls, and one buffer serves every read, so each part overwrites the one before.
static void BM_LightningFrame(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    LightningParams params = {"Lightning_A.tga",
                              {0, 32, 1000},
                              {3000, 0, 1500},
                              {32, 0, 160, 255},
                              {16, 0, 96, 128},
                              {0, 0, 0, 0},
                              {32, 0, 160, 255},
                              1.0f,
                              0.2f,
                              0.3f,
                              -1.0f,
                              0.1f,
                              1.5f,
                              0.5f,
                              0.19f};  // held until removed
    std::vector<int32_t> effects;
    for (int i = 0; i < count; ++i) effects.push_back(cpp_fx_AddEffect(0, 0, &params));
    std::vector<uint32_t> buffer(864);
    const float position[3] = {0, 100, 0}, forward[3] = {0, 0, 1}, up[3] = {0, 1, 0}, right[3] = {1, 0, 0};
    float drift = 0;
    for (auto _ : state) {
        cpp_fx_SetFrameView(1.0f / 60.0f, position, forward, up, right, 1.2f, 0, 65536, 1280, 1024);
        drift += 1.0f;
        for (int32_t fx : effects) {
            // The far end moves one unit along x per frame, so no frame repeats the last one's
            // endpoints. Its height is the effect handle, which sets the bolts apart: handle 7 in
            // the first frame ends at (3001, 7, 1500).
            LightningEndpoints ends = {{0, 32, 1000}, {3000 + drift, static_cast<float>(fx), 1500}};
            cpp_fx_SetEffectParams(fx, 1, &ends);
            cpp_fx_UpdateEffect(fx);
            for (int32_t part = 0; part < 2; ++part) {
                uint32_t words = 0, stride = 0, format = 0;
                // The capacity passed is the buffer's count of 32-bit words, 864, not its size in
                // bytes.
                benchmark::DoNotOptimize(cpp_fx_GetTriangleGeometryFVF(fx, part, buffer.data(), &words, &stride,
                                                                       &format, static_cast<uint32_t>(buffer.size())));
            }
        }
    }
    for (int32_t fx : effects) cpp_fx_RemoveEffect(fx);
    state.counters["bolts/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * count, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_LightningFrame)->Arg(100)->Unit(benchmark::kMicrosecond);
