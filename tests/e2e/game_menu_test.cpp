// The game menu's key opens the save screen over the world; its quit button leaves the world
// for the load screen, which Escape closes back to the main menu.
#include <gtest/gtest.h>

#include "tests/support/game_run.h"
#include "tests/support/stored_hero.h"

using vxtest::GameRun;
using vxtest::GameRunOptions;
using vxtest::RunGame;

TEST(GameMenu, KeyOpensTheSaveScreenAndItsQuitButtonLeavesTheWorld) {
    GameRunOptions options;
    // "New game" as in the new-game test; in the world Escape (the game-menu key) opens the
    // save screen; its second button (quit, the second of five under the panel at 1280 x 1024)
    // leaves the world. The load screen the leaving opens is closed with Escape.
    options.replay =
        "210 moveto 641 356\n212 button 0 down\n214 button 0 up\n"
        "310 key 1 down\n312 key 1 up\n"
        "330 moveto 462 713\n332 button 0 down\n334 button 0 up\n"
        "420 key 1 down\n422 key 1 up\n"
        "480 quit\n";
    vxtest::UseStoredHero(&options);
    vxtest::QuarterScreen(&options);
    GameRun run = RunGame(options);
    ASSERT_FALSE(run.timedOut) << run.report();
    EXPECT_EQ(run.exitCode, 0) << run.report();
    EXPECT_TRUE(run.hasInOrder(
        {"PlayTheGame::GS_MAIN", "ENTER SPOKE 0  MP: 0  Host: 0  loadFlag: 0 fname: ", "LOAD SEGMENT: 0 DONE!",
         "SAVE SCREEN: OPEN (PC 0)", "SAVE SCREEN: CLOSED (1)", "*RETURN TO TOWN* (gPartyN=1)",
         "*RETURN TO TOWN* PLAYER LEAVING...", "RETURN TO TOWN: PLOC_TOWN", "RETURN TO TOWN: PARTY RETURNED",
         "RETURN TO TOWN: SPOKE UNLOADED", "RETURN TO TOWN: MODELS UNLOADED", "RETURN TO TOWN: CLEANUP DONE",
         "LOAD SCREEN: OPEN (PC 0)", "LOAD SCREEN: CLOSED (-1)", "PlayTheGame::GS_MAIN",
         "PlayTheGame::Process Loop Exit", "End of VORNAK (Status = 0)"}))
        << run.logText();
}
