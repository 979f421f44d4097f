// The message log ring, the formatting of dialog lines (colour runs, '~' marks, wrapping),
// the speech box's lines and placement, and the chat panel.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "render/gui_page.h"
#include "render/mouse_fields.h"
#include "render/virtual_screen.h"
#include "tests/render/card_fixture.h"
#include "tests/shell/dialog_fixture.h"
#include "tools/kit/gui_pages.h"

namespace {

using dialogtest::DialogTest;
using dialogtest::LogLine;

// Copies a run table up to its closing zero, so that tests can compare the pairs of colour and
// length as a plain vector. The bound on the index stops the copy at the table's end when no zero
// comes first.
std::vector<uint8_t> Runs(const uint8_t* table) {
    std::vector<uint8_t> out;
    for (int i = 0; i < kRunTableBytes && table[i]; ++i) out.push_back(table[i]);
    return out;
}

using MessageLog = DialogTest;
using DialogFormat = DialogTest;
using SpeechBoxLines = DialogTest;
using ChatPanel = DialogTest;

}  // namespace

TEST_F(MessageLog, TheRingKeepsThe128NewestLinesNewestFirst) {
    const uint8_t runs[] = {31, 6, 0};
    for (int i = 0; i < 130; ++i) MsgLog_Add(("line " + std::to_string(i)).c_str(), runs);
    EXPECT_EQ(gMsgLog.head, 2);  // 130 steps from 0 around a ring of 128
    for (int age = 0; age < kMsgLogLines; ++age) {
        // Adding the ring size keeps the remainder from going negative: age 3 gives 2 - 3 + 128 =
        // 127, the slot before 0.
        EXPECT_EQ(gMsgLog.order[age], (2 - age + kMsgLogLines) % kMsgLogLines);
        EXPECT_EQ(LogLine(age), "line " + std::to_string(129 - age));
    }
    MsgLog_Reset();
    EXPECT_EQ(gMsgLog.head, 0);
    EXPECT_EQ(LogLine(0), "");
}

TEST_F(MessageLog, OverlongTextAndRunTablesAreReportedAndCut) {
    const std::string text(300, 'x');
    std::vector<uint8_t> runs(20, 7);
    runs.push_back(0);
    // Both arguments are too long at once. The text keeps 255 of its 300 characters, the table 15
    // of its 20 non-zero bytes, and each cut leaves its own report.
    MsgLog_Add(text.c_str(), runs.data());
    EXPECT_EQ(LogLine(0), std::string(255, 'x'));
    EXPECT_EQ(Runs(gMsgLog.lines[gMsgLog.head].runs).size(), 15u);
    EXPECT_TRUE(dialogtest::LogHas("DIALOG MSG$ TOO LONG FOR BUFFER!"));
    EXPECT_TRUE(dialogtest::LogHas("DIALOG COLOR$ TOO LONG FOR BUFFER!"));
}

TEST_F(MessageLog, FewerLinesShowWhileTradingOrWithTheCharacterCard) {
    EXPECT_EQ(MsgLog_LinesShown(), 12);
    gPCActionMode[0] = ACTMODE_TRADING;
    EXPECT_EQ(MsgLog_LinesShown(), 6);
    // The trade ends before the card opens, so the second 6 can come only from the character card.
    gPCActionMode[0] = ACTMODE_STANCE;
    HUD_OpenCard(HUDCARD_CHARACTER);
    EXPECT_EQ(MsgLog_LinesShown(), 6);
    HUD_ClosePages();
    EXPECT_EQ(MsgLog_LinesShown(), 12);
}

TEST_F(DialogFormat, MessagesInTheLogAreSeparatedByBlankLines) {
    for (const char* m : {"first", "second", "third"}) Dialog_FormatMessage(m, DIALOG_SYSTEM, 0);
    // The newest entry is the blank that follows the last message, which is why other tests read a
    // one-line message at age 1 and not at age 0.
    const std::vector<std::string> newestFirst = {"", "third", "", "second", "", "first", ""};
    for (size_t age = 0; age < newestFirst.size(); ++age) EXPECT_EQ(LogLine(static_cast<int>(age)), newestFirst[age]);
    Dialog_FormatMessage("", DIALOG_SYSTEM, 0);
    Dialog_FormatMessage(nullptr, DIALOG_SYSTEM, 0);
    EXPECT_EQ(LogLine(1), "third") << "an empty text adds nothing";
}

