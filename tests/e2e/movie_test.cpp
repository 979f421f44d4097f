// The intro movies of the demo tree, played by the real binary.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/game_run.h"

using vxtest::GameRun;
using vxtest::GameRunOptions;
using vxtest::RunGame;
using vxtest::SnapPixel;

namespace {

// A point near the top of the 160 x 120 demo movies, centred on the 1280 x 1024 screen
// (the moving square never passes there).
constexpr int kMovieX = 640, kMovieY = 452 + 6;

const std::vector<std::string> kIntroLines = {
    "PlayTheGame::GS_INTRO",
    "VX5150::HandleIntro() qo_BinkPlayVideo( bink_video/pub_logo.bik )",
    "VX5150::HandleIntro() qo_BinkPlayVideo DONE",
    "VX5150::HandleIntro() qo_BinkPlayVideo( bink_video/zr_logo.bik )",
    "VX5150::HandleIntro() qo_BinkPlayVideo DONE",
    "VX5150::HandleIntro() qo_BinkPlayVideo( bink_video/KX_Intro1.bik )",
    "VX5150::HandleIntro() qo_BinkPlayVideo DONE",
    "PlayTheGame::GS_MAIN",
};

}  // namespace

TEST(MovieRun, IntroPlaysTheThreeMoviesToTheirEnds) {
    GameRunOptions options;
    options.replay = "30 snap mid.png\n250 quit\n";
    GameRun run = RunGame(options);
    ASSERT_FALSE(run.timedOut) << run.report();
    EXPECT_EQ(run.exitCode, 0) << run.report();
    EXPECT_TRUE(run.hasInOrder(kIntroLines)) << run.logText();
    for (const std::string& line : run.log) EXPECT_EQ(line.find("BinkPlayVideo::"), std::string::npos) << line;
    // Mid-movie the first (blue) movie shows, black around it.
    uint32_t inside = SnapPixel(run.dir + "/mid.png", kMovieX, kMovieY);
    EXPECT_GT(inside & 0xFF, 150u) << std::hex << inside;
    EXPECT_LT(inside >> 16, 100u) << std::hex << inside;
    EXPECT_EQ(SnapPixel(run.dir + "/mid.png", 100, 100), 0u);
}

TEST(MovieRun, EscapeSkipsToTheNextMovie) {
    GameRunOptions options;
    options.replay = "20 key 1 down\n21 key 1 up\n32 snap next.png\n250 quit\n";
    GameRun run = RunGame(options);
    ASSERT_FALSE(run.timedOut) << run.report();
    EXPECT_TRUE(run.hasInOrder(kIntroLines)) << run.logText();
    // The second (yellow) movie already plays where the first would still run.
    uint32_t p = SnapPixel(run.dir + "/next.png", kMovieX, kMovieY);
    EXPECT_GT(p >> 16, 150u) << std::hex << p;
    EXPECT_GT((p >> 8) & 0xFF, 120u) << std::hex << p;
    EXPECT_LT(p & 0xFF, 100u) << std::hex << p;
}

TEST(MovieRun, MissingMovieIsLoggedAndTheGameGoesOn) {
    GameRunOptions options;
    options.replay = "250 quit\n";
    options.prepare = [](const std::string& dir) { std::filesystem::remove(dir + "/bink_video/zr_logo.bik"); };
    GameRun run = RunGame(options);
    ASSERT_FALSE(run.timedOut) << run.report();
    EXPECT_EQ(run.exitCode, 0) << run.report();
    EXPECT_TRUE(run.hasInOrder({"VX5150::HandleIntro() qo_BinkPlayVideo( bink_video/zr_logo.bik )",
                                "BinkPlayVideo:: BINK FILE NOT FOUND: bink_video/zr_logo.bik",
                                "VX5150::HandleIntro() qo_BinkPlayVideo DONE",
                                "VX5150::HandleIntro() qo_BinkPlayVideo( bink_video/KX_Intro1.bik )",
                                "PlayTheGame::GS_MAIN"}))
        << run.logText();
}

TEST(MovieRun, TheMainMenusTutorialPlaysForSecondsAndTheMenuComesBack) {
    GameRunOptions options;
    // The menu's fifth row (virtual 554..606) plays the tutorial. Each pass is 16 ms of the
    // movie's clock: the snaps fall one and five seconds into it, the menu is back after six.
    options.replay =
        "200 moveto 641 580\n202 button 0 down\n204 button 0 up\n270 snap early.png\n520 snap late.png\n"
        "620 snap menu.png\n622 quit\n";
    GameRun run = RunGame(options);
    ASSERT_FALSE(run.timedOut) << run.report();
    EXPECT_EQ(run.exitCode, 0) << run.report();
    EXPECT_TRUE(run.hasInOrder({"PlayTheGame::GS_MAIN",
                                "VX5150::HandleIntro() qo_BinkPlayVideo( bink_video/EVX5150_tutorial.bik )",
                                "VX5150::HandleIntro() qo_BinkPlayVideo DONE", "PlayTheGame::Process Loop Exit"}))
        << run.logText();
    // The (green) movie shows early and late, black round it; then the menu's backdrop.
    for (const char* snap : {"early.png", "late.png"}) {
        SCOPED_TRACE(snap);
        const uint32_t inside = SnapPixel(run.dir + "/" + snap, kMovieX, kMovieY);
        EXPECT_GT((inside >> 8) & 0xFF, 120u) << std::hex << inside;
        EXPECT_LT(inside >> 16, 100u) << std::hex << inside;
        EXPECT_EQ(SnapPixel(run.dir + "/" + snap, 100, 100), 0u);
    }
    EXPECT_NE(SnapPixel(run.dir + "/menu.png", 100, 100), 0u);
    vxtest::KeepSnap(run, "late.png", "movie_tutorial_late.png");
}
