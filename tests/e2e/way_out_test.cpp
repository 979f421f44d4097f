// A replayed new game walks into the demo building through the gate beside the entry and out
// again through the building's way out: back on the meadow, facing the way it walked out, the
// hero is seen whole, and the arch over the gate (walked through, so the follow camera is not
// pulled in front of it) stands nowhere between the camera and the hero.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "tests/e2e/building_run.h"
#include "tests/support/game_run.h"

using vxtest::GameRun;

namespace {

// "New game"; the party enters facing south-west and S steps it back into the gate area: the
// building loads with the party in its room, still facing south-west. A and S together walk
// it east into the way out by the east wall, held until spoke 0 is loaded again; there it
// stands, facing south-west, the camera behind it to the north-east, towards the gate's
// arch. Snaps as it arrives and two seconds later.
constexpr const char* kOutAgain =
    "210 moveto 641 356\n212 button 0 down\n214 button 0 up\n230 draw off\n"
    "310 key 31 down\n366 key 31 up\n"
    "380 key 30 down\n420 key 31 down\n421 wait spoke 0 1000000000\n422 key 31 up\n422 key 30 up\n"
    "440 draw on\n450 snap meadow.png\n450 dump meadow.txt\n451 draw off\n"
    "560 draw on\n570 snap later.png\n570 dump later.txt\n571 quit\n";

// The hero's head, a yellow checker, in the daylight of the meadow (as in the tree walk).
bool HeroHead(uint32_t c) {
    const int r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
    return r >= 100 && 2 * g >= r && g < r && b <= 12;
}

// The arch's grey stone, lit or in shade: its three channels close together. The meadow is
// green, the sky blue, the hero yellow, brown and dark red.
bool Stone(uint32_t c) {
    const int r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
    return r >= 80 && std::max({r, g, b}) - std::min({r, g, b}) <= 24;
}

// The pixel box the hero's body fills on the frame, from a dump ("screen 0 box X0 Y0 X1 Y1").
struct Box {
    int x0 = 0, y0 = 0, x1 = -1, y1 = -1;
};
Box HeroBox(const GameRun& run, const std::string& dump) {
    Box b;
    for (const std::string& line : vxtest::ReadLines(run.dir + "/" + dump))
        std::sscanf(line.c_str(), "screen 0 box %d %d %d %d", &b.x0, &b.y0, &b.x1, &b.y1);
    return b;
}

template <typename Test>
int InBox(const vxtest::Snap& s, const Box& b, Test test) {
    int n = 0;
    for (int y = std::max(b.y0, 0); y <= std::min(b.y1, s.h - 1); ++y)
        for (int x = std::max(b.x0, 0); x <= std::min(b.x1, s.w - 1); ++x) n += test(s.at(x, y));
    return n;
}

}  // namespace

TEST(WayOut, TheHeroWalkingOutOfTheBuildingIsSeenWholeOnTheMeadow) {
    GameRun run;
    vxtest::RunIntoTheBuilding(kOutAgain, &run);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(run.hasInOrder({"LOAD SEGMENT: 4 DONE!", "LOAD SEGMENT: 0 DONE!"})) << run.logText();
    vxtest::KeepSnap(run, "meadow.png", "way_out_meadow.png");
    for (const char* name : {"meadow", "later"}) {
        const vxtest::Snap snap = vxtest::ReadSnap(run.dir + "/" + name + ".png");
        ASSERT_GT(snap.w, 0) << name;
        const Box hero = HeroBox(run, std::string(name) + ".txt");
        ASSERT_LT(hero.x0, hero.x1) << name << ": the hero is in front of the camera";
        EXPECT_GT(InBox(snap, hero, HeroHead), snap.Pixels(600)) << name << ": the hero's head in sight";
        // No stone in the lower half of the picture, above the action bar, where the arch's
        // beam lay over the meadow and the hero's legs.
        EXPECT_LT(snap.Count(0, 1, 0.5f, 0.93f, Stone), snap.Pixels(8000)) << name << ": the arch before the camera";
    }
}
