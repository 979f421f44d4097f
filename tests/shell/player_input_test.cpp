// The command set: movement keys, request words, switches; driven through "default.kbd".
#include <gtest/gtest.h>

#include <fstream>

#include "net/net_state.h"
#include "platform/input/input.h"
#include "render/mouse_fields.h"
#include "shell/bindings.h"
#include "shell/frame_clock.h"
#include "shell/hud_state.h"
#include "shell/input_devices.h"
#include "shell/player_input.h"
#include "shell/player_move.h"
#include "shell/spoke.h"
#include "shell/status_lines.h"
#include "tests/support/input_feed.h"
#include "tools/kit/key_bindings.h"

namespace {

using vxtest::FeedButton;
using vxtest::FeedKey;

// One input step; the mouse step reads the buttons after the bindings, consuming presses.
void Step(int context = kInputPlay) {
    // Both devices are read before the bindings run, so a key or button fed just before Step takes
    // effect within that same Step.
    DI_ReadKeyboard();
    DI_ReadMouse();
    Bindings_Update(context);
    for (int n = 0; n < 3; ++n) DI_MouseButton(n);
}

// Each test starts with the default bindings, loaded the way a player's would be: written out as a
// console script and executed. Tests then either feed device events through Step or hand command
// text straight to ConLex_Process, which skips the devices and bindings.
class PlayerInput : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(vxtest::StartInputDevices());
        InitBindings();
        // The temporary stream closes at the end of this statement, so the script is complete on
        // disk before the exec command reads it.
        std::ofstream("default.kbd") << kit::KbdScriptText(kit::DefaultKeyBindings());
        ConLex_Process("exec default.kbd");
        gFrameClockNow = 10000;
    }
};

}  // namespace

TEST(ConsoleCommands, TableOrderAndReleases) {
    // The table has no stored length; a row with an empty name ends it. With 45 commands the last
    // one is at index 44.
    int rows = 0;
    while (gConsoleCommands[rows].name[0]) ++rows;
    EXPECT_EQ(rows, 45);
    EXPECT_STREQ(gConsoleCommands[0].name, "bind");
    EXPECT_STREQ(gConsoleCommands[20].name, "+actionbutton");
    EXPECT_STREQ(gConsoleCommands[44].name, "pause_game");
    for (int i = 0; i < rows; ++i)  // exactly the '+' commands act on release
        EXPECT_EQ(gConsoleCommands[i].release != nullptr, gConsoleCommands[i].name[0] == '+')
            << gConsoleCommands[i].name;
    char name[kCmdNameBytes];
    // Leading blanks are skipped and the name stops at the next blank, so arguments do not reach
    // the buffer. Matching is case-sensitive: "Quest_log" answers 0.
    EXPECT_EQ(Cmd_NameOf("  quest_log now", name), 1);
    EXPECT_STREQ(name, "quest_log");
    EXPECT_EQ(Cmd_NameOf("Quest_log", name), 0);
}

TEST_F(PlayerInput, DefaultKeysSetTheRequestWords) {
    FeedKey(17, true);    // w
    FeedKey(1, true);     // Escape
    FeedKey(50, true);    // m
    FeedButton(0, true);  // left button
    Step();
    EXPECT_EQ(gMoveKeys[MOVE_FORWARD], 1);
    EXPECT_EQ(gForwardHeld, 1);
    EXPECT_EQ(gReqGameMenu, 1);
    EXPECT_EQ(gReqAutomap, 1);
    EXPECT_EQ(gActionButton, 3);
    // The request words get no release event here, so this second step shows which words follow
    // the key and which outlast it.
    FeedKey(17, false);
    FeedButton(0, false);
    Step();
    EXPECT_EQ(gMoveKeys[MOVE_FORWARD], 0);
    EXPECT_EQ(gActionButton, 0);
    EXPECT_EQ(gReqGameMenu, 1);  // one-shot words wait for their consumer
    // Stands in for the consumer: it drops the pending one-shot requests.
    ClearInputCommands();
    EXPECT_EQ(gReqGameMenu, 0);
    EXPECT_EQ(gReqAutomap, 0);
}

TEST_F(PlayerInput, DoubleTapDashes) {
    struct Case {
        uint32_t gapMs;
        int context;
        int dash;
    };
    // A second press 250 ms after the first counts as a double tap and one after 300 ms does not.
    // In the menu context even the quick pair leaves the dash flag at 0.
    const Case cases[] = {{250, kInputPlay, 1}, {300, kInputPlay, 0}, {250, kInputMenu, 0}};
    for (const Case& c : cases) {
        gMoveTaps[0] = 0;
        // The jump of 5000 ms keeps the first press of this case from pairing with the last press
        // of the previous one.
        gFrameClockNow += 5000;
        gInputContext = c.context;
        ConLex_Process("+forward");
        // The second argument 1 marks the release of the key.
        ConLex_Process("+forward", 1);
        gFrameClockNow += c.gapMs;
        ConLex_Process("+forward");
        ConLex_Process("+forward", 1);
        EXPECT_EQ(gMoveTaps[0], c.dash) << c.gapMs << " ms, context " << c.context;
    }
}

