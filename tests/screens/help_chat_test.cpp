// The help pages' commands and strings, and the chat line's editing keys and limits.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "characters/pc_record.h"
#include "net/msg_dispatch.h"
#include "net/msg_types.h"
#include "shell/byte_io.h"
#include "render/gui_text.h"
#include "render/string_files.h"
#include "screens/chat_line.h"
#include "screens/help_screen.h"
#include "shell/level_services.h"
#include "shell/message_log.h"
#include "tests/net/net_roles.h"
#include "tests/shell/dialog_fixture.h"
#include "tools/kit/datakit.h"
#include "tools/kit/text_files.h"

// Checks how help commands move between pages and what the help and welcome strings hold, then
// feeds the chat line single keys and reads the outcome from its text buffer, the chat log's head
// line or the captured network messages. The string test writes the demo string file before
// loading it and frees the strings at its end. The chat tests share the global log, the hero's
// name and owner, the chat font and the net role, so their fixture sets up single player and an
// empty log before each one and drops the font and the capture afterwards.
TEST(HelpPages, CommandsTurnThePagesWithinTheTenAndCloseThem) {
    struct Case {
        int page, command, next;
    };
    // A next page of -1 closes the help. Pages 0 and 9 are the ends, so up from 0 and down from 9
    // stay where they are, and a command with no meaning here leaves page 4 at 4.
    const Case cases[] = {
        {0, MENUCMD_UP, 0},          {3, MENUCMD_UP, 2},          {3, MENUCMD_TURNLEFT, 2},
        {3, MENUCMD_LEFTCLICK, 2},   {3, MENUCMD_DOWN, 4},        {3, MENUCMD_TURNRIGHT, 4},
        {3, MENUCMD_RIGHTCLICK, 4},  {9, MENUCMD_DOWN, 9},        {9, MENUCMD_RIGHTCLICK, 9},
        {4, MENUCMD_ESCAPE, -1},     {4, MENUCMD_JUMP, -1},       {4, MENUCMD_NONE, 4},
        {4, MENUCMD_LEFT, 4},        {4, MENUCMD_LOOKUP, 4},
    };
    for (const Case& c : cases) EXPECT_EQ(Help_Step(c.page, c.command), c.next) << c.page << " " << c.command;
}

TEST(HelpPages, TheKitHoldsEveryLineThePagesAndTheWelcomeRead) {
    std::string error;
    ASSERT_TRUE(kit::WriteFileBytes(".", "Z4STRING.DAT", kit::StringFileBytes(kit::DemoSystemStrings()), &error));
    LoadSTRINGS();
    // The pages follow each other: each starts where the one before ends (the id after page 0
    // is left out).
    for (int page = 1; page < kHelpPages; ++page)
        EXPECT_EQ(kHelpFirstString[page], kHelpFirstString[page - 1] + kHelpLineCount[page - 1] + (page == 1 ? 1 : 0));
    EXPECT_EQ(kHelpFirstString[9] + kHelpLineCount[9] - 1, 6108) << "the last id of the help group";
    for (int page = 0; page < kHelpPages; ++page) {
        const std::string first = SysString(kHelpFirstString[page]);
        EXPECT_FALSE(first.empty()) << "page " << page << " has a heading";
        const std::string last = SysString(kHelpFirstString[page] + kHelpLineCount[page] - 1);
        // The index counts from 0 and the printed number from 1, so index 9 must end in "Page 10
        // of 10".
        EXPECT_EQ(last, "Page " + std::to_string(page + 1) + " of 10");
    }
    EXPECT_STREQ(SysString(kHelpHeadingStrings[1]), "") << "an empty heading is skipped";
    EXPECT_STREQ(SysString(kWelcomeFirstString + kWelcomeLines - 1), "Press [ESCAPE] To Continue");
    int empty = 0;
    // An empty string's first character is its terminator, so each blank welcome line adds 1.
    for (int i = 0; i < kWelcomeLines; ++i) empty += SysString(kWelcomeFirstString + i)[0] == '\0';
    EXPECT_EQ(empty, 2);
    SysString_Free();
}

