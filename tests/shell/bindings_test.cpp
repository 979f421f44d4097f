// The console executor, the binding list and dispatcher, scripts and "default.kbd".
#include <SDL.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "platform/input/input.h"
#include "shell/bindings.h"
#include "shell/entry.h"
#include "shell/input_devices.h"
#include "shell/player_input.h"
#include "tests/support/game_run.h"
#include "tests/support/input_feed.h"

namespace {

using vxtest::FeedKey;

// One input step of the level.
void Step(int context = kInputPlay) {
    // The devices are read first, so a key fed just before the step is seen by the bindings in
    // that same step.
    DI_ReadKeyboard();
    DI_ReadMouse();
    Bindings_Update(context);
}

// A file that can't be opened gives an empty string, so a missing file fails the text comparison
// instead of stopping the test.
std::string ReadText(const char* path) {
    std::ifstream f(path);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// An unbound key gives an empty string, which is how the tests below check that a bind was refused
// or removed.
std::string Command(int key) {
    char text[kBindingTextBytes] = {};
    return Binding_GetCommand(key, text) ? text : "";
}

class Bindings : public ::testing::Test {
protected:
    // Devices start before the bindings are set up; if they fail, the fatal assertion ends the
    // setup there.
    void SetUp() override {
        ASSERT_TRUE(vxtest::StartInputDevices());
        InitBindings();
    }
};

}  // namespace

TEST(KeyNames, TableRowsAndLookups) {
    EXPECT_STREQ(gKeyNames[0].name, "MOUSE1");
    EXPECT_STREQ(gKeyNames[kKeyNameRows - 1].name, "K_RALT");
    for (const KeyName& row : gKeyNames) {
        EXPECT_NE(row.name[0], 0);
        // Every key with a name can be pressed on a keyboard.
        if (row.code >= kKeyMouse1) continue;
        // Tries every SDL scancode until one maps to the row's code. Mouse rows were skipped
        // above, as no scancode stands for them.
        bool reachable = false;
        for (int sc = 0; sc < SDL_NUM_SCANCODES && !reachable; ++sc)
            reachable = plat::KeyCode_FromScancode(sc) == row.code;
        EXPECT_TRUE(reachable) << row.name;
    }
    // A single letter matches in either case, but a longer name must match exactly: "k_enter"
    // gives 0, the result for an unknown name.
    EXPECT_EQ(KeyName_ToCode("A"), 30);
    EXPECT_EQ(KeyName_ToCode("a"), 30);
    EXPECT_EQ(KeyName_ToCode("K_ENTER"), 156);
    EXPECT_EQ(KeyName_ToCode("k_enter"), 0);
    char name[kKeyNameBytes];
    ASSERT_EQ(KeyCode_ToName(53, name), 1);
    EXPECT_STREQ(name, "?");
    ASSERT_EQ(KeyCode_ToName(2, name), 1);
    EXPECT_STREQ(name, "1");
    EXPECT_EQ(KeyCode_ToName(100, name), 0);
    KeyCode_ToText(100, name);
    EXPECT_STREQ(name, "");
}

TEST_F(Bindings, BindUnbindAndTheDefaultFile) {
    ConLex_Process("bind a equip_page");
    ConLex_Process("bind A equip_page");  // the same key
    ConLex_Process("bind K_ESCAPE game_menu");
    ConLex_Process("bind K_F9 fly");
    ConLex_Process("bind K_F5");  // no command
    ConLex_Process("bind K_NOPE quest_log");
    ConLex_Process("bogus K_F6 quest_log");
    EXPECT_EQ(Command(30), "equip_page");
    EXPECT_EQ(Command(63), "");
    EXPECT_EQ(Command(64), "");
    // The file holds just the two accepted commands. The refused lines leave no trace in it, and
    // equip_page, bound twice to the same key, is written once.
    WriteDefaultKbd();
    EXPECT_EQ(ReadText("default.kbd"),
              "#\n# Default Config File\n#\n\nbind K_ESCAPE \"game_menu\"\nbind a \"equip_page\"\n\n\n");
    EXPECT_EQ(gPageHotkeys[0], 'a');
    EXPECT_EQ(gPageHotkeys[5], '*');
    EXPECT_EQ(Command(67), "fly");  // kept for the run, not saved

    ConLex_Process("unbind K_ESCAPE");
    EXPECT_EQ(Command(1), "");
    // The words after the key are joined again with one space and without their quotes.
    ConLex_Process("bind K_F2 +forward \"jump\"");  // quotes only separate words
    EXPECT_EQ(Command(60), "+forward jump");
    ConLex_Process("unbindall");
    EXPECT_EQ(gBindingList, nullptr);
}

TEST_F(Bindings, PressRunsEveryCommandReleaseOnlyTheFirst) {
    // The semicolon separates two commands on one key: a held movement, which the release must
    // undo, and a single request, which it must not repeat.
    ConLex_Process("bind K_F2 +forward;quest_log");
    FeedKey(60, true);
    Step();
    EXPECT_EQ(gMoveKeys[MOVE_FORWARD], 1);
    EXPECT_EQ(gReqQuestLog, 1);
    // Cleared by hand, so that a second run of the press during the held steps or on release would
    // show up as 1 again.
    gReqQuestLog = 0;
    for (int i = 0; i < 5; ++i) Step();  // held: the press runs once
    EXPECT_EQ(gReqQuestLog, 0);
    EXPECT_EQ(gMoveKeys[MOVE_FORWARD], 1);
    FeedKey(60, false);
    Step();
    EXPECT_EQ(gMoveKeys[MOVE_FORWARD], 0);
    EXPECT_EQ(gReqQuestLog, 0);
}

TEST_F(Bindings, WhoTakesPart) {
    ConLex_Process("bind K_F1 quest_log");
    ConLex_Process("bind K_UP +forward");
    ConLex_Process("bind 1 game_menu");  // the digit row belongs to the action bar
    // While text is being typed, F1's request is held back but the movement key still works.
    gTextEntryMode = 1;
    FeedKey(59, true);
    FeedKey(200, true);
    Step();
    EXPECT_EQ(gReqQuestLog, 0);
    EXPECT_EQ(gMoveKeys[MOVE_FORWARD], 1);
    gTextEntryMode = 0;
    FeedKey(2, true);
    // Capture takes the digit key as the character '1', so the game_menu command bound to it
    // doesn't run.
    gSlotKeyCapture = 1;
    Step();
    EXPECT_EQ(gReqGameMenu, 0);
    EXPECT_EQ(gSlotKeyChar, '1');
    EXPECT_EQ(gReqQuestLog, 1);  // no longer typing: F1's press (still held) runs now
}

TEST_F(Bindings, PoolOf128) {
    int bound = 0;
    // Codes 1 to 129 are tried, one more than the pool holds. The last one, 129, finds no free
    // entry and stays unbound.
    for (int code = 1; code < 240 && bound < 129; ++code) {
        Binding_Set(code, "jump", 0);
        ++bound;
    }
    int count = 0;
    for (KeyBinding* b = gBindingList; b; b = b->next) ++count;
    EXPECT_EQ(count, 128);
    EXPECT_EQ(Command(129), "");
    // Works with the pool full because the key already has an entry to reuse.
    Binding_Set(5, "quest_log", 0);  // rebinding a bound key still works
    EXPECT_EQ(Command(5), "quest_log");
}

// Each limit is tested by itself, and a refused line leaves its key unbound instead of bound to a
// shortened command.
TEST_F(Bindings, OverlongInputIsRefusedWhole) {
    std::string longWord(49, 'x');
    ConLex_Process(("bind K_F3 " + longWord + " quest_log").c_str());
    EXPECT_EQ(Command(61), "");
    ConLex_Process(("bind K_F4 " + std::string(35, 'y')).c_str());  // a bound word is at most 34
    EXPECT_EQ(Command(62), "");
    // The text is only 17 characters long, so it is the number of commands that refuses it; the
    // same line with eight is accepted below.
    ConLex_Process("bind K_F5 a;b;c;d;e;f;g;h;i");  // nine commands
    EXPECT_EQ(Command(63), "");
    ConLex_Process("bind K_F5 a;b;c;d;e;f;g;h");
    EXPECT_EQ(Command(63), "a;b;c;d;e;f;g;h");
    std::string many = "bind K_F6";
    // Each word of 30 is within the limit for one word, but five of them with four spaces make 154
    // characters.
    for (int i = 0; i < 5; ++i) many += " " + std::string(30, 'z');  // joined over 126
    ConLex_Process(many.c_str());
    EXPECT_EQ(Command(64), "");
}

TEST_F(Bindings, ScriptsCommentsExtensionsAndSelfExec) {
    // The temporary stream closes at the end of the statement, so the file is complete before exec
    // reads it. Asking for keys.txt still runs keys.kbd, and the lines mix spaces, tabs, a
    // trailing comment and a carriage return.
    std::ofstream("keys.kbd") << "   bind K_F2 quest_log   # the log\n# only a comment\n\tbind\tK_F3\tjump\r\n";
    ConLex_Process("exec keys.txt");
    EXPECT_EQ(Command(60), "quest_log");
    EXPECT_EQ(Command(61), "jump");

    std::ofstream("loop.kbd") << "bind K_F4 jump\nexec loop\n";
    std::ofstream("ping.kbd") << "exec pong.kbd\n";
    std::ofstream("pong.kbd") << "exec ping\n";
    // The bind ahead of the nested exec still takes effect, though the chain is cut off later.
    ConLex_Process("exec loop");
    ConLex_Process("exec ping");
    EXPECT_EQ(Command(62), "jump");
    ConLex_Process("exec missing");  // nothing happens
    auto log = vxtest::ReadLines("debug.log");
    int nested = 0;
    for (auto& line : log) nested += line.find("nested over") != std::string::npos;
    EXPECT_EQ(nested, 2) << "each runaway chain stops once";

    // A script that execs itself six times would run 6^8 times: one exec runs a bounded number.
    std::ofstream("fan.kbd") << "exec fan\nexec fan\nexec fan\nexec fan\nexec fan\nexec fan\n";
    ConLex_Process("exec fan");
    // The log is read again because the first copy was taken before the fan script ran.
    log = vxtest::ReadLines("debug.log");
    int over = 0;
    for (auto& line : log) over += line.find("scripts run from one exec") != std::string::npos;
    EXPECT_EQ(over, 1);
    ConLex_Process("exec keys");  // the next exec starts a fresh count
    EXPECT_EQ(Command(60), "quest_log");
}

// Runs without the fixture, so it starts the system, the input and the keyboard itself, in that
// order.
TEST(WaitForEnter, PressAndReleaseEndTheWaitAndLeaveNoTrace) {
    ASSERT_TRUE(plat::Sys_Init());
    ASSERT_EQ(DI_Init(), 1);
    ASSERT_EQ(DI_InitKeyboard(), 1);
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.scancode = SDL_SCANCODE_RETURN;
    // Press and release are both queued before the wait begins, since the call returns only once
    // it has seen them and nothing else would supply them.
    SDL_PushEvent(&e);
    e.type = SDL_KEYUP;
    SDL_PushEvent(&e);
    WaitForEnterKey();
    EXPECT_EQ(DI_ReadKeyboard(), 1);
    // The Return key must not read as pressed after the wait, or the next screen would take the
    // same press as its own.
    EXPECT_EQ(DI_KeyPressed(28), 0);
}
