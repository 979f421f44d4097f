// Box hull traces per second through the demo building, between random points inside it.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "shell/random.h"
#include "tools/kit/bsp_writer.h"
#include "world/bsp.h"

namespace {

struct DemoPiece {
    BSPMap* map = nullptr;
    std::vector<std::array<float, 3>> points;  // open points inside the building, local units

    DemoPiece() {
        std::string dir = (std::filesystem::temp_directory_path() / "vornak-bsp-bench").string();
        std::filesystem::create_directories(dir);
        std::string error;
        kit::WriteBspPiece(dir, kit::kDemoBuildingName, kit::BuildBsp(kit::DemoBuilding()),
                           kit::BuildTwd(kit::DemoTextures(), true), &error);
        char name[BSP_NAME_BYTES];
        std::snprintf(name, sizeof name, "%s/%s.bsp", dir.c_str(), kit::kDemoBuildingName);
        map = BSP_LoadMap(name, 1, 0);
        gRandSeed = 4242;
        while (map && points.size() < 4096) {
            float p[3] = {static_cast<float>(Rand_Below(1200)) - 600.0f, static_cast<float>(Rand_Below(240)),
                          static_cast<float>(Rand_Below(1300)) - 500.0f};
            if (BSP_PointInEmpty(map, p, 0, 0)) points.push_back({p[0], p[1], p[2]});
        }
    }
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