namespace {

class ChatLine : public ::testing::Test {
protected:
    void SetUp() override {
        nettest::SinglePlayer();
        ChatLog_Clear();
        std::strcpy(gPCData[0].name, "Aldric");
        text_[0] = '\0';
    }
    void TearDown() override {
        // A font left set would bring the pixel limit into a later test, and the 255-character
        // case relies on there being none.
        gGUIFonts[kChatFont] = nullptr;
        NetSend_StopCapture();
    }
    // Feeds the keys one by one and returns the result of the last: 1 while the line stays open, 0
    // once Enter or Escape has ended it. It does not stop at a 0, so the ending key belongs last.
    int Type(const std::string& keys) {
        int on = 1;
        for (char c : keys) on = Chat_TypeChar(0, text_, static_cast<unsigned char>(c));
        return on;
    }
    // One byte more than the character limit, for the terminator.
    char text_[kChatMaxChars + 1];
};

}  // namespace

TEST_F(ChatLine, EditingKeysDeleteClearSendAndCancel) {
    EXPECT_EQ(Type("hellp\bo"), 1);
    EXPECT_STREQ(text_, "hello");
    EXPECT_EQ(Type("\f"), 1);
    EXPECT_STREQ(text_, "");
    EXPECT_EQ(Type("\b"), 1) << "nothing to delete";
    EXPECT_EQ(Type("\r"), 0) << "Enter ends the line";
    EXPECT_STREQ(gChatLog.lines[gChatLog.head], "") << "an empty line is not sent";
    EXPECT_EQ(Type("well met\r"), 0);
    EXPECT_STREQ(gChatLog.lines[gChatLog.head], "Aldric: well met");
    // Emptied by hand so that the next line starts blank whatever Enter left in the buffer.
    text_[0] = '\0';
    EXPECT_EQ(Type("never mind\x1b"), 0) << "Escape ends it too";
    EXPECT_STREQ(gChatLog.lines[gChatLog.head], "Aldric: well met") << "a cancelled line goes nowhere";
}

TEST_F(ChatLine, ALineHoldsAtMost255CharactersAnd400PixelsOfTheChatFont) {
    EXPECT_EQ(Type(std::string(300, 'x')), 1);
    EXPECT_EQ(std::strlen(text_), 255u) << "no font: the character limit";
    text_[0] = '\0';
    gGUIFonts[kChatFont] = dialogtest::FixedFont();  // 10 pixels a character
    // Forty characters of 10 pixels fill the 400 exactly; the 41st would make 410 and is refused,
    // yet the line stays open.
    EXPECT_EQ(Type(std::string(50, 'y')), 1);
    EXPECT_EQ(std::strlen(text_), 40u) << "400 pixels";
}

TEST_F(ChatLine, ASentLineReachesTheOtherPlayersAsTheHerosChat) {
    nettest::Host();
    gPCData[0].owner = nettest::kHostId;
    Type("to arms\r");
    ASSERT_EQ(NetSend_Captured().size(), 1u);
    const NetSentMessage& m = NetSend_Captured()[0];
    EXPECT_EQ(m.type, Z4sys_chatmsg);
    EXPECT_EQ(m.dest, 0) << "every other player";
    // 8 bytes of header, the 7 characters of "to arms" and the terminator, which the string built
    // from offset 8 relies on.
    EXPECT_EQ(m.bytes.size(), 8u + 7u + 1u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(m.bytes.data() + 8)), "to arms");
}

TEST_F(ChatLine, AReceivedLineIsShownOnlyWhileItsHerosOwnerIsInTheSession) {
    nettest::Joiner();
    gPCData[0].owner = nettest::kHostId;
    ByteWriter w;
    NetMsg_Begin(w, Z4sys_chatmsg, 0);
    w.bytes("to arms", 7);
    w.u8(0);
    ProcMsg_Dispatch(nettest::kHostId, Z4sys_chatmsg, w.data().data());
    EXPECT_STREQ(gChatLog.lines[gChatLog.head], "Aldric: to arms");
    gPCData[0].owner = 0x7777;  // a player who left
    ChatLog_Clear();
    // The same bytes from the same sender: only the hero's owner has changed, so that alone
    // decides whether the line is shown.
    ProcMsg_Dispatch(nettest::kHostId, Z4sys_chatmsg, w.data().data());
    EXPECT_STREQ(gChatLog.lines[gChatLog.head], "");
}
