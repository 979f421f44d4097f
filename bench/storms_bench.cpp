// The storm table at its fullest: 32 storms of 128 sprites each sweeping across a crowd of
// 64 creatures in the object grid. The first benchmark times one frame of DrawSpellVisuals
// (spawning, moving, the segment tests against the crowd, fading), the second one frame of
// DrawStormSpells on the offscreen card (sorting and the sprite quads). Both report
// microseconds per frame.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/bench_card.h"
#include "creatures/monster_data.h"
#include "net/net_state.h"
#include "objects/effect_missiles.h"
#include "objects/effects_frame.h"
#include "objects/efx_cache.h"
#include "objects/gobj.h"
#include "objects/object_grid.h"
#include "objects/storm_spells.h"
#include "render/view.h"
#include "shell/frame_clock.h"
#include "shell/game_math.h"
#include "shell/random.h"
#include "shell/view_projection.h"
#include "tools/kit/efx_files.h"
#include "world/bsp.h"

namespace {

constexpr float kOrigin = 200000.0f;
constexpr int kCrowd = 64;
// The storm types by their looks: unsorted glows, sorted flames and the split shards.
constexpr int kTypes[] = {25, 35, 31, 90, 41, 69, 24, 91};

struct Field {
    std::vector<GOBJ> bodies = std::vector<GOBJ>(kCrowd);

    Field() {
        TrigTables();
        OLISTCLEAR();
        gWorldGrid = nullptr;
        gNetState = NetState{};
        InitSPELL_EFXLIST();
        for (int i = 0; i < kCrowd; ++i) {
            const int row = 8 + i;
            GOBJ& o = bodies[static_cast<size_t>(i)];
            MonsterData& m = Monster[row];
            m = MonsterData{};
            o.tag = OBJTAG_MONSTER + row;
            o.gridCell = -1;
            o.base[0] = kOrigin + 4000.0f + 600.0f * static_cast<float>(i % 8);
            o.base[2] = kOrigin - 2100.0f + 600.0f * static_cast<float>(i / 8);
            o.radius = 200.0f;
            o.halfHeight = 400.0f;
            for (int k = 0; k < 3; ++k) o.centre[k] = m.position[k] = o.base[k];
            o.centre[1] += o.halfHeight;
            ADDOLIST(&o, o.base);
            m.inUse = 1;
            m.obj = &o;
            m.height = 800.0f;
            m.targetRow = -1;
        }
    }
};

// Fills every record and runs it until each holds its 128 sprites.
void FillStorms() {
    ClearStormSpells();
    gFrameMs = 33;
    gFrameSec = 0.033f;
    for (int i = 0; i < MAX_STORM_SPELLS; ++i) {
        const float from[3] = {kOrigin, 300.0f, kOrigin + 64.0f * static_cast<float>(i)};
        const float to[3] = {kOrigin + 9000.0f, 300.0f, kOrigin};
        StormSpell_Start(kTypes[i % 8], from, to, 0.005f, 128, 4096, 255, 640, 1000.0f, 0, 8192, 0.5f, 1024, 7, 0, 0, 0,
                         0);
    }
    for (int f = 0; f < 30; ++f) DrawSpellVisuals();
}

void BM_StormUpdate(benchmark::State& state) {
    static Field field;
    FillStorms();
    int sprites = 0;
    for (auto _ : state) {
        DrawSpellVisuals();
        sprites = 0;
        for (const StormSpell& s : gStormSpells) sprites += s.spriteCount;
    }
    state.counters["sprites"] = sprites;
}
BENCHMARK(BM_StormUpdate)->Unit(benchmark::kMicrosecond);

void BM_StormDraw(benchmark::State& state) {
    static Field field;
    if (!benchcard::OpenOffscreenCard()) {
        state.SkipWithError("no offscreen display");
        return;
    }
    std::string error;
    if (!kit::WriteEfxTextures(".", &error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    InitSPELL_EFXLIST();
    FillStorms();
    CardView view;
    const float eye[3] = {kOrigin - 3000.0f, 1500.0f, kOrigin};
    Card_InitView(&view, nullptr, eye, gScreenWidth, gScreenHeight, 0, 0);
    Card_ViewSetZoom(&view, view.zoom);
    view.angles[0] = 24;   // a little down
    view.angles[1] = 256;  // along +x, down the storms
    Card_ViewBuildMatrix(&view);
    View_ComputeFrustumPlanesWide(&view);
    gEffectView = &view;
    const EffectSpriteStats before = gEffectSpriteStats;
    for (auto _ : state) DrawStormSpells();
    const double frames = static_cast<double>(state.iterations());
    state.counters["sprites"] = static_cast<double>(gEffectSpriteStats.sprites - before.sprites) / frames;
    state.counters["draws"] = static_cast<double>(gEffectSpriteStats.draws - before.draws) / frames;
    gEffectView = nullptr;
    EFXCACHE_Flush();
}
BENCHMARK(BM_StormDraw)->Unit(benchmark::kMicrosecond);

}  // namespace
