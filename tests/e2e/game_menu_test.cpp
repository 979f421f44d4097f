// The game menu's key opens the save screen over the world; its quit button leaves the world
// for the load screen, which Escape closes back to the main menu.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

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

TEST(GameMenu, AnExitWhoseSaveFailsKeepsTheWorldUntilTheQuit) {
    // A file named Save stands where the saves' folder goes, so no save can be written (a
    // folder's modes stop no write for root). The save screen's exit button tries the final
    // save, which fails: the world stays with the alert, the game the player meant to keep is
    // not lost with it. Exit again fails again; the quit button then leaves for the load screen,
    // which Escape closes back to the main menu.

    // From `pass` on: Escape opens the save screen and its exit button (the fifth under the
    // panel at 1280 x 1024) is clicked.
    const auto exitAt = [](int pass) {
        const auto at = [pass](int offset, const char* event) { return std::to_string(pass + offset) + " " + event + "\n"; };
        return at(0, "key 1 down") + at(2, "key 1 up") + at(20, "moveto 811 707") + at(22, "button 0 down") +
               at(24, "button 0 up");
    };
    GameRunOptions options;
    options.replay = "210 moveto 641 356\n212 button 0 down\n214 button 0 up\n" + exitAt(310) +
                     "380 snap exit_failed.png\n" + exitAt(400) + "520 snap exit_failed_again.png\n" +
                     "540 key 1 down\n542 key 1 up\n560 moveto 462 713\n562 button 0 down\n564 button 0 up\n" +
                     "650 key 1 down\n652 key 1 up\n670 wait menu 1 1000\n680 quit\n";
    options.prepare = [](const std::string& dir) { std::ofstream(dir + "/Save") << "not a folder\n"; };
    vxtest::UseStoredHero(&options);
    vxtest::QuarterScreen(&options);
    GameRun run = RunGame(options);
    ASSERT_FALSE(run.timedOut) << run.report();
    EXPECT_EQ(run.exitCode, 0) << run.report();
    const std::string failed = "SAVE SCREEN: THE EXIT'S SAVE FAILED, THE GAME GOES ON";
    EXPECT_TRUE(run.hasInOrder({"LOAD SEGMENT: 0 DONE!", "SAVE SCREEN: OPEN (PC 0)", "SAVE SCREEN: CLOSED (1)", failed,
                                "SAVE SCREEN: OPEN (PC 0)", "SAVE SCREEN: CLOSED (1)", failed,
                                "SAVE SCREEN: OPEN (PC 0)", "SAVE SCREEN: CLOSED (1)",
                                "*RETURN TO TOWN* PLAYER LEAVING...", "RETURN TO TOWN: CLEANUP DONE",
                                "LOAD SCREEN: OPEN (PC 0)", "LOAD SCREEN: CLOSED (-1)", "PlayTheGame::GS_MAIN",
                                "End of VORNAK (Status = 0)"}))
        << run.logText();
    // The world was left once, by the quit, and nothing was written in place of the saves.
    int leavings = 0, notWritten = 0;
    for (const std::string& line : run.log) {
        leavings += line == "*RETURN TO TOWN* PLAYER LEAVING...";
        notWritten += line.rfind("SAVE: Save/", 0) == 0 && line.find("*** NOT WRITTEN ***") != std::string::npos;
    }
    EXPECT_EQ(leavings, 1) << run.logText();
    EXPECT_EQ(notWritten, 2) << run.logText();
    EXPECT_TRUE(std::filesystem::is_regular_file(run.dir + "/Save"));
    // Each failure's alert stands in the status line over the world, bright on the dark grass.
    for (const char* name : {"exit_failed.png", "exit_failed_again.png"}) {
        const vxtest::Snap snap = vxtest::ReadSnap(run.dir + "/" + name);
        ASSERT_GT(snap.w, 0) << name;
        const int lit = snap.Count(0.3f, 0.7f, 0.895f, 0.935f, [](uint32_t c) {
            return ((c >> 16) & 0xFF) > 200 && ((c >> 8) & 0xFF) > 200 && (c & 0xFF) > 200;
        });
        EXPECT_GT(lit, snap.Pixels(400)) << name << ": no alert in the status line";
        vxtest::KeepSnap(run, name, std::string("exit_save_") + name);
    }
}
