// A played run of the real binary ends with nothing of its own left allocated (the
// sanitizer build checks this at exit and reports on the run's output).
#include <gtest/gtest.h>

#include "tests/support/game_run.h"
#include "tests/support/stored_hero.h"

using vxtest::GameRun;
using vxtest::GameRunOptions;
using vxtest::RunGame;

TEST(LeakCheck, NewGameWalkAboutAndQuitLeaveNoLeak) {
    GameRunOptions options;
    // "New game" from the main menu, then forward (W), a turn, left (A) and back (S) in the
    // world before the window closes.
    options.replay =
        "210 moveto 641 356\n212 button 0 down\n214 button 0 up\n"
        "332 key 17 down\n380 key 17 up\n382 move 60 0\n384 key 30 down\n410 key 30 up\n"
        "412 move -30 0\n414 key 31 down\n430 key 31 up\n450 quit\n";
    vxtest::UseStoredHero(&options);
    vxtest::QuarterScreen(&options);
    GameRun run = RunGame(options);
    ASSERT_FALSE(run.timedOut) << run.report();
    EXPECT_EQ(run.output.find("LeakSanitizer"), std::string::npos) << run.output;
    EXPECT_EQ(run.exitCode, 0) << run.report();
    EXPECT_TRUE(run.hasInOrder({"LOAD SEGMENT: 0 DONE!", "RETURN TO TOWN: CLEANUP DONE", "End of VORNAK (Status = 0)"}))
        << run.logText();
}
