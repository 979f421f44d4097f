// The typed-text queue: the character table with Shift and Caps Lock, the control codes the
// fields interpret, the full queue and the poll table.
#include <gtest/gtest.h>

#include <string>

#include "render/typed_text.h"
#include "shell/entry.h"
#include "tests/support/input_feed.h"

using vxtest::FeedKey;

namespace {
constexpr int kScanLeftShift = 0x2A;
constexpr int kScanCapsLock = 0x3A;

std::string Drain() {
    std::string s;
    while (Input_HasTypedChar()) s += static_cast<char>(Input_PopTypedChar());
    return s;
}
}  // namespace

TEST(TypedText, ShiftAndCapsLockChooseTheColumn) {
    plat::Input_ResetForTest();
    ASSERT_TRUE(vxtest::StartInputDevices());
    Input_ClearTypedChars(1);
    EXPECT_EQ(gTextEntryMode, 1);
    const int keys[] = {'A', '1', 0xDE, 0xBF, ' '};
    for (int vk : keys) Input_QueueTypedChar(vk);
    EXPECT_EQ(Drain(), "a1'/ ");

    FeedKey(kScanLeftShift, true);
    for (int vk : keys) Input_QueueTypedChar(vk);
    EXPECT_EQ(Drain(), "A!\"? ");

    FeedKey(kScanCapsLock, true);  // Caps Lock with Shift: small letters, shifted digits
    for (int vk : keys) Input_QueueTypedChar(vk);
    EXPECT_EQ(Drain(), "a!\"? ");

    FeedKey(kScanLeftShift, false);
    FeedKey(kScanCapsLock, true);  // Caps Lock alone: capitals, plain digits
    for (int vk : keys) Input_QueueTypedChar(vk);
    EXPECT_EQ(Drain(), "A1'/ ");
}

TEST(TypedText, ControlKeysArriveAsCodesOtherKeysTypeNothing) {
    plat::Input_ResetForTest();
    ASSERT_TRUE(vxtest::StartInputDevices());
    Input_ClearTypedChars(1);
    const int keys[] = {0x08, 0x70, 0x25, 0x0D, 0x2E, 0x1B, 0x6D};  // Backspace F1 Left Enter Delete Escape pad-minus
    for (int vk : keys) Input_QueueTypedChar(vk);
    EXPECT_EQ(Drain(), "\x08\x0D\x1B");
    Input_QueueTypedChar(-1);
    Input_QueueTypedChar(256);
    EXPECT_EQ(Input_HasTypedChar(), 0);
}

TEST(TypedText, FullQueueKeepsTheFirst127AndEmptyPopsZero) {
    plat::Input_ResetForTest();
    ASSERT_TRUE(vxtest::StartInputDevices());
    Input_ClearTypedChars(1);
    std::string typed;
    for (int i = 0; i < 130; ++i) {
        int vk = 'A' + i % 26;
        Input_QueueTypedChar(vk);
        typed += static_cast<char>('a' + i % 26);
    }
    EXPECT_EQ(gTypedCount, 127);
    EXPECT_EQ(Drain(), typed.substr(0, 127));
    EXPECT_EQ(Input_PopTypedChar(), 0);
    EXPECT_EQ(gTypedCount, 0);

    Input_QueueTypedChar('Q');
    Input_ClearTypedChars(0);
    EXPECT_EQ(gTextEntryMode, 0);
    EXPECT_EQ(Input_HasTypedChar(), 0);
}

TEST(TypedText, PollKeysClearsThePressedBitsOfItsKeys) {
    plat::Input_ResetForTest();
    ASSERT_TRUE(vxtest::StartInputDevices());
    int polled = 0;
    for (uint8_t f : gPollKeys) polled += f;
    EXPECT_EQ(polled, 111);
    FeedKey(0x1E, true);  // A
    FeedKey(0x1E, false);
    Input_PollKeys();
    EXPECT_EQ(plat::GetAsyncKeyState('A'), 0);
}
