// Collision against 64 posed demo bodies (walking, an attack on the upper body), standing
// 400 units apart on an 8 x 8 grid. One iteration runs one query against every body; the
// scratch buffer holds one body at a time, so each query transforms that body's vertices
// again, as a missile passing through a crowd would. Reports queries per millisecond.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "render/card_device.h"
#include "render/model_collision.h"
#include "render/model_manager.h"
#include "render/screen.h"
#include "shell/game_math.h"
#include "tests/render/segment_probe.h"
#include "tools/kit/model_files.h"

namespace {

// Both benchmarks build the same crowd with OpenCrowd, query every body once per iteration and
// tear it down with CloseCrowd. The bodies are posed once at a fixed clock and never move during
// timing, so each iteration repeats the same queries and the hit and contact shares show whether
// they still reach the bodies. Setup changes process-wide state: the working directory, the
// graphics environment variable, the screen size and the model clock.
constexpr int kBodies = 64;
constexpr float kSpacing = 400.0f;

struct Crowd {
    std::filesystem::path dir;
    std::vector<ZEMModel*> bodies;
    int index = 0;
};

bool OpenCrowd(Crowd* crowd, std::string* error) {
    namespace fs = std::filesystem;
    // The process id keeps two runs at the same time out of each other's folder.
    crowd->dir = fs::temp_directory_path() / ("vx_model_collision_bench_" + std::to_string(::getpid()));
    fs::create_directories(crowd->dir);
    fs::current_path(crowd->dir);
    if (!kit::WriteDemoModels(".", error)) return false;
    // Set before the screen opens, and with overwrite on, so a value already in the environment
    // does not win.
    setenv("VORNAK_GFX", "record", 1);
    gScreenWidth = 640;
    gScreenHeight = 480;
    if (Screen_Open(kScreenModeFull, 640, 480) != 1) {
        *error = "no card";
        return false;
    }
    TrigTables();
    ZEMGranny_Init();
    const kit::DemoModelKind& body = kit::DemoModelKinds().front();
    crowd->index = body.index;
    ModelInfo_SetModel(body.index, body.file.c_str(), 1.0f);
    // The animation slots are filled before any body is loaded; slots 1 and 9 are the ones played
    // below.
    for (const auto& [slot, file] : body.animations)
        SetZEMModelAnimInfo(&ModelInfoTable[body.index], slot, file.c_str());
    for (int i = 0; i < kBodies; ++i) {
        // Each body gets its animations at a different clock value, from 0 to 0.63. The common
        // clock of 2.0 set afterwards then finds them at different points of the motion.
        gModelClock = 0.01f * i;
        ZEMModel* m = LoadGrannyModel(body.index, 0, ZEMLOAD_NOANIM);
        SetZEMModelBaseAnimation(m, 1, 0, 0, 1.0f);
        SetZEMModelPartAnimation(m, 9, 0, 0.3f, 1.0f);
        crowd->bodies.push_back(m);
    }
    gModelClock = 2.0f;
    for (int i = 0; i < kBodies; ++i) {
        // The integer division picks the row: body 10 is in column 2 of row 1, at x 800 and z 400,
        // with a heading of 160.
        const float p[3] = {(i % 8) * kSpacing, 0, (i / 8) * kSpacing}, a[3] = {0, static_cast<float>(i * 16), 0};
        SetZEMModelPlacement(crowd->bodies[static_cast<size_t>(i)], p, a);
        ComputeZEMModelBounds(crowd->bodies[static_cast<size_t>(i)], nullptr, nullptr);
    }
    return true;
}

// Instances are freed before the model they came from, and the model before the manager shuts
// down. The working directory is moved out of the crowd's folder before that folder is deleted.
void CloseCrowd(Crowd* crowd) {
    for (ZEMModel* m : crowd->bodies) FreeZEMModelInstance(m);
    UnloadGrannyModel(crowd->index);
    ZEMGranny_Shutdown();
    std::filesystem::current_path(std::filesystem::temp_directory_path());
    std::filesystem::remove_all(crowd->dir);
}

}  // namespace

// A level segment across each body at chest height.
static void BM_SegmentAgainstPosedBodies(benchmark::State& state) {
    Crowd crowd;
    std::string error;
    if (!OpenCrowd(&crowd, &error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    int hits = 0;
    auto started = std::chrono::steady_clock::now();
    for (auto _ : state) {
        for (int i = 0; i < kBodies; ++i) {
            float x = (i % 8) * kSpacing, z = (i / 8) * kSpacing;
            // The segment runs diagonally through the body's spot. Its reach of 150 is under half
            // the spacing, so it stays clear of the neighbours' spots: for body 10 it goes from
            // (650, 150, 250) to (950, 150, 550).
            const float a[3] = {x - 150, 150, z - 150}, b[3] = {x + 150, 150, z + 150};
            float hit[3];
            hits += colltest::SegmentHitsInstance(crowd.bodies[static_cast<size_t>(i)], a, b, hit) ? 1 : 0;
        }
    }
    double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
    state.counters["segments_per_ms"] = ms > 0 ? static_cast<double>(state.iterations()) * kBodies / ms : 0;
    state.counters["hit_share"] = static_cast<double>(hits) / static_cast<double>(state.iterations() * kBodies);
    CloseCrowd(&crowd);
}
BENCHMARK(BM_SegmentAgainstPosedBodies)->Unit(benchmark::kMillisecond);

// A creature-sized box stepping into each body from the side, with contacts sorted.
static void BM_BoxAgainstPosedBodies(benchmark::State& state) {
    Crowd crowd;
    std::string error;
    if (!OpenCrowd(&crowd, &error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    int contacts = 0;
    auto started = std::chrono::steady_clock::now();
    for (auto _ : state) {
        for (int i = 0; i < kBodies; ++i) {
            float x = (i % 8) * kSpacing, z = (i / 8) * kSpacing;
            // The box is 80 wide and 240 high and begins 10 units to the +x side of the body's
            // origin, so it lies off centre. For body 10 it spans x 810 to 890 and z 360 to 440,
            // with its centre at (850, 120, 400).
            ModelCollBox box = {{x + 10, 0, z - 40}, {x + 90, 240, z + 40}};
            const float centre[3] = {x + 50, 120, z};
            ModelCollContacts c;
            ModelColl_ClearContacts(&c);
            // Makes the query transform this body's vertices again instead of finding them in the
            // scratch buffer.
            ModelColl_ForgetInstance(crowd.bodies[static_cast<size_t>(i)]);
            // Only a return of exactly 1 counts, and it adds one per body however many contacts
            // were collected, so the share stays between 0 and 1.
            contacts += ModelColl_BoxAgainstModel(&box, crowd.bodies[static_cast<size_t>(i)], &c, centre, 40, 0) == 1;
        }
    }
    double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
    state.counters["boxes_per_ms"] = ms > 0 ? static_cast<double>(state.iterations()) * kBodies / ms : 0;
    state.counters["contact_share"] = static_cast<double>(contacts) / static_cast<double>(state.iterations() * kBodies);
    CloseCrowd(&crowd);
}
BENCHMARK(BM_BoxAgainstPosedBodies)->Unit(benchmark::kMillisecond);
