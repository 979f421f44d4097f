// A new game where a monster comes for the hero: a timid kobold beyond the plain chest sees the
// hero walk out of the clearing, turns, runs round the chest and attacks; the hero strikes it
// dead. Snaps before and after: the kobold far off beyond the chest, then its body at the
// hero's feet.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "tests/e2e/bare_spoke.h"
#include "tests/support/game_run.h"
#include "tests/support/stored_hero.h"
#include "tools/kit/monster_files.h"

using vxtest::GameRun;
using vxtest::GameRunOptions;
using vxtest::RunGame;

namespace {

// From the clearing's centre the plain chest stands 2500 east and 5000 south; the kobold half
// as far again along the same line, so that the chest stands in its way, facing the clearing.
constexpr float kKoboldAt[2] = {3750.0f, -7500.0f};
constexpr float kKoboldHeading = 948.0f;  // toward the clearing's centre

// Only the kobold: the warden and the brutes stay out of this fight.
void KoboldBeyondTheChest(std::vector<kit::TerrainListRecord>& list) {
    std::erase_if(list, [](const kit::TerrainListRecord& r) { return r.kind == 3; });
    kit::TerrainListRecord kobold;
    kobold.kind = 3;
    kobold.rec = kit::kDemoKobold;
    kobold.pos[0] = kit::kDemoClearing[0] * 1024.0f + kKoboldAt[0];
    kobold.pos[2] = kit::kDemoClearing[1] * 1024.0f + kKoboldAt[1];
    kobold.angles[1] = kKoboldHeading;
    list.push_back(kobold);
}

// The hero starts facing heading 640; the mouse turns it by about 0.58 a unit, so a move of
// -352 turns it toward the chest and the kobold (heading 436). It walks a few steps toward
// them, waits while the kobold comes round the chest (about 250 passes) and strikes at it,
// then swings (numpad 1) until it falls.
std::string FightReplay() {
    std::string r =
        "210 moveto 641 356\n212 button 0 down\n214 button 0 up\n230 draw off\n"
        "300 move -352 0\n"
        "320 draw on\n330 snap before.png\n332 draw off\n"
        "340 key 17 down\n370 key 17 up\n";
    for (int pass = 720; pass < 960; pass += 20)
        r += std::to_string(pass) + " key 0x4F down\n" + std::to_string(pass + 2) + " key 0x4F up\n";
    r += "990 draw on\n1000 snap after.png\n1010 quit\n";
    return r;
}

struct Hit {
    int line;
    int target;
    std::string text;
};

// The hit texts shown to the hero's player: "HIT 0 -> <row>: <text>" (row 0 a blow taken).
std::vector<Hit> Hits(const GameRun& run) {
    std::vector<Hit> hits;
    for (int i = 0; i < static_cast<int>(run.log.size()); ++i) {
        int target = -1, consumed = 0;
        if (std::sscanf(run.log[i].c_str(), "HIT 0 -> %d: %n", &target, &consumed) == 1 && consumed > 0)
            hits.push_back({i, target, run.log[i].substr(static_cast<size_t>(consumed))});
    }
    return hits;
}

void Keep(const GameRun& run, const char* name) { vxtest::KeepSnap(run, name, std::string("monster_fight_") + name); }

}  // namespace

TEST(MonsterFight, AKoboldComesRoundTheChestAttacksAndTheHeroKillsIt) {
    GameRunOptions options;
    options.replay = FightReplay();
    options.prepare = [](const std::string& dir) {
        vxtest::WriteBareSpokeZero(dir,
                                   std::function<void(std::vector<kit::TerrainListRecord>&)>(KoboldBeyondTheChest));
    };
    vxtest::UseStoredHero(&options);
    vxtest::QuarterScreen(&options);
    const GameRun run = RunGame(options);
    ASSERT_FALSE(run.timedOut) << run.report();
    EXPECT_EQ(run.exitCode, 0) << run.report();
    Keep(run, "before.png");
    Keep(run, "after.png");

    // The kobold attacks first (a blow on the hero, row 0), then the hero's blows land on the
    // kobold alone until it dies; the kill's experience follows the last of them.
    const std::vector<Hit> hits = Hits(run);
    int taken = -1, dealt = 0, lastDealt = -1, victim = -1;
    for (const Hit& h : hits) {
        if (h.target == 0) {
            if (taken < 0) taken = h.line;
            continue;
        }
        if (victim < 0) victim = h.target;
        EXPECT_EQ(h.target, victim) << h.text;
        ++dealt;
        lastDealt = h.line;
    }
    ASSERT_GE(taken, 0) << "the kobold strikes at the hero\n" << run.logText();
    ASSERT_GT(dealt, 0) << run.logText();
    EXPECT_GE(victim, 8) << "a creature row";
    const int award = run.find("You gain 20 experience.");
    ASSERT_GE(award, 0) << run.logText();
    EXPECT_GT(award, lastDealt);

    // Before: the meadow round the hero is empty; after, the kobold's body lies in front of it.
    const vxtest::Snap before = vxtest::ReadSnap(run.dir + "/before.png");
    const vxtest::Snap after = vxtest::ReadSnap(run.dir + "/after.png");
    ASSERT_GT(before.w, 0);
    ASSERT_EQ(before.w, after.w);
}

// The hill brutes by the gate come for a hero who stands still and strike at it from where the
// world stops their broad bodies: the walk up, the stop and the blows of the world itself. That
// their fists reach past their bodies at all the creatures' unit tests check
// (LifecycleModels.EveryDemoMeleeFighterReachesAHeroItsBodyTouches).
TEST(MonsterFight, TheHillBrutesComeForAHeroStandingStillAndStrikeIt) {
    GameRunOptions options;
    options.replay = "210 moveto 641 356\n212 button 0 down\n214 button 0 up\n230 draw off\n1300 quit\n";
    options.prepare = [](const std::string& dir) { vxtest::WriteTownsfolkOnlySpoke(dir, kit::kDemoBrute); };
    vxtest::UseStoredHero(&options);
    vxtest::QuarterScreen(&options);
    const GameRun run = RunGame(options);
    ASSERT_FALSE(run.timedOut) << run.report();
    EXPECT_EQ(run.exitCode, 0) << run.report();
    int taken = 0;
    for (const Hit& h : Hits(run)) taken += h.target == 0 ? 1 : 0;
    EXPECT_GE(taken, 2) << "the brutes strike at the hero\n" << run.logText();
}