TEST_F(DialogFormat, ControlCharactersChooseColoursAndMarksAreDropped) {
    struct Case {
        char language;
        const char* text;
        const char* shown;
        std::vector<uint8_t> runs;
    };
    // 31 is the colour in force until a control byte changes it, and the byte itself takes no
    // place in the text or in the run lengths. With 'E' only the '~' marks go; with 'R' the text
    // between them goes too. The first literal is split because "\x05cd" would be read as one hex
    // escape, c and d being hex digits.
    const Case cases[] = {
        {'E',
         "ab\x05"
         "cd",
         "abcd",
         {31, 2, 5, 2}},  // two runs, drawn in one colour
        {'E', "A~b~C", "AbC", {31, 3}},
        {'R', "A~b~C", "AC", {31, 2}},
        {'R', "A~bC", "A", {31, 1}},                  // an unclosed mark drops the rest
        {'F', "\x03\xe9t\xe9", "\xe9t\xe9", {3, 3}},  // letters above 127 are text
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        gLanguage = c.language;
        Dialog_FormatMessage(c.text, DIALOG_SYSTEM, 0);
        EXPECT_EQ(LogLine(1), c.shown);
        EXPECT_EQ(Runs(gMsgLog.lines[gMsgLog.order[1]].runs), c.runs);
    }
}

TEST_F(DialogFormat, LinesWrapAtTheLastBlankOrWhereTheyOverflow) {
    // 863 pixels hold 86 characters of 10.
    Dialog_FormatMessage((std::string(50, 'a') + "   " + std::string(50, 'b')).c_str(), DIALOG_SYSTEM, 0);
    // The 50 + 3 + 50 characters pass the limit of 86, so the break falls at the blanks, and
    // neither line keeps one of them.
    EXPECT_EQ(LogLine(2), std::string(50, 'a'));
    EXPECT_EQ(LogLine(1), std::string(50, 'b')) << "blanks at the start of a line are skipped";
    Dialog_FormatMessage(std::string(200, 'c').c_str(), DIALOG_SYSTEM, 0);
    // Without a blank the text breaks where it is full: 86 + 86 + 28 = 200. The first piece has
    // the highest age because the later pieces are added after it.
    EXPECT_EQ(LogLine(3), std::string(86, 'c'));
    EXPECT_EQ(LogLine(2), std::string(86, 'c'));
    EXPECT_EQ(LogLine(1), std::string(28, 'c'));
}

// No letter fits in the 863 pixels of a log line, yet each must still take a line of its own; a
// wrap that waited for a fitting letter would never get past "x".
TEST_F(DialogFormat, ACharacterWiderThanTheLineStillMakesProgress) {
    GUIFont* font = dialogtest::FixedFont();
    const int32_t saved = font->glyphs[0].width;
    font->glyphs[0].width = 900;  // wider than a whole log line
    Dialog_FormatMessage("xyz", DIALOG_SYSTEM, 0);
    // The glyph belongs to the font and not to this test, so its width is put back at once; the
    // lines have already been split by then.
    font->glyphs[0].width = saved;
    EXPECT_EQ(LogLine(3), "x");
    EXPECT_EQ(LogLine(2), "y");
    EXPECT_EQ(LogLine(1), "z");
}

TEST(RunTable, RunsSplitAt255AndTheSeventhPairTakesTheRestOfTheLine) {
    uint8_t runs[kRunTableBytes];
    std::vector<uint8_t> same(300, 31);
    RunTable_Build(same.data(), 300, runs);
    // A length is one byte, so 300 equal colours need two pairs of the same colour, 255 + 45.
    EXPECT_EQ(Runs(runs), (std::vector<uint8_t>{31, 255, 31, 45}));
    std::vector<uint8_t> alternating;
    for (int i = 0; i < 20; ++i) alternating.push_back(static_cast<uint8_t>(1 + i % 2));
    RunTable_Build(alternating.data(), 20, runs);
    // The first six pairs cover one character each. The seventh takes the other 14 of the 20 in
    // its own colour, so the later colour changes are lost.
    EXPECT_EQ(Runs(runs), (std::vector<uint8_t>{1, 1, 2, 1, 1, 1, 2, 1, 1, 1, 2, 1, 1, 14}));
    EXPECT_EQ(runs[14], 0);
    RunTable_Build(nullptr, 0, runs);
    EXPECT_EQ(runs[0], 0);
}

