// A new game started from the main menu with the mouse, played until the window closes.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/game_run.h"
#include "tests/support/stored_hero.h"

using vxtest::GameRun;
using vxtest::GameRunOptions;
using vxtest::RunGame;

TEST(NewGame, MenuClickEntersSpokeZeroAndCloseEndsNormally) {
    GameRunOptions options;
    // The intro movies end near pass 170; "new game" is the first button row of the menu
    // (virtual 557..726 x 330..382, the same on a 1280 x 1024 screen). F4 in the world
    // takes a screenshot.
    options.replay =
        "210 moveto 641 356\n212 button 0 down\n214 button 0 up\n"
        "310 key 62 down\n312 key 62 up\n330 quit\n";
    vxtest::UseStoredHero(&options);
    vxtest::QuarterScreen(&options);
    GameRun run = RunGame(options);
    ASSERT_FALSE(run.timedOut) << run.report();
    EXPECT_EQ(run.exitCode, 0) << run.report();
    EXPECT_TRUE(run.hasInOrder({"PlayTheGame::GS_MAIN", "ENTER SPOKE 0  MP: 0  Host: 0  loadFlag: 0 fname: ",
                                "LOAD SEGMENT: 0 START", "LOAD SEGMENT: 0 INITSKYANDTREE DONE!",
                                "LOAD SEGMENT: 0 INITLISTS DONE!", "LOAD SEGMENT: 0 INITMONSTERS DONE!",
                                "LOAD SEGMENT: 0 INITEFX DONE!", "LOAD SEGMENT: 0 INITNPC DONE!",
                                "LOAD SEGMENT: 0 INITMISSILE DONE!", "LOAD SEGMENT: 0 INITEVQUEUES DONE!",
                                "LOAD SEGMENT: 0 TERRAIN BEGIN", "LOAD SEGMENT: 0 FOVANDYON SET",
                                "LOAD SEGMENT: 0 TERRAINMESH LOADED", "LOAD SEGMENT: 0 TERRAIN DONE",
                                "LOAD SEGMENT: 0 BSP LOAD DONE!", "LOAD SEGMENT: 0 LOAD OBJECTS BEGIN",
                                "LOAD SEGMENT: 0 CONTROLLER OBJECTS OK!", "LOAD SEGMENT: 0 OBJECTS LOADED OK!",
                                "LOAD SEGMENT: 0 BSPSFX LOADED OK!", "LOAD SEGMENT: 0 DONE!",
                                "*RETURN TO TOWN* PLAYER LEAVING...", "RETURN TO TOWN: CLEANUP DONE",
                                "PlayTheGame::Process Loop Exit", "DoneSystem(): Begin", "End of VORNAK (Status = 0)"}))
        << run.logText();
    EXPECT_TRUE(std::filesystem::exists(run.dir + "/scrn0000.bmp"));
}
