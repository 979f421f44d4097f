// The front end's text entry, typed through the input replay into the window procedure as
// the player would type: the typed character's effects, Escape and Enter, the player name and
// its file, the port, the password and the host address, the session name rule, and a click
// on the page while an entry runs.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "net/front_end_services.h"
#include "net/front_end_status.h"
#include "net/connection_page_local.h"
#include "net/front_end_text_entry.h"
#include "net/net_session.h"
#include "platform/input/input.h"
#include "platform/sys/sys.h"
#include "render/cursor.h"
#include "render/gui_page.h"
#include "render/string_files.h"
#include "shell/entry.h"
#include "shell/idle.h"
#include "tests/render/card_fixture.h"
#include "tests/support/demo_strings.h"
#include "tests/support/game_run.h"
#include "tests/support/input_feed.h"
#include "tools/kit/gui_pages.h"

namespace {

// Checks text entry at two levels: the functions for one character, a port and a session name are
// called directly, while the editors run against queued keys. An editor returns only when its
// entry has ended, so the typing must be queued before the call. The fixture works on the global
// page and the global name, port, password and address texts, which outlive a test, so tests set
// the starting values they depend on. Results are read back from those globals, the page's labels,
// the status box and the name file.
constexpr int kKeyEscape = 1, kKeyBackspace = 14, kKeyEnter = 28;  // keyboard codes
constexpr const char* kVersion = " VX5150 1.60K";
constexpr int kMenuButtonGuiPage = 26;
// The middle of the button: (1035 + 1206) / 2 is 1120 in whole numbers and (938 + 990) / 2 is 964.
constexpr int kCancelX = 1120, kCancelY = 964;  // the direct page's Cancel: 1035..1206 x 938..990

// Typing into the window procedure, from the next pass of the message pump on.
void Replay(const std::vector<std::pair<int, std::string>>& lines) { vxtest::TypeFromNow(lines); }

// Builds one replay line, so Enter becomes "key 28 down". No matching release is sent.
std::string Key(int code) { return "key " + std::to_string(code) + " down"; }
std::string Button(bool down) { return std::string("button 0 ") + (down ? "down" : "up"); }
std::string Text(const std::string& typed) { return "text " + typed; }

// Reads the whole file with its line ends, so a test can check the closing newline too. A file
// that can't be opened gives an empty string.
std::string FileText(const char* path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class TextEntry : public ::testing::Test {
protected:
    // Loads the strings first, because tests compare the status box with SysString texts. The
    // result is set to -2 so that a button's action, such as Cancel's 0, shows up as a change.
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(vxtest::LoadDemoStringsAndItems());
        gFrontEndActive = 1;
        FrontEnd_ClearStatusBox();
        page.m_Result = -2;
    }
    void TearDown() override { gFrontEndActive = 0; }
    CNetworkConnectionPage& page = gNetworkConnectionPage;
};

// Codes 8, 12, 13 and 27 delete the last character, empty the text, accept and cancel. Accepting
// or cancelling leaves the text as it is here; putting an old text back is the editor's work. Code
// 0 and a character beyond the maximum change nothing, and the entry goes on.
TEST(TextEntryTyping, EachCharacterEditsTheTextWithinItsLimits) {
    const struct {
        const char* before;
        int character;
        int maxLength;
        const char* after;
        TypedResult result;
    } cases[] = {
        {"Bry", 'n', 19, "Bryn", TypedResult::Editing},   {"Bryn", 8, 19, "Bry", TypedResult::Editing},
        {"", 8, 19, "", TypedResult::Editing},            {"Bryn", 12, 19, "", TypedResult::Editing},
        {"Bryn", 13, 19, "Bryn", TypedResult::Accepted},  {"Bryn", 27, 19, "Bryn", TypedResult::Cancelled},
        {"Bryn", 0, 19, "Bryn", TypedResult::Editing},    {"260", '6', 6, "2606", TypedResult::Editing},
        {"260600", '1', 6, "260600", TypedResult::Editing},  // full
    };
    for (const auto& c : cases) {
        char text[kFrontEndTextBytes] = {};
        std::snprintf(text, sizeof text, "%s", c.before);
        EXPECT_EQ(FrontEnd_TypeChar(text, c.character, 34, 10000, c.maxLength), c.result) << c.before << c.character;
        EXPECT_STREQ(text, c.after) << c.before << " " << c.character;
    }
    // The buffer's own size bounds any maximum.
    char full[kFrontEndTextBytes] = {};
    // Filling all but the last byte leaves the zero from the initializer as the terminator. The
    // maximum of 500 would admit the 'b', so only the buffer's size can keep it out.
    std::memset(full, 'a', kFrontEndTextBytes - 1);
    FrontEnd_TypeChar(full, 'b', 34, 10000, 500);
    EXPECT_EQ(std::strlen(full), static_cast<size_t>(kFrontEndTextBytes - 1));
}

// Blanks around the number are accepted but not inside it, and both ends of the range are tried
// along with their outer neighbours. The 14-digit number doesn't fit in 32 bits and must be
// refused, not wrapped into a valid port.
TEST(TextEntryTyping, APortIsAWholeNumberFromOneTo65535) {
    const struct {
        const char* text;
        bool ok;
        int32_t port;
    } cases[] = {
        {"2606", true, 2606}, {" 80  ", true, 80}, {"65535", true, 65535}, {"1", true, 1},
        {"26a6", false, 0},   {"", false, 0},      {"0", false, 0},        {"65536", false, 0},
        {"-5", false, 0},     {"12 3", false, 0},  {"99999999999999", false, 0},
    };
    for (const auto& c : cases) {
        int32_t port = 0;
        EXPECT_EQ(FrontEnd_ReadPort(c.text, &port), c.ok) << c.text;
        // The port is compared only for accepted texts; the 0 in the refused rows is a filler, not
        // a promise about the output.
        if (c.ok) {
            EXPECT_EQ(port, c.port) << c.text;
        }
    }
}

TEST_F(TextEntry, TheSessionNameIsTheFilledTextCutToFitThenTheVersion) {
    const std::string longName(127, 'n');
    // The letters left for the name: 126 less the format's fixed text (its length without the two
    // characters of %s) less 12. With the seven characters of "'s game" that is 126 - 7 - 12 =
    // 107, and 107 + 7 + 13 for the version makes 127 characters.
    const int kept = 126 - (static_cast<int>(std::strlen(SysString(5588))) - 2) - 12;
    const struct {
        std::string name;
        std::string session;
    } cases[] = {
        {"Bryn", std::string("Bryn's game") + kVersion},
        {"%s%d%n", std::string("%s%d%n's game") + kVersion},  // a name is never a format
        {"", std::string("'s game") + kVersion},
        {longName, std::string(static_cast<size_t>(kept), 'n') + "'s game" + kVersion},
    };
    for (const auto& c : cases) {
        char session[kFrontEndTextBytes];
        FrontEnd_MakeSessionName(session, c.name.c_str());
        EXPECT_EQ(session, c.session) << c.name;
        EXPECT_LE(std::strlen(session), static_cast<size_t>(kFrontEndTextBytes - 1));
    }
}

// The buffer is edited in place, so Escape has to restore what it held at the start. In the last
// case "old" already uses three of the seven places, so only "abcd" of the ten typed letters fits.
TEST_F(TextEntry, EnterKeepsTheTypedTextEscapePutsTheOldOneBack) {
    const struct {
        std::vector<std::pair<int, std::string>> typing;
        bool accepted;
        const char* text;
    } cases[] = {
        {{{2, Text("more")}, {4, Key(kKeyEnter)}}, true, "oldmore"},
        {{{2, Text("more")}, {3, Key(kKeyBackspace)}, {4, Key(kKeyEnter)}}, true, "oldmor"},
        {{{2, Text("more")}, {4, Key(kKeyEscape)}}, false, "old"},
        {{{2, Text("abcdefghij")}, {3, Key(kKeyEnter)}}, true, "oldabcd"},  // at most 7 characters
    };
    for (const auto& c : cases) {
        char text[kFrontEndTextBytes] = "old";
        ASSERT_NO_FATAL_FAILURE(Replay(c.typing));
        EXPECT_EQ(FrontEnd_EditText(&page, text, 34, 100, 100, 400, 2, 1, 7, false, kPageDirect), c.accepted);
        EXPECT_STREQ(text, c.text);
    }
}

TEST_F(TextEntry, ARememberedNameIsTakenAsItIs) {
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before the page reads it.
    std::ofstream(kPlayerNameFile) << "Bryn\n";
    // With force false and a name on file no entry should open, so no typing is queued.
    page.AskPlayerName(82, 85, 268, 35, kPageLocalSessions, false);
    EXPECT_STREQ(gNetPlayerName, "Bryn");
    EXPECT_STREQ(page.m_NameLabel.GetSubText(), "Bryn");
    EXPECT_EQ(gTextEntryActive, 0);
    // New lines appear at the last index. SetUp cleared the box, so an empty last line shows that
    // no prompt was printed.
    EXPECT_TRUE(gStatusBoxLines[kStatusBoxLines - 1][0] == '\0') << "nothing asked";
}

TEST_F(TextEntry, WithoutAFileTheNameIsAskedForAndWritten) {
    // An earlier test may have left a name here, which would be taken without asking.
    std::remove(kPlayerNameFile);
    ASSERT_NO_FATAL_FAILURE(Replay({{2, Text("Cara")}, {3, Key(kKeyEnter)}}));
    page.AskPlayerName(82, 85, 268, 35, kPageLocalSessions, false);
    EXPECT_STREQ(gNetPlayerName, "Cara");
    EXPECT_EQ(FileText(kPlayerNameFile), "Cara\n");
    EXPECT_STREQ(page.m_DirectNameLabel.GetSubText(), "Cara");
    EXPECT_STREQ(gStatusBoxLines[kStatusBoxLines - 1], SysString(5520));
}

TEST_F(TextEntry, EscapeGivesBackTheRememberedNameOrAsksAgainWhenThereIsNone) {
    // Asked anew (force): Escape keeps the remembered name.
    std::ofstream(kPlayerNameFile) << "Bryn\n";
    ASSERT_NO_FATAL_FAILURE(Replay({{2, Key(kKeyBackspace)}, {3, Text("x")}, {4, Key(kKeyEscape)}}));
    page.AskPlayerName(82, 85, 268, 35, kPageLocalSessions, true);
    EXPECT_STREQ(gNetPlayerName, "Bryn");
    EXPECT_EQ(gTextEntryActive, 0);

    // An empty name remembered: Escape and an empty Enter ask again until a name comes.
    FrontEnd_ClearStatusBox();
    std::ofstream(kPlayerNameFile) << "\n";
    // One replay feeds three entries in turn: Escape ends the first, an empty Enter the second,
    // and "Dain" with Enter the third. That is why the prompt is counted three times.
    ASSERT_NO_FATAL_FAILURE(
        Replay({{2, Key(kKeyEscape)}, {6, Key(kKeyEnter)}, {10, Text("Dain")}, {11, Key(kKeyEnter)}}));
    page.AskPlayerName(82, 85, 268, 35, kPageLocalSessions, false);
    EXPECT_STREQ(gNetPlayerName, "Dain");
    EXPECT_EQ(FileText(kPlayerNameFile), "Dain\n");
    int asked = 0;
    for (const auto& line : gStatusBoxLines) asked += std::strcmp(line, SysString(5520)) == 0;
    EXPECT_EQ(asked, 3);
}

// An accepted entry changes text and number together; a refused or cancelled one must leave both
// as they were. Backspace and "7" turn 2606 into 2607, while "99" makes 260699, which is above
// 65535.
TEST_F(TextEntry, APortWithALetterOrOutOfRangeKeepsThePortDigitsSetIt) {
    const struct {
        std::vector<std::pair<int, std::string>> typing;
        const char* portText;
        int32_t port;
    } cases[] = {
        {{{2, Key(kKeyBackspace)}, {3, Text("7")}, {4, Key(kKeyEnter)}}, "2607", 2607},
        {{{2, Key(kKeyBackspace)}, {3, Text("a")}, {4, Key(kKeyEnter)}}, "2606", 2606},  // a letter
        {{{2, Text("99")}, {4, Key(kKeyEnter)}}, "2606", 2606},                         // 260699: too large
        {{{2, Text("0")}, {3, Text("0")}, {4, Key(kKeyEnter)}}, "2606", 2606},          // 260600
        {{{2, Text("1")}, {4, Key(kKeyEscape)}}, "2606", 2606},
        {{{2, Key(kKeyBackspace)}, {3, Key(kKeyBackspace)}, {4, Key(kKeyBackspace)}, {5, Key(kKeyBackspace)},
          {6, Key(kKeyEnter)}},
         "2606", 2606},  // emptied
    };
    for (const auto& c : cases) {
        // Text and number are reset for each case, since the first one leaves 2607 behind.
        std::snprintf(gNetPortText, sizeof gNetPortText, "2606");
        gNetPort = 2606;
        ASSERT_NO_FATAL_FAILURE(Replay(c.typing));
        page.EditPort(380, 85, 188, 35, kPageLocalSessions);
        EXPECT_STREQ(gNetPortText, c.portText);
        EXPECT_EQ(gNetPort, c.port);
        // Both labels must show the port in force, even after a refused entry, and not the text
        // that was typed.
        EXPECT_STREQ(page.m_PortLabel.GetSubText(), c.portText);
        EXPECT_STREQ(page.m_LobbyPortLabel.GetSubText(), c.portText);
    }
}

TEST_F(TextEntry, AnEmptyPasswordIsTheDefaultOne) {
    const struct {
        std::vector<std::pair<int, std::string>> typing;
        const char* password;
    } cases[] = {
        {{{2, Key(kKeyEnter)}}, "qerb"},
        {{{2, Text("secret")}, {3, Key(kKeyEnter)}}, "secret"},
        {{{2, Text("secret")}, {3, Key(kKeyEscape)}}, "qerb"},  // the entry starts empty
        {{{2, Text("abcdefghijklmnop")}, {3, Key(kKeyEnter)}}, "abcdefghijkl"},
    };
    for (const auto& c : cases) {
        // No case expects "before", so a match proves that the call wrote the password, even after
        // Escape. The last case shows the limit: 16 letters are cut to 12.
        std::snprintf(gNetPasswordText, sizeof gNetPasswordText, "before");
        ASSERT_NO_FATAL_FAILURE(Replay(c.typing));
        page.EditPassword(380, 141, 188, 35, kPageLocalSessions);
        EXPECT_STREQ(gNetPasswordText, c.password);
        EXPECT_STREQ(page.m_PasswordLabel.GetSubText(), c.password);
    }
}

TEST_F(TextEntry, TheDefaultPasswordIsASetting) {
    // Set before the editor runs, replacing any value already there, and removed at the end so
    // that later tests in this process get the built-in default.
    setenv("VORNAK_SESSION_PASSWORD", "lantern", 1);
    ASSERT_NO_FATAL_FAILURE(Replay({{2, Key(kKeyEnter)}}));
    page.EditPassword(380, 141, 188, 35, kPageLocalSessions);
    EXPECT_STREQ(gNetPasswordText, "lantern");
    unsetenv("VORNAK_SESSION_PASSWORD");
}

TEST_F(TextEntry, TheTypedAddressIsTheHostAddress) {
    std::snprintf(gNetHostAddressText, sizeof gNetHostAddressText, "10.0.0.");
    // Unlike the password, this entry starts from the current text: Backspace takes the trailing
    // dot and the typing puts it back with the last digit.
    ASSERT_NO_FATAL_FAILURE(Replay({{2, Key(kKeyBackspace)}, {3, Text(".7")}, {4, Key(kKeyEnter)}}));
    page.EditAddress(82, 141, 268, 35, kPageDirect);
    EXPECT_STREQ(gNetHostAddressText, "10.0.0.7");
    EXPECT_STREQ(page.m_AddressLabel.GetSubText(), "10.0.0.7");
    EXPECT_STREQ(gStatusBoxLines[kStatusBoxLines - 1], SysString(5706));
    ASSERT_NO_FATAL_FAILURE(Replay({{2, Text("x")}, {3, Key(kKeyEscape)}}));
    page.EditAddress(82, 141, 268, 35, kPageDirect);
    EXPECT_STREQ(gNetHostAddressText, "10.0.0.7") << "Escape keeps it";
}

// A click on the page ends a running entry as Enter would, and goes no further: the button
// under it does not act. Outside an entry the same click is the button's.
TEST_F(TextEntry, AClickWhileAnEntryRunsEndsItWithoutReachingTheButton) {
    std::string error;
    for (int guiPage : {kMenuButtonGuiPage, kPageGuiDirect}) ASSERT_TRUE(kit::WriteGuiPage(".", guiPage, &error)) << error;
    // The screen must be large enough to hold the Cancel button at 1120, 964.
    ASSERT_TRUE(cardtest::OpenCard(cardtest::Backend::Recording, 1280, 1024));
    ASSERT_TRUE(vxtest::StartInputDevices());
    VX5150_LoadGUIPage(kMenuButtonGuiPage);
    // With a name on file, a request for the player's name is answered without an entry.
    std::ofstream(kPlayerNameFile) << "Bryn\n";
    ASSERT_EQ(page.ActivatePage(kConnDirect), 0);
    page.RegisterMouseFields();
    // The cursor rests on Cancel for both clicks, so only the running entry makes the difference
    // between them.
    Cursor_SetPosition(kCancelX, kCancelY, true);

    std::snprintf(gNetHostAddressText, sizeof gNetHostAddressText, "10.0.0.");
    // The late Escape is a way out: if the click failed to end the entry, Escape would, and the
    // restored text would fail the check below instead of leaving the editor waiting.
    ASSERT_NO_FATAL_FAILURE(Replay({{2, Text("9")}, {4, Button(true)}, {6, Button(false)}, {60, Key(kKeyEscape)}}));
    page.EditAddress(82, 141, 268, 35, kPageDirect);
    EXPECT_STREQ(gNetHostAddressText, "10.0.0.9") << "the click accepted the entry";
    EXPECT_EQ(page.m_Result, -2) << "Cancel did not act";
    EXPECT_EQ(page.m_PageState, kPageDirect);
    EXPECT_EQ(gTextEntryActive, 0);

    vxtest::FeedButton(0, false);  // let go (the entry ended on the press)
    ASSERT_NO_FATAL_FAILURE(Replay({{1, Button(true)}, {2, Button(false)}}));
    bool clicked = false;
    // Each pass pumps the input, updates the mouse, registers the fields again and only then
    // checks for a click. The limit of five makes a lost click fail the test, not hang it.
    for (int pass = 0; pass < 5 && !clicked; ++pass) {  // the passes of the front end's loop
        IdleService();
        Cursor_Animate();  // as each frame's end reads the mouse
        page.RegisterMouseFields();
        clicked = page.CheckInput();
    }
    EXPECT_TRUE(clicked);
    EXPECT_EQ(page.m_Result, 0) << "Cancel acted";
}

}  // namespace
