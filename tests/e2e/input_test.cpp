// The real binary with the demo tree's key bindings and replayed keys and buttons.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "shell/config.h"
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
        {"1 wait menu 1 100\n3 wait chat 9 100\n", ": line 2: wait chat 9 can never be met: chat gives 0 to 8"},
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

namespace {

// Whether the demo's pointer (an arrow with its tip on the hot spot: dark edges down its left
// side and its diagonal, light grey inside) is drawn with its tip at (x, y) of the snap.
bool PointerAt(const vxtest::Snap& snap, int x, int y) {
    if (x < 0 || y < 0 || x + 8 >= snap.w || y + 8 >= snap.h) return false;
    const uint32_t inside = snap.at(x + 3, y + 8);
    const bool grey = (inside >> 16 & 255) == (inside & 255) && (inside >> 8 & 255) == (inside & 255);
    return snap.at(x, y + 8) == 0x303030u && snap.at(x + 8, y + 8) == 0x303030u && grey && (inside & 255) >= 0x60;
}

}  // namespace

// Full screen in a 1024 x 768 mode on the 1280 x 1024 desktop: the picture is stretched over
// the desktop. The pointer is drawn where the hand put it, goes no further than the edges (a
// hand pushed past one comes back at once), and a click lands on the button drawn under it.
TEST(InputRun, InAModeSmallerThanTheDesktopThePointerStaysUnderTheHand) {
    GameRunOptions options;
    options.prepare = [](const std::string& dir) {
        ConfigRecord config;
        Config_SetDefaults(&config);
        config.v[CFG_WIDTH] = 1024;
        config.v[CFG_HEIGHT] = 768;
        config.v[CFG_REFRESH] = 60;
        uint8_t bytes[kConfigBytes];
        Config_ToBytes(config, bytes);
        std::ofstream(dir + "/config.dat", std::ios::binary).write(reinterpret_cast<const char*>(bytes), sizeof bytes);
    };
    // The intro movies end before pass 200. On this desktop its pixels are the menu's virtual
    // units: the options button is the menu's fourth row (557..726 x 498..550).
    options.replay =
        "200 moveto 0 0\n201 move -300 -300\n202 move 640 512\n206 snap topleft.png\n"
        "207 move 5000 5000\n210 snap corner.png\n211 move -640 -512\n214 snap bottomright.png\n"
        "215 moveto 641 520\n217 button 0 down\n219 button 0 up\n"
        "230 quit\n";
    GameRun run = RunGame(options);
    ASSERT_FALSE(run.timedOut) << run.report();
    EXPECT_EQ(run.exitCode, 0) << run.report();
    const vxtest::Snap topLeft = vxtest::ReadSnap(run.dir + "/topleft.png");
    ASSERT_EQ(topLeft.w, 1024);
    ASSERT_EQ(topLeft.h, 768);
    EXPECT_TRUE(PointerAt(topLeft, 512, 384)) << "the hand at the desktop's centre";
    const vxtest::Snap corner = vxtest::ReadSnap(run.dir + "/corner.png");
    EXPECT_EQ(corner.at(1023, 767), 0x303030u) << "the tip in the picture's last pixel";
    EXPECT_TRUE(PointerAt(vxtest::ReadSnap(run.dir + "/bottomright.png"), 511, 383));
    EXPECT_NE(run.find("OPTIONS SCREEN: OPEN (tab 0)"), -1) << run.logText();
}
