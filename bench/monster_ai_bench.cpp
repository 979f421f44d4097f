// One frame of monster thinking on the demo terrain: 232 wardens and brutes hunting the 8
// heroes of the party, spread over the slope above the river bank from a few hundred units to
// a few terrain blocks away. A frame is the creature update (the AI with its targeting, sight
// tests, turning, turn decisions, path planning and movement, and the per-frame upkeep) and
// the timed event queue. 1,000 frames are timed one by one (thread processor time); the
// counters give the median and the slowest frame in microseconds.
//
// BM_MonsterAIDigest runs the same frames untimed and labels its result with a digest of what
// the AI decided: every row's position, angles, path record, timers, targets, states and flags,
// and the random generator, after each frame. Two builds that plan alike print the same
// digest; with VORNAK_AI_DIGEST_LOG set to a file name each frame's digest is written there,
// one line a frame, to find the first frame that differs.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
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

// FNV-1a over the bytes of each value given.
struct Digest {
    uint64_t h = 0xcbf29ce484222325ull;
    void Bytes(const void* p, size_t n) {
        const auto* b = static_cast<const unsigned char*>(p);
        for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 0x100000001b3ull;
    }
    template <typename T>
    void Add(const T& v) {
        Bytes(&v, sizeof v);
    }
};

// What the AI of the crowd decided by now.
uint64_t RowsDigest() {
    Digest d;
    d.Add(gRandSeed);
    for (int row = 0; row < MAX_MONSTER; ++row) {
        const MonsterData& m = Monster[row];
        d.Add(m.inUse);
        if (!m.inUse) continue;
        d.Add(m.position);
        d.Add(m.angles);
        d.Add(m.path.moveTarget);
        d.Add(m.path.lastGoal);
        d.Add(m.path.goal);
        d.Add(m.path.blocker ? m.path.blocker->tag : 0);
        d.Add(m.path.blockerCentre);
        d.Add(m.path.waitTimer);
        d.Add(m.path.currentNav);
        d.Add(m.path.reachedNav);
        d.Add(m.path.waitingNav);
        d.Add(m.planTimer);
        d.Add(m.destination);
        d.Add(m.maneuverPoint);
        d.Add(m.steerGoal);
        d.Add(m.maneuverBits);
        d.Add(m.maneuverCooldown);
        d.Add(m.blockingTag);
        d.Add(m.blockedTime);
        d.Add(m.targetDistance);
        d.Add(m.targetRow);
        d.Add(m.engaged);
        d.Add(m.bodyState);
        d.Add(m.actionState);
        d.Add(m.moveState);
        d.Add(m.actionSubState);
        d.Add(m.bodyTimer);
        d.Add(m.actionTimer);
        d.Add(m.holdStill);
        d.Add(m.walkStop);
        d.Add(m.noRun);
        d.Add(m.jumpCooldown);
        d.Add(m.flags);
        d.Add(m.liquidFlags);
        d.Add(m.hitPoints);
        d.Add(m.lifeState);
        if (m.obj) d.Add(m.obj->centre);
    }
    return d.h;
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

static void BM_MonsterAIDigest(benchmark::State& state) {
    if (const char* failure = benchworld::OpenWorld("vornak-monster-ai-bench")) {
        state.SkipWithError(failure);
        return;
    }
    const char* logName = std::getenv("VORNAK_AI_DIGEST_LOG");
    FILE* log = logName && *logName ? std::fopen(logName, "w") : nullptr;
    Digest all;
    for (auto _ : state) {
        FillRows();
        all = Digest{};
        for (int i = 0; i < kWarmFrames + kFrames; ++i) {
            Frame();
            const uint64_t frame = RowsDigest();
            all.Add(frame);
            if (log) std::fprintf(log, "%d %016" PRIx64 "\n", i, frame);
        }
        benchworld::FreeRows();
    }
    if (log) std::fclose(log);
    char label[64];
    std::snprintf(label, sizeof label, "digest=%016" PRIx64 " frames=%d", all.h, kWarmFrames + kFrames);
    state.SetLabel(label);
}
BENCHMARK(BM_MonsterAIDigest)->Unit(benchmark::kMillisecond)->Iterations(1);
