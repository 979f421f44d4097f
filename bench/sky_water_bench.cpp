// Per-frame cost of the sky and the water on the offscreen GL device at 1280 x 1024, each
// beside the frame it is part of: the demo terrain seen from the bank of its river, with and
// without its sky (domes, 24 clouds, moon and the 1024 stars of the night) and with and
// without its water; and the demo building's pool, with its water surface on the shader
// path and on the fixed-function path (which moves every vertex on the processor). Every
// benchmark reports milliseconds and draw calls per frame.
#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "bench/bench_card.h"
#include "objects/spoke_object_services.h"
#include "platform/gfx/gfx.h"
#include "render/card_draw.h"
#include "render/card_frame.h"
#include "render/card_state.h"
#include "render/model_manager.h"
#include "render/view.h"
#include "render/water_fx.h"
#include "render/world_cache.h"
#include "shell/environment.h"
#include "shell/frame_clock.h"
#include "shell/random.h"
#include "shell/spoke.h"
#include "shell/spoke_state.h"
#include "shell/view_projection.h"
#include "tools/kit/bsp_writer.h"
#include "tools/kit/effect_files.h"
#include "tools/kit/sky_files.h"
#include "tools/kit/terrain_writer.h"
#include "world/bsp.h"
#include "world/bsp_draw.h"
#include "world/sky.h"
#include "world/stars.h"
#include "world/terrain_draw.h"
#include "world/terrain_map.h"
#include "world/texlist.h"
#include "world/water_surface.h"

