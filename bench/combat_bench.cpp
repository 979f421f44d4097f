// 10,000 blows among 240 creatures standing close in the object grid: each blow finds the
// creature it reaches in front of the attacker and takes its damage through the defender's
// block, resistance and armour. Reports nanoseconds per blow.
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "creatures/attack_defence.h"
#include "creatures/creature_search.h"
#include "creatures/monster_data.h"
#include "creatures/monster_records.h"
#include "objects/gobj.h"
#include "objects/object_grid.h"
#include "shell/game_math.h"
#include "shell/random.h"

namespace {

constexpr int kBlows = 10000;
constexpr float kOrigin = 200000.0f;

struct Crowd {
    std::vector<GOBJ> bodies = std::vector<GOBJ>(MAX_MONSTER);
    MonRec recs[4] = {};

    Crowd() {
        TrigTables();
        OLISTCLEAR();
        gRandSeed = 99;
        for (int i = 0; i < 4; ++i) {
            recs[i].data.creatureType = static_cast<int16_t>(i);
            recs[i].data.level = 3 + 4 * i;
        }
        // A 16 x 15 block of creatures 700 units apart, facing every way, four factions.
        for (int row = 0; row < MAX_MONSTER; ++row) {
            GOBJ& o = bodies[static_cast<size_t>(row)];
            MonsterData& m = Monster[row];
            m = MonsterData{};
            o.tag = OBJTAG_MONSTER + row;
            o.gridCell = -1;
            o.base[0] = kOrigin + 700.0f * static_cast<float>(row % 16);
            o.base[2] = kOrigin + 700.0f * static_cast<float>(row / 16);
            o.radius = 256.0f;
            o.halfHeight = 800.0f;
            for (int k = 0; k < 3; ++k) o.centre[k] = m.position[k] = o.base[k];
            o.centre[1] += o.halfHeight;
            ADDOLIST(&o, o.base);
            m.inUse = 1;
            m.obj = &o;
            m.height = 1600.0f;
            m.angles[1] = static_cast<float>((row * 137) % 1024);
            if (row >= kPartyRows) m.rec = &recs[row % 4];
            m.resistances[0] = static_cast<int16_t>(row % 60);
            m.combatValues[2] = static_cast<int16_t>(row % 50);
            m.actionState = row % 5 == 0 ? ACTION_BLOCKING : ACTION_FREE;
        }
    }
};

// One blow of `attacker`: the damage dealt, 0 for a miss.
int Blow(int attacker) {
    const int target = FindHitTarget(attacker, -1, 1200.0f);
    if (target < 0) return 0;
    int amount = RollCombatDice(2, 8, 4);
    amount = BlockMeleeDamage(target, Monster[attacker].position, amount, 0);
    amount = ApplyDamageResistance(target, 0, amount, -1, attacker);
    return static_cast<int>(ScaleDamageByLevel(target, attacker, 0, static_cast<float>(amount)));
}

void BM_MeleeBlows(benchmark::State& state) {
    static Crowd crowd;
    int64_t dealt = 0, landed = 0;
    double seconds = 0.0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kBlows; ++i) {
            const int d = Blow(static_cast<int>(Rand_Below(MAX_MONSTER)));
            dealt += d;
            landed += d > 0;
        }
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    benchmark::DoNotOptimize(dealt);
    const double blows = static_cast<double>(state.iterations()) * kBlows;
    state.counters["ns_per_blow"] = seconds * 1e9 / blows;
    state.counters["landed_share"] = static_cast<double>(landed) / blows;
}
BENCHMARK(BM_MeleeBlows)->Unit(benchmark::kMillisecond);

}  // namespace