TEST_F(SpeechBoxLines, ASixLineMessageShowsFiveLinesAndWarns) {
    // 426 pixels hold 42 characters: words of 41 take a line each.
    std::string text;
    // A word with its blank is 42 characters, 420 of the 426 pixels, so no second word fits beside
    // it and six words make six lines.
    for (char c = 'a'; c < 'a' + 6; ++c) text += std::string(41, c) + " ";
    Dialog_FormatMessage(text.c_str(), DIALOG_SPEECH_BOX, 0);
    const SpeechBlock& b = gSpeechBlocks[kSpeechBoxBlock];
    for (int i = 0; i < kSpeechBlockLines; ++i) EXPECT_EQ(std::string(b.text[i]), std::string(41, 'a' + i));
    EXPECT_TRUE(dialogtest::LogHas("FORMAT#1 MESSAGE MAX_DIALOG_LINES EXCEEDED"));
    EXPECT_EQ(LogLine(0), "") << "a speech-box line does not go to the log";

    Dialog_FormatMessage("two words", DIALOG_SPEECH_BOX, 0);
    EXPECT_STREQ(b.text[0], "two words");
    // This row held 41 letters of the longer message, so the shorter one has to write the empty
    // string that ends the list.
    EXPECT_STREQ(b.text[1], "") << "the line after the last ends the list";
}

TEST_F(SpeechBoxLines, TheBoxIsCentredAtTheTopOnceAFrame) {
    Dialog_FormatMessage("HELLO", DIALOG_SPEECH_BOX, 0);
    gSpeechBoxFrameCount = 0;
    // The 5 letters are 50 pixels wide and the frame adds 30. Its x is 640 less half the text
    // width, 640 - 25 = 615.
    SpeechBox_Build(kSpeechBoxBlock);
    // 50 pixels wide: the box is 80 x 54 with its middle on x 640.
    EXPECT_EQ(ServiceCall_Lines(), (std::vector<std::string>{"UI_DrawFrameBox(615, 120, 80, 54, 0)"}));
    ASSERT_EQ(gSpeechBox.count, 1);
    EXPECT_STREQ(gSpeechBox.lines[0], "HELLO");
    // The frame count is not set back to 0 here, so this call belongs to the same frame and must
    // not draw again.
    SpeechBox_Build(kSpeechBoxBlock);
    EXPECT_EQ(ServiceCall_Count("UI_DrawFrameBox"), 1) << "drawn once a frame";
}

TEST_F(SpeechBoxLines, NegativePositionsAnchorTheFarEdgesAndTheBoxStaysOnScreen) {
    struct Case {
        int x, y;
        const char* drawn;
    };
    // A negative value gives the far edge: x -100 puts the left side at 100 - 80 = 20, and y -500
    // the top at 500 - 54 = 446. The result is then held 8 pixels inside the 1280 x 1024 screen:
    // -50 would give -30 and becomes 8, while 2000 becomes 1280 - 80 - 8 = 1192 and 1024 - 54 - 8
    // = 962.
    const Case cases[] = {
        {-100, 50, "UI_DrawFrameBox(20, 50, 80, 54, 0)"},  // the right edge at 100
        {-50, 50, "UI_DrawFrameBox(8, 50, 80, 54, 0)"},
        {300, -500, "UI_DrawFrameBox(300, 446, 80, 54, 0)"},  // the bottom edge at 500
        {2000, 2000, "UI_DrawFrameBox(1192, 962, 80, 54, 0)"},
        {0, 0, "UI_DrawFrameBox(8, 8, 80, 54, 0)"},
    };
    for (const Case& c : cases) {
        gSpeechBox = SpeechBox{};
        std::strcpy(gSpeechBox.lines[0], "HELLO");
        gSpeechBox.count = 1;
        ServiceCall_Clear();
        SpeechBox_Draw(c.x, c.y);
        EXPECT_EQ(ServiceCall_Lines(), std::vector<std::string>{c.drawn}) << c.x << ", " << c.y;
    }
    gSpeechBox = SpeechBox{};
    std::strcpy(gSpeechBox.lines[0],
                "\x03"
                "AB");  // a leading 1..7 picks the line's font
    gSpeechBox.count = 1;
    ServiceCall_Clear();
    SpeechBox_Draw(100, 100);
    // Drawing removes the font byte from the stored line itself, and the box is measured without
    // it: 2 letters of 10 pixels plus 30 make 50.
    EXPECT_STREQ(gSpeechBox.lines[0], "AB");
    EXPECT_EQ(ServiceCall_Lines(), (std::vector<std::string>{"UI_DrawFrameBox(100, 100, 50, 54, 0)"}));
    gSpeechBox = SpeechBox{};
    // The count says one line but its text is empty, so it is the text that decides whether a box
    // is drawn.
    gSpeechBox.count = 1;
    ServiceCall_Clear();
    SpeechBox_Draw(100, 100);
    EXPECT_EQ(ServiceCall_Lines().size(), 0u) << "an empty box draws nothing";
}

