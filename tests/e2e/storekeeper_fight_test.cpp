// A replayed new game by the storekeeper: the hero walks up to her, closes her talk and stands
// while the fighters of the entry come at it and strike. Every creature that fights the hero is
// drawn where it stands: the pixels of its body's box on the screen differ from the same game's
// snap without the fighters.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "tests/e2e/bare_spoke.h"
#include "tests/support/game_run.h"
#include "tests/support/stored_hero.h"
#include "tools/kit/terrain_writer.h"

using vxtest::GameRun;
using vxtest::GameRunOptions;
using vxtest::RunGame;

namespace {

// The hero enters looking south-west and strafes left (A) until the storekeeper greets it and
// her talk opens; Escape closes it. The fighters by the entry, which saw the hero come in, reach
// it from pass 700 and strike; by pass 1100 all three stand at its side.
constexpr int kSnapPass = 1100;
std::string Replay() {
    const std::string snap = std::to_string(kSnapPass);
    return "210 moveto 641 356\n212 button 0 down\n214 button 0 up\n230 draw off\n"
           "310 key 30 down\n425 key 30 up\n436 key 1 down\n438 key 1 up\n" +
           std::to_string(kSnapPass - 10) + " draw on\n" + snap + " dump world.txt\n" + snap + " snap fight.png\n" +
           std::to_string(kSnapPass + 2) + " quit\n";
}

// Spoke 0 without its swaying meadow and trees; `withFighters` false also takes out every
// creature but the townsfolk by the entry.
GameRun RunByTheStorekeeper(bool withFighters) {
    GameRunOptions options;
    options.replay = Replay();
    options.prepare = [withFighters](const std::string& dir) {
        vxtest::WriteBareSpokeZero(dir, std::function<void(std::vector<kit::TerrainListRecord>&)>([&](auto& list) {
                                       std::erase_if(list, [&](const kit::TerrainListRecord& r) {
                                           return !withFighters && r.kind == 3 && !vxtest::IsEntryNpc(r);
                                       });
                                   }));
    };
    vxtest::UseStoredHero(&options);
    vxtest::QuarterScreen(&options);
    return RunGame(options);
}

struct Body {
    bool alive = false;
    int target = -1;
    double x = 0, z = 0;
    bool onScreen = false;
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // pixels of the drawn frame
};

// The creatures and heroes of a world dump by row, with their boxes on the screen.
std::map<int, Body> Bodies(const GameRun& run) {
    std::map<int, Body> bodies;
    for (const std::string& line : vxtest::ReadLines(run.dir + "/world.txt")) {
        int row = 0, kind = 0, x = 0, y = 0, z = 0, hp = 0, life = 0, target = 0, x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        char state[8] = {};
        if (std::sscanf(line.c_str(), "monster %d kind %d at %d %d %d hp %d life %d %7s target %d", &row, &kind, &x, &y,
                        &z, &hp, &life, state, &target) == 9) {
            Body& b = bodies[row];
            b.alive = std::string(state) == "alive";
            b.target = target;
            b.x = x, b.z = z;
        } else if (int owner = 0;
                   std::sscanf(line.c_str(), "pc %d owner %d name %*s at %d %d %d", &row, &owner, &x, &y, &z) == 5) {
            bodies[row].x = x, bodies[row].z = z;
        } else if (std::sscanf(line.c_str(), "screen %d box %d %d %d %d", &row, &x0, &y0, &x1, &y1) == 5) {
            Body& b = bodies[row];
            b.onScreen = true;
            b.x0 = x0, b.y0 = y0, b.x1 = x1, b.y1 = y1;
        }
    }
    return bodies;
}

}  // namespace

TEST(StorekeeperFight, EveryCreatureFightingTheHeroIsDrawnWhereItStands) {
    const GameRun run = RunByTheStorekeeper(true);
    const GameRun bare = RunByTheStorekeeper(false);
    for (const GameRun* r : {&run, &bare}) {
        ASSERT_FALSE(r->timedOut) << r->report();
        EXPECT_EQ(r->exitCode, 0) << r->report();
    }
    vxtest::KeepSnap(run, "fight.png", "storekeeper_fight.png");
    vxtest::KeepSnap(bare, "fight.png", "storekeeper_no_fight.png");
    // The storekeeper greets the hero; then it takes blows ("HIT 0 -> 0: <text>").
    const int greeting =
        run.find("NPCMSG: Haldis: Welcome, friend. Have a look at my ~wares~, or ask about the ~ring~ I lost.");
    EXPECT_GE(greeting, 0) << run.logText();
    int blows = 0;
    for (int i = greeting + 1; greeting >= 0 && i < static_cast<int>(run.log.size()); ++i)
        blows += run.log[i].rfind("HIT 0 -> 0: ", 0) == 0;
    EXPECT_GT(blows, 0) << run.logText();

    const vxtest::Snap shot = vxtest::ReadSnap(run.dir + "/fight.png");
    const vxtest::Snap without = vxtest::ReadSnap(bare.dir + "/fight.png");
    ASSERT_GT(shot.w, 0);
    ASSERT_EQ(shot.w, without.w);
    ASSERT_EQ(shot.h, without.h);
    const std::map<int, Body> bodies = Bodies(run);
    ASSERT_TRUE(bodies.count(0) && bodies.at(0).onScreen) << "the hero stands in the snap";
    const Body& hero = bodies.at(0);
    // The hero's own box is left out: it is drawn in both games, but its blows taken differ.
    auto inHero = [&hero](int x, int y) { return x >= hero.x0 && x <= hero.x1 && y >= hero.y0 && y <= hero.y1; };
    int fighters = 0;
    for (const auto& [row, b] : bodies) {
        // A creature fights the hero when, alive, it has the hero for its target and stands
        // within a few strides of it.
        if (row < 8 || !b.alive || b.target != 0 || std::hypot(b.x - hero.x, b.z - hero.z) > 3000) continue;
        ++fighters;
        ASSERT_TRUE(b.onScreen) << "row " << row << " stands in front of the camera";
        int area = 0, drawn = 0;
        for (int y = std::max(b.y0, 0); y <= std::min(b.y1, shot.h - 1); ++y)
            for (int x = std::max(b.x0, 0); x <= std::min(b.x1, shot.w - 1); ++x) {
                if (inHero(x, y)) continue;
                ++area;
                drawn += shot.at(x, y) != without.at(x, y);
            }
        ASSERT_GT(area, shot.Pixels(400)) << "row " << row << " shows beside the hero";
        EXPECT_GT(drawn, area / 5) << "row " << row << " is drawn in its box " << b.x0 << " " << b.y0 << " " << b.x1
                                   << " " << b.y1;
    }
    EXPECT_GE(fighters, 2) << "the warden and a brute at least fight the hero";
}
