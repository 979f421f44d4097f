// Path plans: 1,000 plans between random points of the demo building (navigation points and
// the grid search inside the piece), and 1,000 grid searches outdoors round a field of props
// and standing bodies. Each plan is timed on its own (thread processor time); the counters
// give the median, the 99th percentile and the slowest plan in microseconds.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "creatures/monster_data.h"
#include "objects/gobj.h"
#include "objects/object_grid.h"
#include "shell/random.h"
#include "tools/kit/bsp_writer.h"
#include "world/bsp.h"
#include "world/path_ai.h"

namespace {

// Measures how long one path plan takes for a single walker in three settings: a demo building, an
// open field of obstacles and a closed ring. Each scene is built once, on first use, and lasts for
// the rest of the process, so the two outdoor scenes keep to separate coordinates and prop
// numbers. Before each plan the walker in row 8 is moved and its path record cleared, and only
// then does the clock start, so the setup stays out of the figures. Fixed random seeds are set
// before the scenes and the outdoor plans are drawn.
constexpr int kPlans = 1000;
constexpr float kHalfHeight = 512.0f;

struct Timings {
    std::vector<double> us;
    // Sorts the samples in place, so it belongs after the timing loop. With 1,000 samples the
    // median is us[500], the upper of the two middle values, and the 99th percentile is us[990],
    // which leaves nine samples above it. Without samples it sets no counters, as back() needs a
    // non-empty vector.
    void Report(benchmark::State& state) {
        if (us.empty()) return;
        std::sort(us.begin(), us.end());
        state.counters["median_us"] = us[us.size() / 2];
        state.counters["p99_us"] = us[us.size() * 99 / 100];
        state.counters["slowest_us"] = us.back();
    }
};

// The thread's own processor time, so that a plan the scheduler interrupts on a busy machine
// is not counted slow.
double ThreadUs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_nsec) * 1e-3;
}

// Whatever `f` returns is dropped, so a caller that needs the planner's result stores it through a
// reference capture.
template <typename F>
double TimeUs(F&& f) {
    const double t0 = ThreadUs();
    f();
    return ThreadUs() - t0;
}

// A walker in row 8 standing at `feet`.
GOBJ* Walker(const float* feet) {
    MonsterData& m = Monster[8];
    // The object is made on the first call and reused after that, so all three benchmarks move the
    // same walker; the fields below are set again each time.
    if (!m.obj) m.obj = GOBJ_New();
    m.inUse = 1;
    m.riddenMount = -1;
    m.targetRow = -1;
    m.obj->tag = OBJTAG_MONSTER | 8;
    m.obj->radius = 256;
    m.obj->halfHeight = kHalfHeight;
    for (int k = 0; k < 3; ++k) m.position[k] = m.obj->base[k] = feet[k];
    GOBJ_SetPosition(m.obj, feet);
    return m.obj;
}

struct Building {
    BSPMap* map = nullptr;
    std::vector<std::vector<float>> floor;  // open floor points (world), feet height

    Building() {
        const std::string dir = (std::filesystem::temp_directory_path() / "vornak-path-bench").string();
        std::filesystem::create_directories(dir);
        // The piece is written to ".", so the working folder has to change first. It stays changed
        // for the rest of the process.
        std::filesystem::current_path(dir);
        std::string error;
        kit::WriteBspPiece(".", kit::kDemoBuildingName, kit::BuildBsp(kit::DemoBuilding()),
                           kit::BuildTwd(kit::DemoTextures(), true), &error);
        gWorldGrid = Terrain_Null(0, 0);
        AddNullBSP();
        const int* g = kit::kDemoBuildingGrid;
        TerrainBSPLoad(gWorldGrid, kit::kDemoBuildingName, g[0], g[1], g[2], g[3], 0, 0, 0, g[4], g[5], 0);
        map = BSPMapTable[1].map;
        // The loop below ends only when 512 points have passed the test, so its ranges must cover
        // open space. A null map skips it and leaves `floor` empty.
        gRandSeed = 4242;
        // Ground-floor points of the hall, the room and the store room where a body stands.
        while (map && floor.size() < 512) {
            float local[3] = {static_cast<float>(Rand_Below(1200)) - 600.0f, 32.0f,
                              static_cast<float>(Rand_Below(1200)) - 500.0f};
            if (!BSP_PointInEmpty(map, local, 0, 0)) continue;
            // The test was made 32 units above the floor; the stored point goes back to floor
            // height because Walker() takes the position of the feet.
            local[1] = 0;
            float w[3];
            BSP_LocalToWorld(map, local, w);
            floor.push_back({w[0], w[1], w[2]});
        }
    }
};

