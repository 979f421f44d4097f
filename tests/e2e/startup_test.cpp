// The real binary, started headless on the demo tree.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/support/game_run.h"

using vxtest::GameRun;
using vxtest::GameRunOptions;
using vxtest::RunGame;

TEST(Startup, RunsTheWholeStartAndShutDownOrder) {
    GameRunOptions options;
    options.replay = "5 quit\n";
    GameRun run = RunGame(options);
    ASSERT_FALSE(run.timedOut) << run.report();
    EXPECT_EQ(run.exitCode, 0) << run.report();
    // Stops the test here on an empty log, since front() and back() below need at least one line.
    // Those two pin the very first and last lines, and hasInOrder checks the sequence between
    // them.
    ASSERT_FALSE(run.log.empty());
    EXPECT_EQ(run.log.front(), "WinMain(): Begin");
    EXPECT_TRUE(run.hasInOrder({
        "WinMain(): Begin", "GAME LANGUAGE TOKEN: E", "NATIVE DESKTOP RESOLUTION: 1280x1024",
        "ConfigGamma_Load(): Done", "Direct3D is ON", "WndProc(): Got gHWnd", "CreateWindow(): Done",
        "Waiting For: gHWnd", "InitSystem(): Begin", "CoInitialize: Done", "Z4ClearAlloc: Done", "TrigTables: Done",
        "SetGameMouseParams: Done", "DI_Init(): Done", "DI_InitKeyboard(): Done", "DI_InitMouse: DONE",
        "InitBindings() DONE", "ConLex_Process() DONE", "Screen_Open(): Done", "SetupMouseTimer(): Done",
        "Card_Initialize(): Done", "InitSystem(): Done", "InitInstance: OK", "Call: PlayTheGame()",
        "DoneSystem(): Begin", "SFXCache(): Done", "bink_SystemClose(): Done", "Audio(): Done",
        "Screen_Close(): Done", "DirectInput Kill(): Done", "RestoreMouse(): Done", "CoUninitialize(): Done",
        "DoneSystem(): Done", "WndProc(): WINDOW DESTROY",
    })) << run.logText();
    EXPECT_EQ(run.log.back(), "End of VORNAK (Status = 0)");
}

TEST(Startup, WindowedSwitchOpensNoMouseDevice) {
    GameRunOptions options;
    options.args = {"-gdi"};
    options.replay = "2 quit\n";
    GameRun run = RunGame(options);
    EXPECT_EQ(run.exitCode, 0) << run.report();
    // find gives -1 for a line that is not in the log. An empty log would pass this check too, so
    // the next one requires a line that is there: the screen opened with 0 as its last argument.
    EXPECT_EQ(run.find("DI_InitMouse: DONE"), -1);
    EXPECT_NE(run.find("CALL SCREENOPEN( 1280x1024, 0 )"), -1) << run.logText();
}

TEST(Startup, CommandLineWordLimit) {
    GameRunOptions options;
    options.replay = "1 quit\n";
    // W0 to W30 make 31 words, the most this test expects the game to take. The same options are
    // used again below, so ONEMORE becomes the 32nd word and nothing else differs between the two
    // runs.
    for (int i = 0; i < 31; ++i) options.args.push_back("W" + std::to_string(i));
    GameRun ok = RunGame(options);
    EXPECT_EQ(ok.exitCode, 0) << ok.report();
    EXPECT_EQ(ok.log.back(), "End of VORNAK (Status = 0)");

    options.args.push_back("ONEMORE");
    GameRun fatal = RunGame(options);
    EXPECT_NE(fatal.exitCode, 0) << fatal.report();
    ASSERT_FALSE(fatal.log.empty());
    // The error must be the last line: after the fatal stop no "End of VORNAK" line follows,
    // unlike in the run above.
    EXPECT_EQ(fatal.log.back(), "KORVEX ERROR: ZORN4: Too Many Command Line Args!");
}

TEST(Startup, LanguageFileSelectsTheLetter) {
    GameRunOptions options;
    options.replay = "1 quit\n";
    // Fills the game's directory before the start. The temporary stream closes at the end of its
    // statement, so language.txt is written out by then. Each copy puts the letter in front of the
    // name, Z4STRING.DAT becoming GZ4STRING.DAT; copy_file throws if the target already exists.
    options.prepare = [](const std::string& dir) {
        std::ofstream(dir + "/language.txt") << "G\n";
        // The language-dependent files of the demo tree, under the G letter.
        for (const char* name : {"Z4STRING.DAT", "INAME.DAT", "MNAME.DAT", "PNAME.DAT", "NPCDATA.PAK",
                                 "QUESTTEXT.PAK"})
            std::filesystem::copy_file(dir + "/" + name, dir + "/G" + name);
    };
    GameRun run = RunGame(options);
    EXPECT_EQ(run.exitCode, 0) << run.report();
    EXPECT_TRUE(run.hasInOrder({"PARSE LANGAUGE.TXT FOUND: G", "GAME LANGUAGE TOKEN: G"})) << run.logText();
}

TEST(Startup, NoDisplayFailsWithNonzeroStatus) {
    GameRunOptions options;
    // Both display variables are emptied and SDL is held to its x11 driver, so it can't fall back
    // on another driver and open a window after all.
    options.env = {{"VORNAK_VIDEO", "window"}, {"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}, {"SDL_VIDEODRIVER", "x11"}};
    GameRun run = RunGame(options);
    EXPECT_NE(run.exitCode, 0) << run.report();
    ASSERT_FALSE(run.log.empty());
    EXPECT_EQ(run.log.back(), "NO 3D HARDWARE DETECTED - CheckForD3D(): ***FAIL***");
}
