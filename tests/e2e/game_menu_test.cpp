// The game menu opened in the world with its key, and its leave choice.
#include <gtest/gtest.h>

#include "tests/support/game_run.h"
#include "tests/support/stored_hero.h"

using vxtest::GameRun;
using vxtest::GameRunOptions;
using vxtest::RunGame;

TEST(GameMenu, KeyOpensTheMenuAndItsLeaveChoiceReturnsToTheMainMenu) {
    GameRunOptions options;
    // "New game" as in the new-game test; in the world Escape (the game-menu key) opens the
    // game menu, a left click chooses to leave; back in the main menu the run is ended.
    options.replay =
        "210 moveto 641 356\n212 button 0 down\n214 button 0 up\n"
        "310 key 1 down\n312 key 1 up\n"
        "330 button 0 down\n332 button 0 up\n"
        "470 quit\n";
    vxtest::UseStoredHero(&options);
    vxtest::QuarterScreen(&options);
    GameRun run = RunGame(options);
    ASSERT_FALSE(run.timedOut) << run.report();
    EXPECT_EQ(run.exitCode, 0) << run.report();
    EXPECT_TRUE(run.hasInOrder(
        {"PlayTheGame::GS_MAIN", "ENTER SPOKE 0  MP: 0  Host: 0  loadFlag: 0 fname: ", "LOAD SEGMENT: 0 DONE!",
         "GAME MENU: OPEN (PC 0)", "GAME MENU: LEAVE THE WORLD", "*RETURN TO TOWN* (gPartyN=1)",
         "*RETURN TO TOWN* PLAYER LEAVING...", "RETURN TO TOWN: PLOC_TOWN", "RETURN TO TOWN: PARTY RETURNED",
         "RETURN TO TOWN: SPOKE UNLOADED", "RETURN TO TOWN: MODELS UNLOADED", "RETURN TO TOWN: CLEANUP DONE",
         "PlayTheGame::GS_MAIN", "PlayTheGame::Process Loop Exit", "End of VORNAK (Status = 0)"}))
        << run.logText();
}
