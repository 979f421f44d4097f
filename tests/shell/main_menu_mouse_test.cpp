// The main menu on the real binary, driven by the mouse.
#include <gtest/gtest.h>

#include "tests/support/game_run.h"

TEST(MainMenuMouse, ClickingExitEndsTheGame) {
    vxtest::GameRunOptions options;
    options.timeoutMs = vxtest::kShortGameLimitMs;
    // The desktop screen is 1280 x 1024, so the exit button (the sixth row of the panel)
    // sits at its virtual place, 557..726 x 610..662. The intro movies end before pass 200.
    options.replay = "210 moveto 641 636\n214 button 0 down\n216 button 0 up\n900 quit\n";
    vxtest::GameRun run = vxtest::RunGame(options);
    ASSERT_FALSE(run.timedOut) << run.report();
    EXPECT_EQ(run.exitCode, 0) << run.report();
    EXPECT_TRUE(run.hasInOrder({"PlayTheGame::GS_MAIN", "PlayTheGame::GS_EXIT", "PlayTheGame::Process Loop Exit",
                                "End of VORNAK (Status = 0)"}))
        << run.logText();
}

TEST(MainMenuMouse, HoveringWithoutAClickKeepsTheMenu) {
    vxtest::GameRunOptions options;
    options.timeoutMs = vxtest::kShortGameLimitMs;
    options.replay = "210 moveto 641 636\n260 quit\n";
    vxtest::GameRun run = vxtest::RunGame(options);
    ASSERT_FALSE(run.timedOut) << run.report();
    EXPECT_EQ(run.exitCode, 0) << run.report();
    EXPECT_EQ(run.find("PlayTheGame::GS_EXIT"), -1);
    EXPECT_EQ(run.log.back(), "End of VORNAK (Status = 0)");
}