Building& DemoBuilding() {
    static Building b;
    return b;
}

void BM_NavPlanInTheDemoBuilding(benchmark::State& state) {
    Building& b = DemoBuilding();
    // This has to come before the loop: without a map `floor` is empty, and the index arithmetic
    // below would take a remainder by zero.
    if (!b.map) {
        state.SkipWithError("demo building did not load");
        return;
    }
    Timings t;
    size_t i = 0;
    int searched = 0, viaPoints = 0;
    for (auto _ : state) {
        // 13 and 7 share no factor with 512, so each index visits every floor point before it
        // repeats, and the pairs recur after 512 plans. Plan 0 goes from point 1 to point 5, plan
        // 1 from 14 to 12; at plan 86 both indices are 95, so start and goal coincide.
        const auto& from = b.floor[(i * 13 + 1) % b.floor.size()];
        const auto& to = b.floor[(i * 7 + 5) % b.floor.size()];
        ++i;
        GOBJ* mover = Walker(from.data());
        PathAIRecord& path = Monster[8].path;
        path = PathAIRecord{};
        // The goal is given at the height of the body's middle, half a height above the floor
        // point, while the walker is placed by its feet.
        path.goal[0] = to[0], path.goal[1] = to[1] + kHalfHeight, path.goal[2] = to[2];
        int r = 0;
        t.us.push_back(TimeUs([&] { r = PATHAI_Plan(mover, &path, 0); }));
        searched += (r & GRIDASTAR_SEARCHED) != 0;
        viaPoints += path.currentNav != 0;
    }
    t.Report(state);
    state.counters["grid_searched"] = searched;
    state.counters["via_points"] = viaPoints;
}
BENCHMARK(BM_NavPlanInTheDemoBuilding)->Iterations(kPlans)->Unit(benchmark::kMicrosecond);

// Outdoors: a field of crates and standing bodies round the mover, 1200 units apart.
struct Field {
    float centre[3] = {1000000.0f, 0, 1400000.0f};
    Field() {
        gRandSeed = 777;
        int prop = 1, row = 20;
        for (int gx = -8; gx <= 8; ++gx)
            for (int gz = -8; gz <= 8; ++gz) {
                // Keeps every other cell, as on a chessboard, and leaves the centre free for the
                // mover: of 17 x 17 = 289 cells, 145 have an even sum, and 144 remain without the
                // centre.
                if ((gx + gz) % 2 != 0 || (gx == 0 && gz == 0)) continue;
                const float at[3] = {centre[0] + gx * 1200.0f + static_cast<float>(Rand_Below(400)), 0,
                                     centre[2] + gz * 1200.0f + static_cast<float>(Rand_Below(400))};
                // Columns -8, -4, 0, 4 and 8 get bodies, 44 in all, in rows 20 to 63 as long as
                // MAX_MONSTER allows. The other cells, and those left when the rows run out, get
                // props.
                if ((gx + 8) % 4 == 0 && row < MAX_MONSTER) {
                    MonsterData& m = Monster[row];
                    m.obj = GOBJ_New();
                    m.inUse = 1;
                    m.riddenMount = -1;
                    m.obj->tag = OBJTAG_MONSTER | row;
                    m.obj->radius = 300;
                    m.obj->halfHeight = kHalfHeight;
                    for (int k = 0; k < 3; ++k) m.obj->base[k] = at[k];
                    GOBJ_SetPosition(m.obj, at);
                    ADDOLIST(m.obj, at);
                    ++row;
                } else {
                    GOBJ* o = GOBJ_New();
                    o->tag = OBJTAG_PROP | prop;
                    o->radius = 500;
                    o->halfHeight = 400;
                    for (int k = 0; k < 3; ++k) o->base[k] = at[k];
                    GOBJ_SetPosition(o, at);
                    gTerrObj[prop] = o;
                    gTerrObjRecNo[prop] = 1;
                    ADDOLIST(o, at);
                    ++prop;
                }
            }
    }
};

