// The real binary with the demo tree's key bindings and replayed keys and buttons.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/support/game_run.h"

using vxtest::GameRun;
using vxtest::GameRunOptions;
using vxtest::RunGame;

TEST(InputRun, DefaultBindingsLoadAndSurviveARunWithReplayedInput) {
    GameRunOptions options;
    options.replay =
        "2 key 17 down\n3 key 17 up\n3 key 1 down\n4 key 1 up\n4 button 0 down\n5 button 0 up\n"
        "5 move 10 -4\n6 wheel -120\n6 text hello\n7 key 0x3E down\n7 key 0x3E up\n9 quit\n";
    GameRun run = RunGame(options);
    ASSERT_FALSE(run.timedOut) << run.report();
    EXPECT_EQ(run.exitCode, 0) << run.report();
    EXPECT_TRUE(run.hasInOrder({"DI_InitKeyboard::CreateDevice(g_DI) DONE", "SetCooperativeLevel() DONE",
                                "DI_DisableStickyKeys() DONE", "DI_InitKeyboard(): Done", "DI_InitMouse: DONE",
                                "InitBindings() DONE", "ConLex_Process() DONE", "DirectInput Kill(): Done",
                                "RestoreMouse(): Done"}))
        << run.logText();
    ASSERT_FALSE(run.log.empty());
    EXPECT_EQ(run.log.back(), "End of VORNAK (Status = 0)");

    // The bindings read at start-up are written back at shut-down, newest binding first.
    auto kbd = vxtest::ReadLines(run.dir + "/default.kbd");
    ASSERT_GE(kbd.size(), 6u);
    EXPECT_EQ(kbd[1], "# Default Config File");
    EXPECT_EQ(kbd[4], "bind MOUSE1 \"+actionbutton\"");
    auto has = [&](const std::string& line) { return std::find(kbd.begin(), kbd.end(), line) != kbd.end(); };
    EXPECT_TRUE(has("bind w \"+forward\""));
    EXPECT_TRUE(has("bind K_ESCAPE \"game_menu\""));
    EXPECT_TRUE(has("bind K_UP \"+forward\""));
    EXPECT_EQ(std::count_if(kbd.begin(), kbd.end(), [](const std::string& l) { return l.rfind("bind ", 0) == 0; }), 38);
}

TEST(InputRun, AReplayThatCannotBeReadEndsTheProgramAtStartUp) {
    struct Case {
        const char* replay;  // nullptr: the setting names a file that does not exist
        const char* error;   // what follows the file's path in the message
    };
    static const Case kCases[] = {
        {"5 quit\n2 quit\n", ": line 2: frames must not go backwards"},
        {"1 key 17 down\n2 jump\n", ": line 2: unknown event"},
        {nullptr, ""},
    };
    for (const Case& c : kCases) {
        GameRunOptions options;
        options.timeoutMs = 60000;
        if (c.replay)
            options.replay = c.replay;
        else
            options.env["VORNAK_INPUT_REPLAY"] = "missing-replay.txt";
        GameRun run = RunGame(options);
        std::string path = c.replay ? run.dir + "/replay.txt" : "missing-replay.txt";
        std::string message =
            c.replay ? "vornak: input replay " + path + c.error : "vornak: cannot read input replay " + path;
        SCOPED_TRACE(message);
        ASSERT_FALSE(run.timedOut) << run.report();
        EXPECT_EQ(run.exitCode, 1) << run.report();
        EXPECT_NE(run.output.find(message + "\n"), std::string::npos) << run.output;
        EXPECT_EQ(run.find("WinMain(): Begin"), -1) << run.logText();
    }
}
