// The typed-text queue: the character table with Shift and Caps Lock, the control codes the
// fields interpret, the full queue and the poll table.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/sys/sys.h"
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

namespace {

// A text line as the screens edit one: Backspace takes the last character, 12 clears the
// line, Enter keeps it and Escape drops it; anything else is appended.
struct LineEntry {
    std::string text;
    int result = 0;  // 0 editing, 1 entered, -1 cancelled
    void Take() {
        while (result == 0 && Input_HasTypedChar()) {
            int c = Input_PopTypedChar();
            if (c == 8) {
                if (!text.empty()) text.pop_back();
            } else if (c == 12) {
                text.clear();
            } else if (c == 13) {
                result = 1;
            } else if (c == 27) {
                result = -1;
            } else {
                text += static_cast<char>(c);
            }
        }
    }
};

// Plays a replay text into the input layer and hands the window's messages to the
// window procedure, as the idle service's message pump does.
void PlayIntoWindow(const std::string& replay) {
    std::vector<plat::ReplayEvent> events;
    std::string error;
    ASSERT_TRUE(plat::Replay_Parse(replay, &events, &error)) << error;
    for (const plat::ReplayEvent& e : events) {
        plat::Input_Feed(e);
        plat::Message m;
        while (plat::PeekMessage(&m)) WndProc(m.window, m.type, m.wParam, m.lParam);
    }
}

}  // namespace

TEST(TypedText, CharacterMessagesReachAnEntryWithBackspaceEnterAndEscape) {
    plat::Input_ResetForTest();
    ASSERT_TRUE(vxtest::StartInputDevices());
    struct Case {
        const char* replay;
        const char* text;
        int result;
    };
    static const Case kCases[] = {
        // Replayed text, Backspace (14) and Enter (28) as keys.
        {"0 text Hero\n0 key 14 down\n0 key 14 up\n0 text a of Tolm\n0 key 28 down\n0 key 28 up\n", "Hera of Tolm", 1},
        // Escape (1) cancels; what follows it is left for the next entry.
        {"0 text Nam\n0 key 1 down\n0 key 1 up\n", "Nam", -1},
        // A key typed on the keyboard sends its key-down and then its character: queued once.
        {"0 key 30 down\n0 text a\n0 key 30 up\n0 text b\n0 key 28 down\n", "ab", 1},
        // Characters outside the fonts' range are dropped.
        {"0 text \xC3\xA9t\xC3\xA9\n0 key 28 down\n", "t", 1},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.replay);
        Input_ClearTypedChars(1);
        LineEntry entry;
        PlayIntoWindow(c.replay);
        entry.Take();
        EXPECT_EQ(entry.text, c.text);
        EXPECT_EQ(entry.result, c.result);
        for (int key = 0; key < 256; ++key) vxtest::FeedKey(key, false);  // nothing stays held
        plat::Message m;
        while (plat::PeekMessage(&m)) {
        }
    }
    // Outside a text entry character messages are ignored.
    Input_ClearTypedChars(0);
    PlayIntoWindow("0 text xyz\n");
    EXPECT_EQ(Input_HasTypedChar(), 0);
}
