// The front end's status box and its two chat lists: the five newest status lines, the split
// of a chat line wider than the list, the cap on a list's length, and nothing added while the
// front end does not run.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "net/front_end_services.h"
#include "net/front_end_status.h"
#include "render/gui_text.h"
#include "tests/support/game_run.h"

namespace {

// A chat font whose every character but the blank is 8 units wide (drawing is not asked of it).
class FixedWidthChatFont {
public:
    // Puts itself in the chat font's slot and remembers the font that was there. Every entry of
    // the character map is 0, so all characters share the single glyph, 8 units wide.
    FixedWidthChatFont() : m_saved(gGUIFonts[kChatListFont]) {
        m_font.texWidth = m_font.texHeight = 16;
        m_font.glyphCount = 1;
        m_font.spaceWidth = 8;
        for (int32_t& m : m_font.map) m = 0;
        m_font.glyphs = &m_glyph;
        gGUIFonts[kChatListFont] = &m_font;
    }
    ~FixedWidthChatFont() { gGUIFonts[kChatListFont] = m_saved; }
    // A copy's m_font would still point at the glyph of the original, and its destructor would
    // write the font slot a second time.
    FixedWidthChatFont(const FixedWidthChatFont&) = delete;
    FixedWidthChatFont& operator=(const FixedWidthChatFont&) = delete;

private:
    GUIGlyph m_glyph{'a', 0, 0, 8, 8, 0};
    GUIFont m_font{};
    GUIFont* m_saved;
};

class FrontEndStatus : public ::testing::Test {
protected:
    void SetUp() override {
        gFrontEndActive = 1;
        FrontEnd_ClearStatusBox();
        FrontEnd_ClearSessionChat();
        FrontEnd_ClearLobbyChat();
    }
    void TearDown() override { gFrontEndActive = 0; }

