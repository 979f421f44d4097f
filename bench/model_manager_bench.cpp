// 64 instances of the demo body through the model manager: each plays a walk with an
// upper-body attack layer; a frame samples, blends and skins every instance. Reports
// instances per millisecond.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "render/card_device.h"
#include "render/card_frame.h"
#include "render/model_manager.h"
#include "render/screen.h"
#include "shell/frame_clock.h"
#include "tools/kit/model_files.h"

static void BM_ManagerAnimateSkinDemoBody(benchmark::State& state) {
    constexpr int kInstances = 64;
    namespace fs = std::filesystem;
    fs::path dir = fs::temp_directory_path() / ("vx_model_manager_bench_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    fs::current_path(dir);
    std::string error;
    if (!kit::WriteDemoModels(".", &error)) {
        state.SkipWithError(error.c_str());
        return;
    }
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
        gModelClock = 0.01f * i;
        ZEMModel* m = LoadGrannyModel(body.index, 0, ZEMLOAD_NOANIM);
        SetZEMModelBaseAnimation(m, 1, 0, 0, 1.0f);
        SetZEMModelPartAnimation(m, 9, 0, 0.3f, 1.0f);
        instances.push_back(m);
    }
    gFrameSec = 0.016f;
    auto started = std::chrono::steady_clock::now();
    for (auto _ : state) {
        ZEMGranny_RecenterClocks();
        for (ZEMModel* m : instances) {
            UpdateZEMModelControls(m);
            PoseZEMModel(m, true);
            benchmark::DoNotOptimize(m->parts[0].deformed[0]);
        }
    }
    double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
    state.counters["instances_per_ms"] = ms > 0 ? static_cast<double>(state.iterations()) * kInstances / ms : 0;
    for (ZEMModel* m : instances) FreeZEMModelInstance(m);
    UnloadGrannyModel(body.index);
    ZEMGranny_Shutdown();
    fs::current_path(fs::temp_directory_path());
    fs::remove_all(dir);
}
BENCHMARK(BM_ManagerAnimateSkinDemoBody)->Unit(benchmark::kMillisecond);
