// A replayed new game walks to the plain chest by the entry and opens it with the object
// action key: the treasure it spills lies on the ground in the snap that follows. Then it
// walks on to the trapped chest beside it and uses that too: the trap's minigame opens over
// the world, and the game quits from it.
#include <gtest/gtest.h>

#include "tests/e2e/bare_spoke.h"
#include "tests/support/game_run.h"
#include "tests/support/stored_hero.h"

using vxtest::GameRun;
using vxtest::GameRunOptions;
using vxtest::RunGame;

namespace {

// Pixels of a cool colour (grey, white, black or steel blue: the spilled blades, candles and
// stones) on the ground between the chest, at the lower left, and the hero's feet. Grass is
// green, the chests' wood and the hero are warm; the placed monsters stand further right and
// the message line runs along the bottom.
int ItemPixels(const vxtest::Snap& s) {
    int n = 0;
    for (int y = s.h * 55 / 100; y < s.h * 9 / 10; ++y)
        for (int x = 0; x < s.w * 6 / 10; ++x) {
            if (x >= s.w / 2 - s.w / 12 && x < s.w / 2 + s.w / 12 && y < s.h * 3 / 4) continue;
            const uint32_t c = s.at(x, y);
            const int r = static_cast<int>(c >> 16), g = static_cast<int>((c >> 8) & 0xFF),
                      b = static_cast<int>(c & 0xFF);
            n += b >= r - 10 && b >= g - 10;
        }
    return n;
}

}  // namespace

TEST(ChestOpen, ANewGameOpensTheChestByTheEntryAndItsItemsLieOnTheGround) {
    GameRunOptions options;
    // "New game"; the party enters facing south-west with the chests behind its left: A
    // strafes left, W runs on to stand in front of the plain chest, E uses it.
    options.replay =
        "210 moveto 641 356\n212 button 0 down\n214 button 0 up\n230 draw off\n"
        "310 key 30 down\n392 key 30 up\n394 key 17 down\n413 key 17 up\n"
        "440 draw on\n450 snap closed.png\n460 key 18 down\n462 key 18 up\n470 draw off\n510 draw on\n520 snap opened.png\n"
        // D strafes right and W runs on to the trapped chest, E uses it.
        "522 draw off\n522 key 32 down\n578 key 32 up\n580 key 17 down\n614 draw on\n616 key 17 up\n"
        "624 snap trapped.png\n626 key 18 down\n628 key 18 up\n640 snap after.png\n642 quit\n";
    // The meadow's flowers are of the items' cool colours: spoke 0 without its foliage.
    options.prepare = [](const std::string& dir) { vxtest::WriteBareSpokeZero(dir, false); };
    vxtest::UseStoredHero(&options);
    // Three quarters of the full frame: at half size a single edge pixel by the closed chest
    // comes out cool.
    options.width = vxtest::kReplayWidth * 3 / 4;
    options.height = vxtest::kReplayHeight * 3 / 4;
    GameRun run = RunGame(options);
    ASSERT_FALSE(run.timedOut) << run.report();
    EXPECT_EQ(run.exitCode, 0) << run.report();
    EXPECT_TRUE(run.hasInOrder({"LOAD SEGMENT: 0 DONE!", "LOCK PICK: OPEN (PC 0, KIND 3, LEVEL 2)",
                                "LOCK PICK: CLOSED (PC 0)", "End of VORNAK (Status = 0)"}))
        << run.logText();
    const vxtest::Snap closed = vxtest::ReadSnap(run.dir + "/closed.png");
    const vxtest::Snap opened = vxtest::ReadSnap(run.dir + "/opened.png");
    ASSERT_GT(closed.w, 0);
    ASSERT_GT(opened.w, 0);
    EXPECT_EQ(ItemPixels(closed), 0) << "nothing lies by the closed chest";
    EXPECT_GT(ItemPixels(opened), opened.Pixels(500)) << "its treasure lies on the ground";
    // The world is still drawn after the trapped chest's use.
    const vxtest::Snap trapped = vxtest::ReadSnap(run.dir + "/trapped.png");
    const vxtest::Snap after = vxtest::ReadSnap(run.dir + "/after.png");
    ASSERT_GT(trapped.w, 0);
    ASSERT_EQ(after.w, trapped.w) << "a frame follows the use";
    EXPECT_NE(after.rgb, trapped.rgb);
}
