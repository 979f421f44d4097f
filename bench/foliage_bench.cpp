// A frame of spoke 0 seen from its entry on the offscreen GL device at 1280 x 1024: the sky,
// the terrain with the trees and the meadow of ground sprites round the clearing, and the
// river's water; beside it the same frame without trees and sprites (today's terrain frame
// with sky and water). Each reports milliseconds and draw calls per frame, and the sprite
// and leaf figures: sprites drawn, their draw calls, and the trees' leaf draws.
#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "bench/bench_card.h"
#include "objects/gobj.h"
#include "objects/object_grid.h"
#include "objects/object_load.h"
#include "objects/spoke_object_services.h"
#include "platform/gfx/gfx.h"
#include "render/card_draw.h"
#include "render/card_frame.h"
#include "render/card_state.h"
#include "render/model_manager.h"
#include "render/view.h"
#include "render/water_fx.h"
#include "shell/environment.h"
#include "shell/follow_view.h"
#include "shell/frame_clock.h"
#include "shell/game_math.h"
#include "shell/random.h"
#include "shell/spoke.h"
#include "shell/spoke_state.h"
#include "shell/view_projection.h"
#include "tools/kit/effect_files.h"
#include "tools/kit/model_files.h"
#include "tools/kit/object_files.h"
#include "tools/kit/sky_files.h"
#include "tools/kit/terrain_writer.h"
#include "world/foliage_buffers.h"
#include "world/sky.h"
#include "world/sprite_groups.h"
#include "world/stars.h"
#include "world/terr_objects.h"
#include "world/terrain_draw.h"
#include "world/terrain_map.h"
#include "world/water_surface.h"

namespace {

constexpr float kCell = 1024.0f;
constexpr float kEyeHeight = 1600.0f;

// The bench's own folder with the files it reads; false when they cannot be written.
bool Files() {
    static int ready = -1;
    if (ready >= 0) return ready == 1;
    const std::string dir = (std::filesystem::temp_directory_path() / "vornak-foliage-bench").string();
    std::filesystem::create_directories(dir);
    std::filesystem::current_path(dir);
    std::string error;
    kit::TerrainDescription demo = kit::DemoTerrain();
    kit::AddDemoTerrainObjects(demo);
    demo.list.clear();  // the chests and the barrel are not what this frame measures
    ready = kit::WriteTerrainFiles(".", 0, demo, &error) && kit::WriteSkyFiles(".", &error) &&
            kit::WriteWaterFiles(".", &error) && kit::WriteDemoModels(".", &error) &&
            kit::WriteDemoObjectFiles(".", &error);
    return ready == 1;
}

// Spoke 0's terrain, sky, trees and meadow round the entry, at noon, looking along +x over the
// meadow towards the river's bend and the hills.
bool LoadSpoke() {
    static int loaded = -1;
    if (loaded >= 0) return loaded == 1;
    loaded = 0;
    TrigTables();
    if (ZEMGranny_Init() != 0) return false;
    Water_Init();
    Card_SetFogRange(40960.0f, 106496.0f);
    gRandSeed = 0x13579BDFu;
    EffectsSky_Init();
    gSpokeNumber = 0;
    gSpokeHasTerrain = 1;
    gSpokeStarsOn = 1;
    gFollowedCreature = -1;
    OLISTCLEAR();
    gWorldGrid = nullptr;
    ResetTerrObjects();
    Card_InitView(&gMainView, nullptr, nullptr, gScreenWidth, gScreenHeight, 0, 0);
    Card_ViewSetZoom(&gMainView, gMainView.zoom);
    const float entry[3] = {kit::kDemoClearing[0] * kCell, kEyeHeight, kit::kDemoClearing[1] * kCell};
    std::memcpy(gMainView.position, entry, sizeof entry);
    gMainView.angles[0] = 24;   // a little down over the meadow
    gMainView.angles[1] = 256;  // along +x
    Card_ViewBuildMatrix(&gMainView);
    TERRQUAD_INITTERRAIN(&gMainView, entry);
    ClearSkyGlobals();
    gSkyDome[0] = LoadSkyDome(SkyDomeTable[0][0], 0, 512.0f);
    SetWorldTime(1200);
    gFrameMs = 16;
    gFrameSec = 0.016f;
    loaded = gSpriteGroupCount > 0 ? 1 : 0;
    return loaded == 1;
}

// Hides (or shows again) the trees and the sprite groups of the window.
void ShowFoliage(bool on) {
    for (int i = 0; i < gTerrObjCount && i < MAX_WORLDOBJECTS; ++i)
        if (gTerrObj[i] && (gTerrObj[i]->kindCode & 0x20)) gTerrObj[i]->visible = on ? 1 : 0;
    static bool hidden = false;
    if (on == !hidden) return;
    hidden = !on;
    // A group out of its tile list is not queued; back in, it is drawn again.
    for (int i = 0; i < gSpriteGroupCount; ++i) {
        SpriteGroupObj* g = gSpriteGroupObj[i];
        if (!g) continue;
        if (on)
            RelinkTerrObject(gWorldGrid, &g->header, g->header.base, g->header.angles);
        else
            TileList_Remove(gWorldGrid, &g->header);
    }
}

// One frame of spoke 0 from the entry: sky, terrain with (argument 1) or without its trees and
// sprites, the objects, the water.
void BM_EntryFrame(benchmark::State& state) {
    if (!benchcard::OpenOffscreenCard()) {
        state.SkipWithError("no offscreen display");
        return;
    }
    if (!Files() || !LoadSpoke()) {
        state.SkipWithError("spoke 0 could not be written or loaded");
        return;
    }
    ShowFoliage(state.range(0) != 0);
    plat::GfxDevice* d = plat::Gfx_CurrentDevice();
    uint64_t draws = 0, sprites = 0, spriteDraws = 0;
    for (auto _ : state) {
        Card_BeginFrame();
        Card_Clear(kClearAll, 0, 0, 0, 0, 10, 16, 40, 0.0f);
        Env_Refresh();
        d->ResetStats();
        gModelClock += 0.016f;
        UpdateSky(&gMainView);
        Sky_UpdateViewerOutside(&gMainView);
        DrawTerrainFrame();
        DrawTerrainWater();
        draws += d->stats().drawCalls;
        sprites += static_cast<uint64_t>(gSpriteDrawStats.sprites);
        spriteDraws += static_cast<uint64_t>(gSpriteDrawStats.draws);
        Card_EndFrame();
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["draws/frame"] = static_cast<double>(draws) / n;
    state.counters["sprites/frame"] = static_cast<double>(sprites) / n;
    state.counters["sprite draws/frame"] = static_cast<double>(spriteDraws) / n;
    ShowFoliage(true);
}
BENCHMARK(BM_EntryFrame)->ArgName("foliage")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