TEST_F(ChatPanel, TheRingKeepsEightLinesEachCutTo255) {
    for (int i = 0; i < 10; ++i) ChatLog_Add(("chat " + std::to_string(i)).c_str());
    // Ten lines in a ring of 8 leave the head at 2 with "chat 9". The slot after the head is the
    // next to be overwritten, so it holds the oldest line.
    EXPECT_EQ(gChatLog.head, 10 % kChatLines);
    EXPECT_STREQ(gChatLog.lines[gChatLog.head], "chat 9");
    EXPECT_STREQ(gChatLog.lines[(gChatLog.head + 1) % kChatLines], "chat 2") << "the oldest kept";
    ChatLog_Add(std::string(300, 'y').c_str());
    EXPECT_EQ(std::string(gChatLog.lines[gChatLog.head]), std::string(255, 'y'));
    ChatLog_Clear();
    EXPECT_EQ(gChatLog.head, 0);
    for (const auto& line : gChatLog.lines) EXPECT_STREQ(line, "");
}

TEST_F(ChatPanel, DrawnInANetworkGameOutsideTradesAndTalksWithItsButton) {
    ASSERT_TRUE(cardtest::OpenCard(cardtest::Backend::Recording, 1280, 1024));
    std::string error;
    ASSERT_TRUE(kit::WriteGuiPage(".", 5, &error)) << error;  // the button's strip
    VX5150_LoadGUIPage(5);
    ChatLog_Add(std::string(60, 'z').c_str());
    // The argument is the number of mouse fields so far, and it comes back unchanged when the
    // panel is not drawn.
    EXPECT_EQ(ChatLog_Draw(7), 7) << "single player: no panel";
    EXPECT_EQ(ServiceCall_Lines().size(), 0u);

    gNetState.running = 1;
    Mouse_ClearFields();
    // Two fields are added, first the button and then the plate, so the count goes from 0 to 2.
    EXPECT_EQ(ChatLog_Draw(0), 2);
    EXPECT_EQ(ServiceCall_Lines(), (std::vector<std::string>{"UI_DrawFrameBox(8, 784, 420, 160, -1)"}));
    // Button ids are asked for by a number from 1, while the rectangle arrays start at 0: button 1
    // has its edges at index 0.
    EXPECT_EQ(MouseButton_Id(1), 0x08000D00);
    EXPECT_EQ(gMouseFieldX0[0], 5);
    EXPECT_EQ(gMouseFieldY0[0], 908);
    EXPECT_EQ(gMouseFieldX1[0], 431);
    EXPECT_EQ(gMouseFieldY1[0], 939);
    // After the button, the plate over exactly the panel's frame takes the clicks on it.
    EXPECT_EQ(static_cast<uint32_t>(MouseButton_Id(2)), kHudBoxPlate);
    EXPECT_EQ(gMouseFieldX0[1], 8);
    EXPECT_EQ(gMouseFieldY0[1], 784);
    // The edges are inclusive, hence the -1: a panel 420 wide from x 8 ends at 427.
    EXPECT_EQ(gMouseFieldX1[1], 8 + 420 - 1);
    EXPECT_EQ(gMouseFieldY1[1], 784 + 160 - 1);
    // Drawing shortens the line in the ring itself, from 60 letters to the 40 that fit.
    EXPECT_EQ(std::string(gChatLog.lines[gChatLog.head]), std::string(40, 'z')) << "cut to 400 pixels";

    ServiceCall_Clear();
    // With -1 the panel is still drawn, but no field is added and the count stays -1.
    EXPECT_EQ(ChatLog_Draw(-1), -1) << "no button";
    EXPECT_EQ(ServiceCall_Count("UI_DrawFrameBox"), 1);

    // The network game is still running here, so the action mode alone keeps the panel away.
    for (int mode : {ACTMODE_TRADING, ACTMODE_TALKING}) {
        gPCActionMode[0] = mode;
        ServiceCall_Clear();
        EXPECT_EQ(ChatLog_Draw(3), 3);
        EXPECT_EQ(ServiceCall_Lines().size(), 0u) << mode;
    }
    gNetState.running = 0;
}

TEST_F(ChatPanel, TheButtonRectangleFollowsTheScreenScale) {
    gNetState.running = 1;
    gScreenWidth = 1920;
    gScreenHeight = 1080;
    Mouse_ClearFields();
    ChatLog_Draw(0);
    EXPECT_EQ(gMouseFieldX0[0], GUI_ScaleX(5));
    EXPECT_EQ(gMouseFieldY0[0], 958);                    // 908 x 1080 / 1024, rounded
    // The height is scaled by itself. Scaling the bottom edge 939 instead would give 990, and 990
    // - 958 is only 32.
    EXPECT_EQ(gMouseFieldY1[0] - gMouseFieldY0[0], 33);  // 31 x 1080 / 1024, rounded
    EXPECT_EQ(gMouseFieldX1[0] - gMouseFieldX0[0], GUI_ScaleW(426));
    gNetState.running = 0;
}
