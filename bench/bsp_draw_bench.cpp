// Frames per second of the demo building drawn from a camera in its hall on the offscreen
// GL device: the camera leaf, the visibility row, the node walk, every face projected,
// clipped and drawn with its texture and lightmap, and the present.
#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "bench/bench_card.h"
#include "render/card_draw.h"
#include "render/card_frame.h"
#include "render/view.h"
#include "render/world_cache.h"
#include "tools/kit/bsp_writer.h"
#include "world/bsp.h"
#include "world/bsp_draw.h"
#include "world/texlist.h"

namespace {

BSPMap* LoadBuilding() {
    static bool here = false;
    if (!here) {
        const std::string dir = (std::filesystem::temp_directory_path() / "vornak-bsp-draw-bench").string();
        std::filesystem::create_directories(dir);
        std::filesystem::current_path(dir);
        here = true;
    }
    return benchcard::DemoBuildingHere();
}

void BM_DrawHallFrame(benchmark::State& state) {
    if (!benchcard::OpenOffscreenCard()) {
        state.SkipWithError("no offscreen display");
        return;
    }
    BSPMap* map = LoadBuilding();
    if (!map) {
        state.SkipWithError("demo building did not load");
        return;
    }
    Card_InitView(&gMainView, nullptr, nullptr, gScreenWidth, gScreenHeight, 0, 0);
    const float local[3] = {-520, 60, 200};
    BSP_LocalToWorld(map, local, gMainView.position);
    gMainView.angles[1] = 336;
    Card_ViewBuildMatrix(&gMainView);
    int64_t faces = 0;
    for (auto _ : state) {
        Card_BeginFrame();
        Card_Clear(kClearAll, 0, 0, 0, 0, 0, 0, 0, 0.0f);
        DrawBSPPieces(&gMainView);
        Card_EndFrame();
        faces += gBSPDrawStats.facesDrawn;
    }
    state.counters["frames/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["faces/frame"] = static_cast<double>(faces) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_DrawHallFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
