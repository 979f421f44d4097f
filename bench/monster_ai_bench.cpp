// One frame of monster thinking on the demo terrain: 232 wardens and brutes hunting the 8
// heroes of the party, spread over the slope above the river bank from a few hundred units to
// a few terrain blocks away. A frame is the creature update (the AI with its targeting, sight
// tests, turning, turn decisions, path planning and movement, and the per-frame upkeep) and
// the timed event queue. 1,000 frames are timed one by one (thread processor time); the
// counters give the median and the slowest frame in microseconds.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <vector>

#include "bench/bench_creature_world.h"
#include "characters/mounts.h"
#include "characters/party_roster.h"
#include "characters/pc_record.h"
#include "creatures/combat_events.h"
#include "creatures/creature_lifecycle.h"
#include "creatures/monster_data.h"
#include "creatures/monster_records.h"
#include "creatures/monster_update.h"
#include "net/net_state.h"
#include "net/pc_action_request.h"
#include "script/npc_talk.h"
#include "shell/control_pc.h"
#include "shell/frame_clock.h"
#include "shell/random.h"
#include "shell/service_calls.h"
#include "tools/kit/monster_files.h"
#include "tools/kit/terrain_writer.h"

namespace {

constexpr int kFrames = 1000;
constexpr int kWarmFrames = 60;
void FillRows() {
    gNetState.running = 0;
    benchworld::FillHunt();
}

void Frame() {
    UpdateMonsters();
    ZEMEvent_ProcessQueue();
}

}  // namespace

static void BM_MonsterAIFrame(benchmark::State& state) {
    if (const char* failure = benchworld::OpenWorld("vornak-monster-ai-bench")) {
        state.SkipWithError(failure);
        return;
    }
    std::vector<double> us;
    int hunting = 0;
    for (auto _ : state) {
        FillRows();
        for (int i = 0; i < kWarmFrames; ++i) Frame();
        us.clear();
        for (int i = 0; i < kFrames; ++i) {
            const double start = benchworld::ThreadMicros();
            Frame();
            us.push_back(benchworld::ThreadMicros() - start);
        }
        state.PauseTiming();
        hunting = 0;
        for (int row = kPartyRows; row < MAX_MONSTER; ++row)
            hunting += Monster[row].inUse && Monster[row].targetRow >= 0 && Monster[row].targetRow < kPartyRows;
        benchworld::FreeRows();
        state.ResumeTiming();
    }
    std::sort(us.begin(), us.end());
    state.counters["hunting"] = static_cast<double>(hunting);
    state.counters["frames_over_goal"] =
        static_cast<double>(std::count_if(us.begin(), us.end(), [](double t) { return t > 2000.0; }));
    state.counters["median_us"] = us[us.size() / 2];
    state.counters["p99_us"] = us[us.size() * 99 / 100];
    state.counters["slowest_us"] = us.back();
    state.counters["goal_us"] = 2000;
}
BENCHMARK(BM_MonsterAIFrame)->Unit(benchmark::kMillisecond)->Iterations(1);