TEST_F(PlayerInput, SideKeysTurnWithTheFreePointer) {
    gCombatMode = 1;
    FeedKey(30, true);  // a: +moveleft
    Step();
    EXPECT_EQ(gMoveKeys[MOVE_TURNLEFT], 1);
    EXPECT_EQ(gMoveKeys[MOVE_LEFT], 0);
    // The key goes up before gMouseLookRight changes, so the next press is a new one and is
    // resolved under the new setting: the same binding then sets MOVE_LEFT in place of
    // MOVE_TURNLEFT.
    FeedKey(30, false);
    Step();
    EXPECT_EQ(gMoveKeys[MOVE_TURNLEFT], 0);
    gMouseLookRight = 1;
    FeedKey(30, true);
    Step();
    EXPECT_EQ(gMoveKeys[MOVE_LEFT], 1);
    EXPECT_EQ(gMoveKeys[MOVE_TURNLEFT], 0);
}

TEST_F(PlayerInput, RunLockBlockingAndCombatMode) {
    // Each run_lock flips the lock. Switching it on sets the forward move word with no key down,
    // and switching it off must clear that word too, or the player would keep running.
    ConLex_Process("run_lock");
    EXPECT_EQ(gMoveKeys[MOVE_FORWARD], 1);
    ConLex_Process("run_lock");
    EXPECT_EQ(gAutoRun, 0);
    EXPECT_EQ(gMoveKeys[MOVE_FORWARD], 0);

    gCombatMode = 0;
    // Blocking toggles on each press, with no release needed in between. Outside combat mode the
    // change is silent; in combat mode it is announced in the status text.
    ConLex_Process("+blockbutton");
    EXPECT_EQ(gBlockingOn, 1);
    EXPECT_STREQ(StatusText_Last(), "");
    gCombatMode = 1;
    ConLex_Process("+blockbutton");
    EXPECT_EQ(gBlockingOn, 0);
    EXPECT_EQ(gBlockTarget, -1);
    EXPECT_STREQ(StatusText_Last(), "Blocking: OFF");

    gInLevel = 0;
    ConLex_Process("combat_mode");
    EXPECT_EQ(gCombatMode, 1);  // only in a level
    gInLevel = 1;
    // The card count and mouse look start at non-zero values, so the zeros below show that leaving
    // combat mode resets them.
    gHudOpenCardCount = 1;
    gMouseLookRight = 1;
    ConLex_Process("combat_mode");
    EXPECT_EQ(gCombatMode, 0);
    EXPECT_EQ(gMouseLookRight, 0);
    EXPECT_EQ(gHudOpenCardCount, 0);
    EXPECT_EQ(gHudCombatModeChoice, 0);
}

TEST_F(PlayerInput, MenuPressesAndFrozenMovement) {
    FeedKey(31, true);  // s: +back
    Step(kInputMenu);
    // Menu presses land in gMenuKeys and leave gMoveKeys alone. The value 3 combines a new press
    // (1) with a held key (2); clearing drops the 1, so a key still down reads 2 and is not taken
    // as a second press.
    EXPECT_EQ(gMenuKeys[MOVE_BACK], 3);
    EXPECT_EQ(gMoveKeys[MOVE_BACK], 0);
    Move_ClearKeyStates(0);
    Step(kInputMenu);  // still held: seen once
    EXPECT_EQ(gMenuKeys[MOVE_BACK], 2);
    FeedKey(31, false);
    Step(kInputMenu);
    EXPECT_EQ(gMenuKeys[MOVE_BACK], 0);

    // While frozen, a press is recorded only in gMoveKeysHeld. Restoring brings it back into
    // gMoveKeys, so a key pressed during the freeze moves the player without being pressed again.
    Move_FreezeInput();
    FeedKey(17, true);
    Step();
    EXPECT_EQ(gMoveKeys[MOVE_FORWARD], 0);
    EXPECT_EQ(gMoveKeysHeld[MOVE_FORWARD], 1);
    Move_RestoreInput();
    EXPECT_EQ(gMoveKeys[MOVE_FORWARD], 1);
}

TEST_F(PlayerInput, ChatAndReviveNeedTheWorld) {
    ConLex_Process("chat_mode");
    EXPECT_EQ(gReqChatLine, 0);
    // The same command is ignored before these two fields are set and raises the request
    // afterwards.
    gNetState.running = 1;
    gNetState.location = 1;
    ConLex_Process("chat_mode");
    EXPECT_EQ(gReqChatLine, 1);
}
