// Key and button bytes, buffered reads with re-acquisition, the accessibility keys.
#include <gtest/gtest.h>

#include "platform/input/input.h"
#include "render/typed_text.h"
#include "shell/entry.h"
#include "shell/input_devices.h"
#include "tests/support/input_feed.h"

using vxtest::FeedButton;
using vxtest::FeedInput;
using vxtest::FeedKey;

namespace {
void StartDevices() { ASSERT_TRUE(vxtest::StartInputDevices()); }
}  // namespace

TEST(DirectInputKeys, PressedBitAndHeldBit) {
    StartDevices();
    FeedKey(30, true);
    FeedKey(30, false);  // pressed and released within one frame
    FeedKey(17, true);   // held
    ASSERT_EQ(DI_ReadKeyboard(), 1);
    EXPECT_EQ(DI_KeyPressed(30), 1);
    EXPECT_EQ(DI_KeyPressed(30), 0);
    EXPECT_EQ(DI_KeyPressed(17), 129);
    ASSERT_EQ(DI_ReadKeyboard(), 1);
    EXPECT_EQ(DI_KeyPressed(17), 128);
    EXPECT_EQ(DI_KeyPressed(-1), 0);
    EXPECT_EQ(DI_KeyPressed(256), 0);

    DI_FlushKeyboard();
    EXPECT_EQ(gKeyState[17], 0);
    DI_Kill();
    EXPECT_EQ(DI_ReadKeyboard(), 0);
    EXPECT_EQ(DI_InitKeyboard(), 0);  // no input object any more
}

TEST(DirectInputKeys, FocusLossLeavesNoKeyDown) {
    StartDevices();
    FeedKey(17, true);
    ASSERT_EQ(DI_ReadKeyboard(), 1);
    EXPECT_EQ(DI_KeyPressed(17), 129);

    plat::Input_SetFocusForTest(false);
    // The read reports the loss, cannot acquire again and keeps the states.
    EXPECT_EQ(DI_ReadKeyboard(), 0);
    EXPECT_EQ(gKeyState[17], 128);
    plat::Input_SetFocusForTest(true);
    EXPECT_EQ(DI_ReadKeyboard(), 1);  // the release buffered before the loss arrives
    EXPECT_EQ(gKeyState[17], 0);
}

TEST(DirectInputMouse, SumsAndButtons) {
    StartDevices();
    FeedInput(plat::ReplayKind::Move, 4, -2);
    FeedInput(plat::ReplayKind::Move, 4, -2);
    FeedInput(plat::ReplayKind::Wheel, -120);
    FeedButton(0, true);
    FeedButton(0, false);
    FeedButton(1, true);
    ASSERT_EQ(DI_ReadMouse(), 1);
    EXPECT_EQ(gMouseDelta[0], 8);
    EXPECT_EQ(gMouseDelta[1], -4);
    EXPECT_EQ(gMouseDelta[2], -120);
    gFullScreen = 3;
    EXPECT_EQ(DI_MouseButton(0), 1);
    EXPECT_EQ(DI_MouseButton(0), 0);
    EXPECT_EQ(DI_MouseButton(1), 129);
    EXPECT_EQ(DI_MouseButton(1), 128);
    EXPECT_EQ(DI_MouseButton(3), 0);
    ASSERT_EQ(DI_ReadMouse(), 1);
    EXPECT_EQ(gMouseDelta[0], 0);  // zeroed at every read

    gFullScreen = 0;  // windowed: the system's state, negative while held
    EXPECT_LT(DI_MouseButton(1), 0);
    EXPECT_EQ(DI_MouseButton(2), 0);
}

TEST(AccessibilityKeys, ShortcutsOffWhileRunningAndRestoredOnce) {
    plat::StickyKeysSetting userSticky;
    plat::System_GetStickyKeys(&userSticky);
    plat::ToggleKeysSetting toggle;
    plat::System_GetToggleKeys(&toggle);
    toggle.flags |= plat::kAccessOn;  // the user wants toggle keys
    plat::System_SetToggleKeys(toggle);

    DI_DisableStickyKeys();
    plat::StickyKeysSetting sticky;
    plat::System_GetStickyKeys(&sticky);
    EXPECT_EQ(sticky.flags, userSticky.flags & ~(plat::kAccessHotkeyActive | plat::kAccessConfirmHotkey));
    plat::ToggleKeysSetting toggleNow;
    plat::System_GetToggleKeys(&toggleNow);
    EXPECT_EQ(toggleNow.flags, toggle.flags);  // switched on by the user: left alone

    DI_DisableStickyKeys();  // a second run must not save the changed values
    DI_RestoreAccessibilityKeys();
    plat::System_GetStickyKeys(&sticky);
    EXPECT_EQ(sticky.flags, userSticky.flags);

    int32_t before[3];
    plat::System_GetMouseParams(before);
    SetGameMouseParams();
    int32_t game[3];
    plat::System_GetMouseParams(game);
    EXPECT_EQ(game[0], 0);
    EXPECT_EQ(game[1], 0);
    EXPECT_EQ(game[2], 1);
    RestoreMouse();
    int32_t after[3];
    plat::System_GetMouseParams(after);
    EXPECT_EQ(after[0], before[0]);
    EXPECT_EQ(after[1], before[1]);
}

TEST(LanguageKeys, NumericPadMinusTypesOnlyInFrench) {
    Input_SetLanguageKeys('F');
    EXPECT_EQ(gTypedChars[0x6D][0], '-');
    EXPECT_EQ(gTypedChars[0x6D][1], '-');
    Input_SetLanguageKeys('E');
    EXPECT_EQ(gTypedChars[0x6D][0], 0);
}