    // Copies the box from top to bottom. It has a fixed number of places, so an empty box gives
    // kStatusBoxLines empty strings and not an empty list.
    static std::vector<std::string> Box() {
        std::vector<std::string> lines;
        for (const auto& line : gStatusBoxLines) lines.emplace_back(line);
        return lines;
    }
};

TEST_F(FrontEndStatus, SixLinesLeaveTheNewestFiveTheSixthAtTheBottom) {
    for (int i = 1; i <= 6; ++i) FrontEnd_AddStatusLine(("line " + std::to_string(i)).c_str());
    EXPECT_EQ(Box(), (std::vector<std::string>{"line 2", "line 3", "line 4", "line 5", "line 6"}));
    FrontEnd_ClearStatusBox();
    EXPECT_EQ(Box(), std::vector<std::string>(kStatusBoxLines));
}

TEST_F(FrontEndStatus, ALineIsCutToItsPlaceAndOnlyLoggedWhileTheFrontEndIsIdle) {
    const std::string longLine(400, 'x');
    FrontEnd_AddStatusLine(longLine.c_str());
    // The place holds kStatusLineBytes bytes including the terminating zero, so one character
    // fewer is kept.
    EXPECT_EQ(Box().back(), longLine.substr(0, kStatusLineBytes - 1));
    FrontEnd_AddStatusLine(nullptr);
    EXPECT_EQ(Box().back(), longLine.substr(0, kStatusLineBytes - 1)) << "a missing text adds nothing";

    gFrontEndActive = 0;
    FrontEnd_AddStatusLine("while idle");
    EXPECT_EQ(Box().back(), longLine.substr(0, kStatusLineBytes - 1));
    bool logged = false;
    // The log may hold other lines as well, so the whole file is searched for an exact match and
    // not just its end.
    for (const std::string& l : vxtest::ReadLines("debug.log")) logged = logged || l == "while idle";
    EXPECT_TRUE(logged) << "the debug log has every line";
}

TEST_F(FrontEndStatus, AChatLineWiderThanTheListIsSplitOnceBehindSixBlanks) {
    FixedWidthChatFont font;
    // 118 * 8 = 944 fits the width, while 119 * 8 = 952 does not, so the third case is the
    // shortest line that splits.
    const int fitting = kChatListWidth / 8;  // 118 characters of 8 units fit 948
    const struct {
        int chars;
        size_t lines;
    } cases[] = {
        {10, 1},
        {fitting, 1},
        {fitting + 1, 2},
        {2 * kChatListWidth / 8 + 1, 2},  // twice as wide as the list: still two lines
        {5 * fitting, 2},                  // the rest is not split again
    };
    for (const auto& c : cases) {
        FrontEnd_ClearSessionChat();
        const std::string line(static_cast<size_t>(c.chars), 'a');
        FrontEnd_AddSessionChatLine(line.c_str());
        ASSERT_EQ(gSessionChatLines.size(), c.lines) << c.chars;
        if (c.lines == 1) {
            EXPECT_EQ(gSessionChatLines[0], line);
            continue;
        }
        EXPECT_EQ(gSessionChatLines[0], line.substr(0, static_cast<size_t>(fitting))) << c.chars;
        EXPECT_EQ(gSessionChatLines[1], kChatContinuation + line.substr(static_cast<size_t>(fitting))) << c.chars;
        // Past 236 characters the rest alone is wider than the list: 238 - 118 = 120 characters
        // make 960 units even before the blanks. The check shows that the overlong second line is
        // kept whole.
        if (c.chars > 2 * fitting) {
            EXPECT_GT(GUIText_Width(kChatListFont, gSessionChatLines[1].c_str()), kChatListWidth)
                << "the second line is itself wider than the list";
        }
    }
    // The lobby list splits the same way.
    const std::string twice(static_cast<size_t>(2 * fitting + 2), 'b');
    FrontEnd_AddLobbyChatLine(twice.c_str());
    ASSERT_EQ(gLobbyChatLines.size(), 2u);
    // rfind with a start of 0 can match only at the beginning, so a result of 0 means that the
    // line starts with the continuation blanks.
    EXPECT_EQ(gLobbyChatLines[1].rfind(kChatContinuation, 0), 0u);
}

TEST_F(FrontEndStatus, TheChatListsKeepTheirNewestLinesAndTakeNoneWhileTheFrontEndIsIdle) {
    // Fifty lines more than a list keeps, numbered from 0. Numbers 0 to 49 must fall off the
    // front, which leaves 50 as the oldest line.
    for (int i = 0; i < kChatListKeptLines + 50; ++i) {
        FrontEnd_AddSessionChatLine(("say " + std::to_string(i)).c_str());
        FrontEnd_AddLobbyChatLine(("room " + std::to_string(i)).c_str());
    }
    ASSERT_EQ(gSessionChatLines.size(), static_cast<size_t>(kChatListKeptLines));
    EXPECT_EQ(gSessionChatLines.front(), "say 50");
    EXPECT_EQ(gSessionChatLines.back(), "say " + std::to_string(kChatListKeptLines + 49));
    ASSERT_EQ(gLobbyChatLines.size(), static_cast<size_t>(kChatListKeptLines));
    EXPECT_EQ(gLobbyChatLines.front(), "room 50");

    gFrontEndActive = 0;
    FrontEnd_AddSessionChatLine("unseen");
    FrontEnd_AddLobbyChatLine("unseen");
    // The front end is still idle here, so this null text meets the idle state as well. The checks
    // on the last lines cover all three calls.
    FrontEnd_AddSessionChatLine(nullptr);
    EXPECT_EQ(gSessionChatLines.back(), "say " + std::to_string(kChatListKeptLines + 49));
    EXPECT_EQ(gLobbyChatLines.back(), "room " + std::to_string(kChatListKeptLines + 49));

    FrontEnd_ClearSessionChat();
    EXPECT_TRUE(gSessionChatLines.empty());
    EXPECT_EQ(gLobbyChatLines.size(), static_cast<size_t>(kChatListKeptLines)) << "each list is emptied alone";
}

}  // namespace