void BM_GridSearchRoundPropsAndBodies(benchmark::State& state) {
    static Field field;
    Timings t;
    // Seeded after the field exists, so the plans start from the same seed whether or not this
    // call had to build it.
    gRandSeed = 99;
    int searched = 0;
    for (auto _ : state) {
        const float feet[3] = {field.centre[0] + static_cast<float>(Rand_Below(4000)) - 2000.0f, 0,
                               field.centre[2] + static_cast<float>(Rand_Below(4000)) - 2000.0f};
        GOBJ* mover = Walker(feet);
        PathAIRecord& path = Monster[8].path;
        path = PathAIRecord{};
        path.goal[0] = feet[0] + static_cast<float>(Rand_Below(16000)) - 8000.0f;
        path.goal[1] = kHalfHeight;
        path.goal[2] = feet[2] + static_cast<float>(Rand_Below(16000)) - 8000.0f;
        int r = 0;
        t.us.push_back(TimeUs([&] { r = GRIDASTAR(mover, &path, nullptr); }));
        searched += (r & GRIDASTAR_SEARCHED) != 0;
    }
    t.Report(state);
    state.counters["grid_searched"] = searched;
}
BENCHMARK(BM_GridSearchRoundPropsAndBodies)->Iterations(kPlans)->Unit(benchmark::kMicrosecond);

// The worst case: a mover shut in a ring of crates eight cells out, its goal beyond the ring,
// so that every search spends its 150 expansions.
void BM_GridSearchThatSpendsEveryExpansion(benchmark::State& state) {
    static bool built = false;
    const float centre[3] = {600000.0f + 100, 0, 600000.0f + 100};
    if (!built) {
        // Starts well above the numbers the field hands out from 1, so neither scene overwrites
        // the other's entries in gTerrObj.
        int prop = 1000;
        for (int c = -8; c <= 8; ++c)
            for (int r = -8; r <= 8; ++r) {
                // The larger distance is 8 only on the edge of the 17 x 17 square, which gives 64
                // crates.
                if (std::max(std::abs(c), std::abs(r)) != 8) continue;
                const float at[3] = {centre[0] + c * 576.0f, 0, centre[2] + r * 576.0f};
                GOBJ* o = GOBJ_New();
                o->tag = OBJTAG_PROP | prop;
                // Neighbours stand 576 apart and their radii add up to 800, so the crates overlap
                // and leave no gap in the ring.
                o->radius = 400;
                o->halfHeight = 400;
                for (int k = 0; k < 3; ++k) o->base[k] = at[k];
                GOBJ_SetPosition(o, at);
                gTerrObj[prop] = o;
                gTerrObjRecNo[prop] = 1;
                ADDOLIST(o, at);
                ++prop;
            }
        built = true;
    }
    Timings t;
    gRandSeed = 5;
    for (auto _ : state) {
        const float feet[3] = {centre[0] + static_cast<float>(Rand_Below(2000)) - 1000.0f, 0,
                               centre[2] + static_cast<float>(Rand_Below(2000)) - 1000.0f};
        GOBJ* mover = Walker(feet);
        PathAIRecord& path = Monster[8].path;
        path = PathAIRecord{};
        // 12 cells out in x, against 8 for the ring, while the feet start within about 1000 units
        // of the centre.
        path.goal[0] = centre[0] + 12 * 576.0f, path.goal[1] = kHalfHeight, path.goal[2] = centre[2] + 3000.0f;
        t.us.push_back(TimeUs([&] { benchmark::DoNotOptimize(GRIDASTAR(mover, &path, nullptr)); }));
    }
    t.Report(state);
}
BENCHMARK(BM_GridSearchThatSpendsEveryExpansion)->Iterations(kPlans)->Unit(benchmark::kMicrosecond);

}  // namespace
