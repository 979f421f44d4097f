// One frame of creature motion in the demo building: 240 bodies (the creature table) each take
// one step through MoveObject among 500 chest props (posed models) and each other; and the
// entity sweep alone for the same steps. Reports microseconds per frame.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "creatures/monster_data.h"
#include "objects/entity_sweep.h"
#include "objects/gobj.h"
#include "objects/object_grid.h"
#include "objects/object_motion.h"
#include "render/model_manager.h"
#include "render/screen.h"
#include "shell/frame_clock.h"
#include "shell/game_math.h"
#include "shell/spoke.h"
#include "shell/spoke_state.h"
#include "tools/kit/bsp_writer.h"
#include "tools/kit/model_files.h"
#include "world/bsp.h"

namespace {

constexpr int kProps = 500;
// One body for every row of the Monster table, so the loops below can use each row without testing
// inUse.
constexpr int kBodies = MAX_MONSTER;
constexpr int kChestModel = 172;
// At the 16 ms frame set in the constructor this is 48 / 0.016 = 3000 units a second.
constexpr float kStep = 48.0f;  // world units a body moves in one frame

struct Scene {
    bool ready = false;
    std::string error;
    BSPMap* map = nullptr;
    std::vector<GOBJ*> props;

    // Builds everything in the constructor. Any failure returns early with error filled and ready
    // still false, which SceneReady turns into a skipped benchmark.
    Scene() {
        namespace fs = std::filesystem;
        const fs::path dir = fs::temp_directory_path() / ("vx_object_motion_bench_" + std::to_string(::getpid()));
        fs::create_directories(dir);
        fs::current_path(dir);
        if (!kit::WriteBspPiece(".", kit::kDemoBuildingName, kit::BuildBsp(kit::DemoBuilding()),
                                kit::BuildTwd(kit::DemoTextures(), true), &error) ||
            !kit::WriteDemoModels(".", &error))
            return;
        setenv("VORNAK_GFX", "record", 1);
        gScreenWidth = 640;
        gScreenHeight = 480;
        if (Screen_Open(kScreenModeFull, 640, 480) != 1) {
            error = "no card";
            return;
        }
        TrigTables();
        ZEMGranny_Init();
        ModelInfo_SetModel(kChestModel, "PROP_CHEST.gr2", 1.0f);

        // The object list is emptied before the world is loaded and before any ADDOLIST below.
        OLISTCLEAR();
        gWorldGrid = Terrain_Null(0, 0);
        // The null entry is added before the building, which is then looked up in entry 1 of
        // BSPMapTable.
        AddNullBSP();
        const int* g = kit::kDemoBuildingGrid;
        TerrainBSPLoad(gWorldGrid, kit::kDemoBuildingName, g[0], g[1], g[2], g[3], 0, 0, 0, g[4], g[5], 0);
        map = BSPMapTable[1].map;
        if (!map) {
            error = "the building did not load";
            return;
        }
        gSpokeNumber = kit::kDemoBuildingSpoke;
        gSpokeHasTerrain = 0;
        gFrameSec = 0.016f;

        // Props on a grid over the hall and the room, bodies between them.
        auto world = [&](float x, float z, float* out) {
            const float local[3] = {x, 4.03125f, z};
            BSP_LocalToWorld(map, local, out);
        };
        for (int i = 0; i < kProps; ++i) {
            GOBJ* o = GOBJ_New();
            o->tag = OBJTAG_PROP + i;
            o->radius = 283;
            o->halfHeight = 200;
            GOBJ_CalcBoundRadius(o);
            o->model = LoadGrannyModel(kChestModel, o->tag, ZEMLOAD_NOANIM | ZEMLOAD_NOSHADOW);
            const bool hall = i < kProps / 2;
            const int n = hall ? i : i - kProps / 2;
            // Ten props to a row, 44 apart. The first 250 fill the hall with rows 15 apart, the
            // rest the room with rows 10 apart. Prop 123 has n = 123, so x = -560 + 3 * 44 = -428
            // and z = -460 + 12 * 15 = -280. The result goes to o->base, which the linking calls
            // below take.
            world(hall ? -560 + (n % 10) * 44 : 140 + (n % 10) * 44, -460 + (n / 10) * (hall ? 15 : 10), o->base);
            // The slot number matches the tag, OBJTAG_PROP + i, so a prop's tag leads back to its
            // slot.
            gTerrObj[i] = o;
            ADDOLIST(o, o->base);
            GOBJ_SetPosition(o, o->base);
            RelinkTerrObject(gWorldGrid, o, o->base, o->angles);
            props.push_back(o);
        }
        gTerrObjCount = kProps;
        for (int row = 0; row < kBodies; ++row) {
            MonsterData& m = Monster[row];
            m = MonsterData{};
            m.inUse = 1;
            m.riddenMount = m.mountIndex = -1;
            // Twice the halfHeight of 384 given to the object below; keep the two in step.
            m.height = 768;
            GOBJ* o = GOBJ_New();
            o->tag = OBJTAG_MONSTER + row;
            o->radius = 128;
            o->halfHeight = 384;
            o->motionState = MOTION_GROUND;
            GOBJ_CalcBoundRadius(o);
            m.obj = o;
            const bool hall = row < kBodies / 2;
            const int n = hall ? row : row - kBodies / 2;
            // Shifted by 22, half the prop spacing, so bodies stand between columns of chests, and
            // by 8 in z. Body rows are twice as far apart as prop rows, 30 against 15 and 20
            // against 10.
            world(hall ? -538 + (n % 10) * 44 : 162 + (n % 10) * 44, -452 + (n / 10) * (hall ? 30 : 20), m.position);
            std::memcpy(o->base, m.position, sizeof o->base);
            ADDOLIST(o, o->base);
            GOBJ_SetPosition(o, o->base);
        }
        ready = true;
    }
};

// Built on the first call and shared by both benchmarks, so positions changed by one run are where
// the next run starts.
Scene& TheScene() {
    static Scene scene;
    return scene;
}

// The step of body `row` in frame `frame`: round a small circle, so the crowd keeps moving.
void StepTarget(int row, int frame, float* out) {
    // Rows start 37 steps of 1024 apart and turn 16 steps a frame, a full circle in 64 frames. Row
    // 2 in frame 5 gets 74 + 80 = 154 steps, about 0.945 radians.
    const float a = static_cast<float>((row * 37 + frame * 16) % 1024) * 6.2831853f / 1024.0f;
    // Sine and cosine of the same angle keep the step exactly kStep long on the ground plane. Each
    // component reads only its own coordinate, so out may be the row's position itself.
    out[0] = Monster[row].position[0] + std::sin(a) * kStep;
    out[1] = Monster[row].position[1];
    out[2] = Monster[row].position[2] + std::cos(a) * kStep;
}

// The scene, or the benchmark skipped with the reason it is missing.
bool SceneReady(benchmark::State& state) {
    Scene& s = TheScene();
    // SkipWithError doesn't leave the function, so the caller must return when this gives false.
    if (!s.ready) state.SkipWithError(s.error.c_str());
    return s.ready;
}

// Moves the bodies one after another, so each one meets those before it where they ended up in
// this frame.
void BM_MoveObjectFrame(benchmark::State& state) {
    if (!SceneReady(state)) return;
    int frame = 0;
    for (auto _ : state) {
        for (int row = 0; row < kBodies; ++row) {
            MoveRequest r{};
            // The old position must be saved first: StepTarget writes the new one over it, and the
            // request carries only the start.
            std::memcpy(r.start, Monster[row].position, sizeof r.start);
            StepTarget(row, frame, Monster[row].position);
            r.object = Monster[row].obj;
            r.stepHeight = 768;
            r.flags = MOVEREQ_BOX;
            MoveObject(&r);
        }
        ++frame;
    }
    state.counters["bodies"] = kBodies;
    state.counters["props"] = kProps;
}
BENCHMARK(BM_MoveObjectFrame)->Unit(benchmark::kMicrosecond);

// Times the sweep without the rest of MoveObject. Each body is put back after its sweep, so all
// the others are met at their starting places and the crowd doesn't drift between frames.
void BM_EntitySweepFrame(benchmark::State& state) {
    if (!SceneReady(state)) return;
    int frame = 0;
    for (auto _ : state) {
        for (int row = 0; row < kBodies; ++row) {
            GOBJ* o = Monster[row].obj;
            float start[3], target[3];
            std::memcpy(start, o->centre, sizeof start);
            StepTarget(row, frame, target);
            // StepTarget works from the row's position, at the body's base, while the sweep uses
            // the centre, half a height (384) above it.
            target[1] += o->halfHeight;
            // The sweep takes its end point from the object's centre and its start as an argument,
            // so the target is put there for the call.
            std::memcpy(o->centre, target, sizeof target);
            benchmark::DoNotOptimize(MoveEntityVsEntities(o, start, 768, SWEEP_FREE));
            std::memcpy(o->centre, start, sizeof start);
        }
        ++frame;
    }
    state.counters["bodies"] = kBodies;
}
BENCHMARK(BM_EntitySweepFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
