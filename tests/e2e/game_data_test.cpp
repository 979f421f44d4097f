// The game-data start-up of the real binary: its steps in order and the paths file.
#include <gtest/gtest.h>

#include "tests/support/game_run.h"

using vxtest::GameRun;
using vxtest::GameRunOptions;
using vxtest::RunGame;

// Each test plays a scripted replay through the game and judges the finished run by what it left
// behind: its exit code, its log and, in the first test, the paths file. The first run starts up
// fully, enters the process loop and closes, and its log must show the start-up steps in sequence.
// The second has its audio made to fail, so start-up stops short and the loop is not entered, yet
// the game must still shut down with status 0.
TEST(GameData, StartUpRunsItsStepsInOrderAndWritesThePathsFile) {
    GameRunOptions options;
    options.args = {"-QM"};
    options.replay = "30 quit\n";
    GameRun run = RunGame(options);
    // A fatal check: after a timeout the test returns here, since the log of a run cut short would
    // fail the checks below for the wrong reason.
    ASSERT_FALSE(run.timedOut) << run.report();
    EXPECT_EQ(run.exitCode, 0) << run.report();
    // The @EXIT line also appears when audio fails, as the next test expects, so the Done line
    // after it is what tells a completed start-up. The three LoadGFX steps must fall between
    // LoadResidentGFX's own Begin and Done.
    EXPECT_TRUE(run.hasInOrder({"InitStuff(): Begin",
                                "LoadPaths(): Done",
                                "InitSpells(): Done",
                                "InitSFXQ(): Done",
                                "InitCAM_ZBUF(): Done",
                                "LoadFONTS(): Done",
                                "LoadSTRINGS(): Done",
                                "LoadPointers(): Done",
                                "LoadTLISTS(): Done",
                                "LoadResidentGFX() VX5150 Card Assets: Begin",
                                "LoadResidentGFX(): Begin",
                                "LoadGFX_BUTTONS(): Done",
                                "LoadGFX_TEXTWIN(): Done",
                                "LoadGFX_INTERFACE(): Done",
                                "LoadResidentGFX(): Done",
                                "LoadCONFIG(): Done",
                                "MakeITEMS(): Done",
                                "InitPCDisplay(): Done",
                                "InitPlayers(): Done",
                                "InitInterps(): Done",
                                "InitGRN(): Begin",
                                "InitGRN(): Done",
                                "InitSPELL_EXT(): Begin",
                                "InitSPELL_EXT(): Done",
                                "InitSPELL_EFXLIST(): Done",
                                "InitSPELL_EFX(): Done",
                                "InitSPELL_PARTICLE(): Done",
                                "InitSPELL_EMITTERS(): Done",
                                "InitSPELL_PROPEFX(): Done",
                                "LoadSOUNDS(): Begin",
                                "LoadSOUNDS(): Done",
                                "LoadGMDATA(): Done",
                                "SetWorldTime(): Done",
                                "InitLIGHTFADE(): Done",
                                "InitStuff(): @EXIT",
                                "InitStuff(): Done",
                                "PlayTheGame::Process Loop Begin",
                                "PlayTheGame::Process Loop Exit",
                                "QRTZ_ReleaseCardAssets( 0 ) - GUI NOT LOADED",
                                "QRTZ_ReleaseCardAssets( 38 ) - GUI NOT LOADED",
                                "End of VORNAK (Status = 0)"}))
        << run.logText();
    // The whole file is compared, so a missing, extra or reordered line fails, as does a path
    // without its closing slash.
    EXPECT_EQ(
        vxtest::ReadLines(run.dir + "/SSPATH.DAT"),
        (std::vector<std::string>{"CD-ROM G:/", "NARRATOR SPEECH/", "SPEECH SPEECH/", "MUSIC MUSIC/", "MOVIE MOVIE/"}));
    // With music off no track is ever looked for.
    for (const std::string& line : run.log) EXPECT_EQ(line.find("PLAYSAM"), std::string::npos) << line;
}

TEST(GameData, FailedAudioShowsTheRequesterAndEndsTheGame) {
    GameRunOptions options;
    options.env = {{"VORNAK_AUDIO", "fail"}};
    options.replay = "60 snap requester.png\n80 quit\n";  // the requester waits until the window closes
    GameRun run = RunGame(options);
    ASSERT_FALSE(run.timedOut) << run.report();
    // Failed audio still gives exit code 0, so the code alone cannot tell this run from a good
    // one; the log checks below do.
    EXPECT_EQ(run.exitCode, 0) << run.report();
    EXPECT_TRUE(run.hasInOrder({"SetWorldTime(): Done", "InitLIGHTFADE(): Done", "InitStuff(): @EXIT",
                                "DoneSystem(): Begin", "End of VORNAK (Status = 0)"}))
        << run.logText();
    // A result of -1 means no line matched: start-up reached @EXIT but not Done.
    EXPECT_EQ(run.find("InitStuff(): Done"), -1);
    EXPECT_EQ(run.find("PlayTheGame::Process Loop Begin"), -1);
}
