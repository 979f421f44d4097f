// A replayed new game walks the hero out of the clearing past the locked chest and on past
// the tree at the meadow's edge beyond it, the follow camera trailing behind: when the hero
// has passed the tree, its crown stands between the camera and the hero. The leaves hang
// above the height the camera rides at, so the hero stays in sight all the way.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/game_run.h"
#include "tests/support/stored_hero.h"
#include "tools/kit/terrain_writer.h"

using vxtest::GameRun;
using vxtest::GameRunOptions;
using vxtest::RunGame;

namespace {

// "New game"; the party enters at the clearing's middle facing south-west. The mouse turns it
// south-east, and W walks it past the locked chest (its left) and on past the tree at the
// meadow's edge (its right). Snaps as it passes the chest and once it is past the tree.
constexpr const char* kWalk =
    "210 moveto 641 356\n212 button 0 down\n214 button 0 up\n230 draw off\n"
    "300 move -443 0\n310 key 17 down\n"
    "480 draw on\n490 snap chest.png\n490 dump chest.txt\n491 draw off\n"
    "530 draw on\n540 snap tree.png\n540 dump tree.txt\n541 quit\n";

// The tree of the meadow's edge south-east of the clearing, in world units (x, z): the kit
// rings the meadow with trees 14 cells out, one every eighth of a turn.
constexpr float kRingCells = 14.0f;
const float kTreeAt[2] = {(kit::kDemoClearing[0] + kRingCells * 0.70710678f) * 1024.0f,
                          (kit::kDemoClearing[1] - kRingCells * 0.70710678f) * 1024.0f};
const float kChestAt[2] = {kit::kDemoClearing[0] * 1024.0f + kit::kDemoLockedChestAt[0],
                           kit::kDemoClearing[1] * 1024.0f + kit::kDemoLockedChestAt[1]};

// The hero's head, a yellow checker, in the daylight of the meadow: red over green, no blue.
// Leaves and grass are green over red, the trunk and the chests brown, the sky and the earth
// bluish.
bool HeroHead(uint32_t c) {
    const int r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
    return r >= 100 && 2 * g >= r && g < r && b <= 12;
}

// Where the hero stood (x, z) and the pixel box its body fills on the frame, from a dump.
struct Seen {
    float x = 0, z = 0;
    int box[4] = {0, 0, -1, -1};
};
Seen HeroIn(const GameRun& run, const std::string& dump) {
    Seen s;
    for (const std::string& line : vxtest::ReadLines(run.dir + "/" + dump)) {
        float y = 0;
        if (line.rfind("pc 0 ", 0) == 0 && line.find(" at ") != std::string::npos)
            std::sscanf(line.c_str() + line.find(" at "), " at %f %f %f", &s.x, &y, &s.z);
        std::sscanf(line.c_str(), "screen 0 box %d %d %d %d", &s.box[0], &s.box[1], &s.box[2], &s.box[3]);
    }
    return s;
}

// The pixels of the hero's head inside its box on the snap.
int HeadPixels(const vxtest::Snap& snap, const Seen& s) {
    int n = 0;
    for (int y = std::max(s.box[1], 0); y <= std::min(s.box[3], snap.h - 1); ++y)
        for (int x = std::max(s.box[0], 0); x <= std::min(s.box[2], snap.w - 1); ++x) n += HeroHead(snap.at(x, y));
    return n;
}

// Spoke 0 as the kit writes it, trees and meadow and all, but without its creatures: none
// crosses the walk.
void WriteSpokeZeroWithoutCreatures(const std::string& dir) {
    kit::TerrainDescription d = kit::DemoTerrain();
    kit::AddDemoTerrainObjects(d);
    std::erase_if(d.list, [](const kit::TerrainListRecord& r) { return r.kind == 3; });
    std::string error;
    ASSERT_TRUE(kit::WriteTerrainFiles(dir, 0, d, &error)) << error;
}

float Distance(float x0, float z0, float x1, float z1) { return std::hypot(x1 - x0, z1 - z0); }

}  // namespace

TEST(TreeWalk, TheHeroWalkingPastTheLockedChestAndUnderATreeStaysInSight) {
    GameRunOptions options;
    options.replay = kWalk;
    options.prepare = WriteSpokeZeroWithoutCreatures;
    vxtest::UseStoredHero(&options);
    vxtest::QuarterScreen(&options);
    GameRun run = RunGame(options);
    ASSERT_FALSE(run.timedOut) << run.report();
    EXPECT_EQ(run.exitCode, 0) << run.report();
    EXPECT_TRUE(run.hasInOrder({"LOAD SEGMENT: 0 DONE!", "End of VORNAK (Status = 0)"})) << run.logText();
    vxtest::KeepSnap(run, "chest.png", "tree_walk_chest.png");
    vxtest::KeepSnap(run, "tree.png", "tree_walk_tree.png");

    // The walk: beside the chest, then past the tree with the tree behind the hero, nearer
    // than the camera rides.
    const Seen chest = HeroIn(run, "chest.txt"), tree = HeroIn(run, "tree.txt");
    EXPECT_LT(Distance(chest.x, chest.z, kChestAt[0], kChestAt[1]), 2500.0f) << chest.x << ", " << chest.z;
    const float walked = Distance(chest.x, chest.z, tree.x, tree.z);
    ASSERT_GT(walked, 0.0f);
    const float ux = (tree.x - chest.x) / walked, uz = (tree.z - chest.z) / walked;
    const float behind = (tree.x - kTreeAt[0]) * ux + (tree.z - kTreeAt[1]) * uz;
    const float aside = std::fabs((tree.x - kTreeAt[0]) * uz - (tree.z - kTreeAt[1]) * ux);
    EXPECT_GT(behind, 1000.0f) << "the hero has passed the tree";
    EXPECT_LT(behind, 3500.0f) << "the tree stands between the hero and the camera";
    EXPECT_LT(aside, 800.0f) << "close by";

    // In both snaps the hero's head shows in the box its body fills: no leaf covers it.
    for (const auto& [name, seen] : {std::pair{"chest", chest}, std::pair{"tree", tree}}) {
        const vxtest::Snap snap = vxtest::ReadSnap(run.dir + "/" + name + ".png");
        ASSERT_GT(snap.w, 0) << name;
        ASSERT_LT(seen.box[0], seen.box[2]) << name << ": the hero is in front of the camera";
        EXPECT_GT(HeadPixels(snap, seen), snap.Pixels(600)) << name << ": the hero's head in sight";
    }
}
