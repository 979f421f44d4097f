// The hot helpers every frame leans on: heading and matrix building.
#include <benchmark/benchmark.h>

#include "shell/game_math.h"

// Both benchmarks change one input before each call and pass the result to DoNotOptimize, so the
// compiler can neither reuse an earlier result nor drop the call.
static void BM_HeadingOfVector(benchmark::State& state) {
    float v[3] = {1.0f, 0.5f, -2.0f};
    for (auto _ : state) {
        v[0] += 0.001f;
        benchmark::DoNotOptimize(HeadingOfVector(v));
    }
}
BENCHMARK(BM_HeadingOfVector);

static void BM_Mat3FromAngles(benchmark::State& state) {
    float m[9];
    float angles[3] = {10.0f, 300.0f, 5.0f};
    for (auto _ : state) {
        angles[1] += 1.0f;
        benchmark::DoNotOptimize(Mat3_FromAngles(m, angles));
    }
}
BENCHMARK(BM_Mat3FromAngles);
