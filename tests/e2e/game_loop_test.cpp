// The top-level state loop and the configuration round trip, run on the real binary.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/support/game_run.h"

using vxtest::GameRun;
using vxtest::GameRunOptions;
using vxtest::RunGame;

// These tests follow a run from the intro to shutdown, then one closed at pass 0, and last the
// configuration file across two runs. The third test feeds the first run's config.dat, cut short,
// to a second run, so the first run must have written it in full before the second is prepared.
TEST(GameLoop, StatesRunFromIntroToExit) {
    GameRunOptions options;
    options.env = {{"VORNAK_TIMER_MAX_MS", ""}};  // the timer's own period
    options.replay = "250 quit\n";  // after the three intro movies
    GameRun run = RunGame(options);
    ASSERT_FALSE(run.timedOut) << run.report();
    EXPECT_EQ(run.exitCode, 0) << run.report();
    EXPECT_TRUE(run.hasInOrder({"D3DTimer_Create(): Begin", "D3DTimer_Verify(): Done", "Card_Initialize(): Done",
                                "InitInstance: OK", "Call: PlayTheGame()", "PlayTheGame(): Begin",
                                "InitStuff(): Begin", "InitStuff(): Done",
                                "PlayTheGame::Process Loop Begin", "PlayTheGame::GS_INTRO", "PlayTheGame::GS_MAIN",
                                "PlayTheGame::Process Loop Exit", "DoneSystem(): Begin", "D3DTimer_Destroy(): Begin",
                                "End of VORNAK (Status = 0)"}))
        << run.logText();
    EXPECT_NE(run.find("uDelay=24   uResolution=1"), -1);
}

TEST(GameLoop, CloseDuringStartUpStillEndsTheRun) {
    GameRunOptions options;
    options.replay = "0 quit\n";
    GameRun run = RunGame(options);
    ASSERT_FALSE(run.timedOut) << run.report();
    EXPECT_EQ(run.exitCode, 0) << run.report();
    EXPECT_EQ(run.find("PlayTheGame::GS_MAIN"), -1);
    // Checks the last line rather than just its presence, so nothing may be logged after the
    // closing message.
    EXPECT_EQ(run.log.back(), "End of VORNAK (Status = 0)");
}

TEST(GameLoop, ConfigurationRoundTrip) {
    GameRunOptions options;
    options.replay = "20 quit\n";
    GameRun first = RunGame(options);
    EXPECT_EQ(first.exitCode, 0) << first.report();
    EXPECT_NE(first.find("VX5150: CONFIG.DAT NOT FOUND - USING DESKTOP RESOLUTION: 1280x1024"), -1);
    // Fatal, because the second run copies this file and its expected size of 100 bytes rests on
    // it.
    ASSERT_EQ(std::filesystem::file_size(first.dir + "/config.dat"), 100u);
    EXPECT_TRUE(std::filesystem::exists(first.dir + "/default.kbd"));

    // A second run in the same folder reads it back; a short one is completed at exit.
    std::string config = first.dir + "/config.dat";
    options.prepare = [config](const std::string& dir) {
        // copy_file without options throws when the target exists, so the new run's folder must
        // not hold a config.dat yet.
        std::filesystem::copy_file(config, dir + "/config.dat");
        // Keeps the first 12 of the 100 bytes, dropping 88.
        std::filesystem::resize_file(dir + "/config.dat", 12);
    };
    GameRun second = RunGame(options);
    EXPECT_EQ(second.exitCode, 0) << second.report();
    // A 12-byte file must still count as found, so the fallback message the first run logged may
    // not appear.
    EXPECT_EQ(second.find("VX5150: CONFIG.DAT NOT FOUND - USING DESKTOP RESOLUTION: 1280x1024"), -1);
    EXPECT_EQ(std::filesystem::file_size(second.dir + "/config.dat"), 100u);
}
