// Box hull traces per second through the demo building, between random points inside it.
#include <benchmark/benchmark.h>

#include <array>
#include <vector>

#include "bench/bench_bsp_demo.h"
#include "world/bsp.h"

namespace {

struct DemoPiece {
    BSPMap* map = benchbsp::LoadDemoBuilding("vornak-bsp-bench");
    std::vector<std::array<float, 3>> points = benchbsp::OpenPoints(map);  // local units
};

DemoPiece& Piece() {
    static DemoPiece piece;
    return piece;
}

using TraceFn = int (*)(BSPMap*, const float*, float*, int);

// Traces between pairs of the open points, counting traces per second.
void RunTraces(benchmark::State& state, TraceFn trace, int hull) {
    DemoPiece& piece = Piece();
    if (!piece.map) {
        state.SkipWithError("demo building did not load");
        return;
    }
    size_t i = 0, n = piece.points.size();
    for (auto _ : state) {
        const auto& a = piece.points[i % n];
        const auto& b = piece.points[(i * 7 + 3) % n];
        float end[3] = {b[0], b[1], b[2]};
        benchmark::DoNotOptimize(trace(piece.map, a.data(), end, hull));
        ++i;
    }
    state.counters["traces/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_BoxTraceHull1(benchmark::State& state) { RunTraces(state, BSP_TraceBox, 1); }
BENCHMARK(BM_BoxTraceHull1);

void BM_PointTraceHull0(benchmark::State& state) { RunTraces(state, BSP_TracePoint, 0); }
BENCHMARK(BM_PointTraceHull0);

}  // namespace
