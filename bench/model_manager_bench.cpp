// 64 instances of the demo body through the model manager: each plays a walk with an
// upper-body attack layer; a frame samples, blends and skins every instance. Reports
// instances per millisecond. A second benchmark draws the same 64 animated, lit bodies
// as world objects on the GL device in full frames and reports frames per second (run
// it with VORNAK_VIDEO=offscreen on Mesa).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "creatures/monster_data.h"
#include "objects/gobj.h"
#include "platform/sys/sys.h"
#include "render/card_device.h"
#include "render/card_frame.h"
#include "render/card_state.h"
#include "render/frame_lights.h"
#include "render/light_grid.h"
#include "render/model_draw.h"
#include "render/model_manager.h"
#include "render/object_draw.h"
#include "render/object_draw_queue.h"
#include "render/screen.h"
#include "render/view.h"
#include "shell/entry.h"
#include "shell/frame_clock.h"
#include "shell/game_math.h"
#include "shell/spoke_state.h"
#include "tools/kit/model_files.h"

// Loads every instance before the clock starts, so the counter covers only animating, blending and
// skinning. The frame loop never draws; posing with PoseZEMModel is the last step for each body.
static void BM_ManagerAnimateSkinDemoBody(benchmark::State& state) {
    constexpr int kInstances = 64;
    namespace fs = std::filesystem;
    // The process id in the name keeps two runs at the same time out of each other's files. The
    // process then moves into the directory, because the demo models are written to "." and
    // registered by bare file name.
    fs::path dir = fs::temp_directory_path() / ("vx_model_manager_bench_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    fs::current_path(dir);
    std::string error;
    if (!kit::WriteDemoModels(".", &error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    // Has to be set before Screen_Open, and the final 1 overwrites any value already in the
    // environment.
    setenv("VORNAK_GFX", "record", 1);
    gScreenWidth = 640;
    gScreenHeight = 480;
    if (Screen_Open(kScreenModeFull, 640, 480) != 1) {
        state.SkipWithError("no card");
        return;
    }
    ZEMGranny_Init();
    const kit::DemoModelKind& body = kit::DemoModelKinds().front();
    ModelInfo_SetModel(body.index, body.file.c_str(), 1.0f);
    for (const auto& [slot, file] : body.animations)
        SetZEMModelAnimInfo(&ModelInfoTable[body.index], slot, file.c_str());
    std::vector<ZEMModel*> instances;
    for (int i = 0; i < kInstances; ++i) {
        // The model clock is moved on before each load, from 0 for the first instance to 0.63 for
        // the last, so the bodies don't all start their animations at the same clock value.
        gModelClock = 0.01f * i;
        ZEMModel* m = LoadGrannyModel(body.index, 0, ZEMLOAD_NOANIM);
        SetZEMModelBaseAnimation(m, 1, 0, 0, 1.0f);
        SetZEMModelPartAnimation(m, 9, 0, 0.3f, 1.0f);
        instances.push_back(m);
    }
    // A fixed step instead of measured time: every iteration advances the animations by 16 ms,
    // however long it really took.
    gFrameSec = 0.016f;
    auto started = std::chrono::steady_clock::now();
    for (auto _ : state) {
        // Done once per frame, ahead of the updates, so all 64 instances are updated against the
        // same recentred clocks.
        ZEMGranny_RecenterClocks();
        for (ZEMModel* m : instances) {
            UpdateZEMModelControls(m);
            PoseZEMModel(m, true);
            // Reads one skinned value of the first part, so the compiler can't treat the posed
            // result as unused.
            benchmark::DoNotOptimize(m->parts[0].deformed[0]);
        }
    }
    double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
    // Iterations times instances over elapsed milliseconds: 100 iterations in 320 ms give 100 * 64
    // / 320 = 20. A zero time reports 0 instead of dividing by it.
    state.counters["instances_per_ms"] = ms > 0 ? static_cast<double>(state.iterations()) * kInstances / ms : 0;
    // Instances go first, then the model they were loaded from, then the manager itself.
    for (ZEMModel* m : instances) FreeZEMModelInstance(m);
    UnloadGrannyModel(body.index);
    ZEMGranny_Shutdown();
    // Steps out of the directory before deleting it; otherwise the process would be left with a
    // working directory that no longer exists.
    fs::current_path(fs::temp_directory_path());
    fs::remove_all(dir);
}
BENCHMARK(BM_ManagerAnimateSkinDemoBody)->Unit(benchmark::kMillisecond);

namespace {
// The GL card and the crowd are made once: the benchmark function runs several times.
struct DrawScene {
    // Set as the last step of the setup, so false means that some step failed and error holds the
    // reason.
    bool ready = false;
    std::string error;
    std::vector<GOBJ*> crowd;
};

// The static is filled by a lambda that runs on the first call only. A failed setup is kept as
// well: later calls return the same scene with ready false and the same error, and don't try
// again.
DrawScene& Scene() {
    static DrawScene scene = [] {
        constexpr int kInstances = 64;
        constexpr int kW = 1280, kH = 1024;
        DrawScene sc;
        namespace fs = std::filesystem;
        fs::path dir = fs::temp_directory_path() / ("vx_model_draw_bench_" + std::to_string(::getpid()));
        fs::create_directories(dir);
        fs::current_path(dir);
        if (!kit::WriteDemoModels(".", &sc.error)) return sc;
        if (gScreenOpen) Screen_Close();  // the recording card of the benchmark above
        setenv("VORNAK_GFX", "gl", 1);
        // The conditions run in order, so no window is asked for when Sys_Init fails. The window
        // handle is stored in gHWnd within the test, before Screen_Open is called.
        if (!plat::Sys_Init() || !(gHWnd = plat::Window_Create("Vornak", kW, kH, nullptr))) {
            sc.error = std::string("no display: ") + plat::Sys_LastError();
            return sc;
        }
        gScreenWidth = kW;
        gScreenHeight = kH;
        gScreenRefresh = 60;
        if (Screen_Open(kScreenModeFull, kW, kH) != 1 || Card_Initialize() != 1) {
            sc.error = "no card";
            return sc;
        }
        // Opening can succeed and still yield a recording device, whose frame rate would say
        // nothing about GL drawing, so that case counts as a failure.
        if (plat::Gfx_CurrentDevice()->recording) {
            sc.error = "not the GL card";
            return sc;
        }
        TrigTables();
        ZEMGranny_Init();
        const kit::DemoModelKind& body = kit::DemoModelKinds().front();
        ModelInfo_SetModel(body.index, body.file.c_str(), 7.2f);
        for (const auto& [slot, file] : body.animations)
            SetZEMModelAnimInfo(&ModelInfoTable[body.index], slot, file.c_str());
        const float eye[3] = {0, 2500, -9000};
        Card_InitView(&gMainView, nullptr, eye, kW, kH, 0, 0);
        Card_ViewSetZoom(&gMainView, gMainView.zoom);
        // Lights: four coloured lights among the crowd (each body picks from them) and the
        // outdoor ambient light pushed for every body.
        LLISTRESET();
        const int32_t colours[4] = {0xFFC080, 0x80A0FF, 0xFFFFFF, 0xFF6060};
        for (int k = 0; k < 4; ++k) {
            // k % 2 picks the side and k / 2 the depth: the lights stand at x -3200 or 3200 and z
            // 2000 or 10000, so k = 3 is at (3200, 1500, 10000).
            const float at[3] = {static_cast<float>(k % 2) * 6400.0f - 3200.0f, 1500.0f,
                                 static_cast<float>(k / 2) * 8000.0f + 2000.0f};
            AddColorLight(at, colours[k], 9000.0f, 1.0f, k == 2 ? 1 : 0);
        }
        gSpokeHasTerrain = 1;
        Card_SetFogColour(0x405070);
        Card_SetFogRange(40000.0f, 80000.0f);
        // An 8 x 8 crowd in front of the camera: world objects carrying the bodies.
        for (int i = 0; i < kInstances; ++i) {
            GOBJ* obj = GOBJ_New();
            obj->tag = OBJTAG_ITEM + i;
            // Columns are centred on x = 0: column 0 lands at -4 * 1600 + 800 = -5600 and column 7
            // at 5600. Rows run from z 0 to 11200, all beyond the eye at z -9000.
            obj->base[0] = static_cast<float>(i % 8 - 4) * 1600.0f + 800.0f;
            obj->base[2] = static_cast<float>(i / 8) * 1600.0f;
            obj->halfHeight = 900;
            obj->radius = 400;
            GOBJ_CalcBoundRadius(obj);
            gModelClock = 0.01f * static_cast<float>(i);
            obj->model = LoadGrannyModel(body.index, obj->tag, ZEMLOAD_NOANIM);
            SetZEMModelBaseAnimation(obj->model, 1, 0, 0, 1.0f);
            SetZEMModelPartAnimation(obj->model, 9, 0, 0.3f, 1.0f);
            // 37 shares no factor with 1024, so all 64 bodies get different angles: body 27 gets
            // 999 and body 28 wraps to 1036 - 1024 = 12.
            const float angles[3] = {0, static_cast<float>(i * 37 % 1024), 0};
            SetZEMModelPlacement(obj->model, obj->base, angles);
            sc.crowd.push_back(obj);
        }
        sc.ready = true;
        return sc;
    }();
    return scene;
}
}  // namespace

// Animates and draws the shared crowd in each iteration. The scene is built before the timer
// starts, so loading isn't part of the frame rate, and it's left standing for the next run of this
// function.
static void BM_DrawLitAnimatedBodies(benchmark::State& state) {
    DrawScene& scene = Scene();
    if (!scene.ready) {
        state.SkipWithError(scene.error.c_str());
        return;
    }
    gFrameSec = 0.016f;
    int drawn = 0;
    auto started = std::chrono::steady_clock::now();
    for (auto _ : state) {
        ZEMGranny_RecenterClocks();
        Card_BeginFrame();
        // Clears to the fog colour set in Scene(), 0x405070, with full alpha; change the two
        // together.
        plat::Gfx_CurrentDevice()->Clear(0, nullptr, plat::CLEAR_TARGET | plat::CLEAR_ZBUFFER, 0xFF405070u, 0.0f, 0);
        // The queues are emptied before any body is submitted, so nothing from an earlier frame is
        // left for the flush below.
        ClearObjectDrawQueues();
        for (GOBJ* obj : scene.crowd) {
            UpdateZEMModelControls(obj->model);
            DrawObjectModel(&gMainView, obj);
        }
        // Overwritten each frame, so the counter shows the last frame's figure and not a sum.
        drawn = gObjectModelsDrawn;
        FlushObjectModelQueue();
        Card_EndFrame();
    }
    double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    // VORNAK_BENCH_SNAP=<file.png> keeps the last frame to look at.
    if (const char* snap = std::getenv("VORNAK_BENCH_SNAP")) plat::Gfx_CurrentDevice()->RequestSnap(snap);
    // Whole frames over seconds: 300 iterations in 2.5 s give 120.
    state.counters["frames_per_second"] = s > 0 ? static_cast<double>(state.iterations()) / s : 0;
    state.counters["models_drawn"] = drawn;
    // The value standing after the last frame, not an average over the bodies.
    state.counters["lights_per_model"] = gModelLightCount;
    // These are the device's own totals, so they are divided by its present count and not by this
    // run's iterations: the device outlives a single run. The max with 1 avoids dividing by zero
    // when nothing was presented.
    const plat::GfxStats& st = plat::Gfx_CurrentDevice()->stats();
    state.counters["primitives_per_frame"] =
        static_cast<double>(st.primitives) / static_cast<double>(std::max<uint64_t>(st.presents, 1));
    state.counters["draws_per_frame"] =
        static_cast<double>(st.drawCalls) / static_cast<double>(std::max<uint64_t>(st.presents, 1));
}
BENCHMARK(BM_DrawLitAnimatedBodies)->Unit(benchmark::kMillisecond);