namespace {

constexpr float kCell = 1024.0f;

// The bench's own folder with the files it reads; false when they cannot be written.
bool Files() {
    static int ready = -1;
    if (ready >= 0) return ready == 1;
    const std::string dir = (std::filesystem::temp_directory_path() / "vornak-sky-water-bench").string();
    std::filesystem::create_directories(dir);
    std::filesystem::current_path(dir);
    std::string error;
    ready = kit::WriteTerrainFiles(".", 0, kit::DemoTerrain(), &error) && kit::WriteSkyFiles(".", &error) &&
            kit::WriteWaterFiles(".", &error);
    return ready == 1;
}

bool OpenCard(benchmark::State& state) {
    if (!benchcard::OpenOffscreenCard()) {
        state.SkipWithError("no offscreen display");
        return false;
    }
    if (!Files()) {
        state.SkipWithError("the bench files could not be written");
        return false;
    }
    Water_Init();
    Card_SetFogRange(40960.0f, 106496.0f);
    return true;
}

// Spoke 0's terrain and sky around the bank of the river, at 22:30.
void LoadTerrain() {
    static bool loaded = false;
    if (loaded) return;
    loaded = true;
    gRandSeed = 0x13579BDFu;
    EffectsSky_Init();
    gSpokeNumber = 0;
    gSpokeHasTerrain = 1;
    gSpokeStarsOn = 1;
    Card_InitView(&gMainView, nullptr, nullptr, gScreenWidth, gScreenHeight, 0, 0);
    Card_ViewSetZoom(&gMainView, gMainView.zoom);
    const float bank[3] = {kit::kDemoClearing[0] * kCell, 4000.0f, static_cast<float>(kit::kDemoRiverZ) - 24 * kCell};
    std::memcpy(gMainView.position, bank, sizeof bank);
    gMainView.angles[0] = 32;  // a little down, the river and the far hills under the sky
    Card_ViewBuildMatrix(&gMainView);
    TERRQUAD_INITTERRAIN(&gMainView, bank);
    ClearSkyGlobals();
    gSkyDome[0] = LoadSkyDome(SkyDomeTable[0][0], 0, 512.0f);
    SetWorldTime(2230);
    gFrameMs = 16;
    gFrameSec = 0.016f;
}

struct Figures {
    uint64_t draws = 0;
};

void Report(benchmark::State& state, const Figures& f) {
    state.counters["draws/frame"] = static_cast<double>(f.draws) / static_cast<double>(state.iterations());
}

// One terrain frame from the bank: sky when asked (domes, stars, clouds and moon in the
// terrain pass), the terrain, water when asked.
void BM_TerrainFrame(benchmark::State& state) {
    if (!OpenCard(state)) return;
    LoadTerrain();
    const bool sky = state.range(0) != 0, water = state.range(1) != 0;
    plat::GfxDevice* d = plat::Gfx_CurrentDevice();
    Figures f;
    for (auto _ : state) {
        Card_BeginFrame();
        Card_Clear(kClearAll, 0, 0, 0, 0, 10, 16, 40, 0.0f);
        Env_Refresh();
        d->ResetStats();
        if (sky) {
            UpdateSky(&gMainView);
            Sky_UpdateViewerOutside(&gMainView);
        } else {
            gSkyCloudCount = 0;
        }
        TerrQuad_DrawTerrain(&gMainView);
        if (water)
            DrawTerrainWater();
        else
            gTerrWaterCount = 0;
        f.draws += d->stats().drawCalls;
        gSkyCloudCount = SKY_CLOUD_COUNT;
        Card_EndFrame();
    }
    Report(state, f);
}
BENCHMARK(BM_TerrainFrame)
    ->ArgNames({"sky", "water"})
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({0, 1})
    ->Args({1, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The sky's own work of a frame, without the present: domes, stars, clouds and moon.
void BM_SkyAlone(benchmark::State& state) {
    if (!OpenCard(state)) return;
    LoadTerrain();
    plat::GfxDevice* d = plat::Gfx_CurrentDevice();
    Figures f;
    Card_BeginFrame();
    for (auto _ : state) {
        d->ResetStats();
        Env_Refresh();
        UpdateSky(&gMainView);
        Sky_UpdateViewerOutside(&gMainView);
        Sky_UpdateView(&gMainView);
        View_ComputeFrustumPlanesWide(&gSkyView);
        Sky_DrawClouds();
        f.draws += d->stats().drawCalls;
    }
    Card_EndFrame();
    Report(state, f);
}
BENCHMARK(BM_SkyAlone)->Unit(benchmark::kMillisecond)->UseRealTime();

// The demo building's pool seen from above, with (argument 1) or without its water surface;
// the second argument picks the fixed-function path.
void BM_PoolFrame(benchmark::State& state) {
    if (!OpenCard(state)) return;
    BSPMap* map = benchcard::DemoBuildingHere();
    if (!map) {
        state.SkipWithError("demo building did not load");
        return;
    }
    const bool water = state.range(0) != 0, fixed = state.range(1) != 0;
    if (fixed) gWaterShadersOn = 0;
    BuildWaterSurfaces(BSPMapTable, gBSPCount);
    gSpokeHasTerrain = 0;
    Card_InitView(&gMainView, nullptr, nullptr, gScreenWidth, gScreenHeight, 0, 0);
    Card_ViewSetZoom(&gMainView, gMainView.zoom);
    const float local[3] = {-325, 150, 175};
    BSP_LocalToWorld(map, local, gMainView.position);
    gMainView.angles[0] = 256;
    gMainView.angles[1] = gMainView.angles[2] = 0;
    Card_ViewBuildMatrix(&gMainView);
    plat::GfxDevice* d = plat::Gfx_CurrentDevice();
    Figures f;
    for (auto _ : state) {
        Card_BeginFrame();
        Card_Clear(kClearAll, 0, 0, 0, 0, 0, 0, 0, 0.0f);
        d->ResetStats();
        gModelClock += 0.016f;
        DrawBSPPieces(&gMainView);
        if (water) DrawWaterSurfaces(BSPMapTable);
        f.draws += d->stats().drawCalls;
        Card_EndFrame();
    }
    FreeWaterSurfaces();
    Report(state, f);
}
BENCHMARK(BM_PoolFrame)
    ->ArgNames({"water", "fixed"})
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({1, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
