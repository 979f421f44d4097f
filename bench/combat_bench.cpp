// 10,000 blows among 240 creatures standing close in the object grid. The first benchmark
// finds the creature each blow reaches in front of the attacker and takes its damage through
// the defender's block, resistance and armour; the second runs the whole melee resolution of
// a blow (target, to-hit, parry and block, damage, wear, texts and reactions). Both report
// nanoseconds per blow.
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "characters/item_def.h"
#include "characters/pc_record.h"
#include "creatures/attack_defence.h"
#include "creatures/melee_hit.h"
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
            m.mountIndex = -1;
            m.targetRow = -1;
            for (int16_t& h : m.weaponHands) h = -1;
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

constexpr int kSword = 29;  // LONGSWORD

// Arms the crowd: heroes of level 10 and monsters with a sword, every row with hit points
// enough for every blow of a run.
void ArmCrowd() {
    static bool armed = false;
    if (armed) return;
    armed = true;
    gNumItems = MakeITEMS();
    for (int row = 0; row < MAX_MONSTER; ++row) {
        MonsterData& m = Monster[row];
        if (row < kPartyRows) {
            PCRecord& pc = gPCData[row];
            pc.owner = 1;
            pc.level = 10;
            pc.inventory[131].itemId = kSword;
            pc.inventory[131].condition = Item_Def(kSword).conditionMax;
            pc.weaponSlots[0] = 131;
        } else {
            m.items[0].itemId = kSword;
            m.items[0].condition = Item_Def(kSword).conditionMax;
            m.weaponHands[0] = 0;
        }
    }
}

void BM_ResolveMeleeHit(benchmark::State& state) {
    static Crowd crowd;
    ArmCrowd();
    int64_t landed = 0;
    double seconds = 0.0;
    for (auto _ : state) {
        for (int row = 0; row < MAX_MONSTER; ++row) {
            MonsterData& m = Monster[row];
            m.hitPoints = m.maxHitPoints = 30000;
            m.lifeState = LIFE_ACTIVE;
            m.bodyState = BODY_NORMAL;
        }
        int64_t before = 0, after = 0;
        for (const MonsterData& m : Monster) before += m.hitPoints;
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kBlows; ++i) {
            const int attacker = static_cast<int>(Rand_Below(MAX_MONSTER));
            ResolveMeleeHit(attacker, -1, kSword, 0, attacker < kPartyRows ? 131 : 0);
        }
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        for (const MonsterData& m : Monster) after += m.hitPoints;
        landed += before - after;
    }
    const double blows = static_cast<double>(state.iterations()) * kBlows;
    state.counters["ns_per_blow"] = seconds * 1e9 / blows;
    state.counters["damage_per_blow"] = static_cast<double>(landed) / blows;
}
BENCHMARK(BM_ResolveMeleeHit)->Unit(benchmark::kMillisecond);

}  // namespace
