// The NPC talk window: the reply-word list it shows, its scrolling, the answers and keywords
// it sends, the end of a talk, its mouse fields, and the panel drawn on the offscreen device.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "characters/pc_record.h"
#include "creatures/monster_data.h"
#include "creatures/monster_records.h"
#include "net/msg_types.h"
#include "net/net_state.h"
#include "render/card_draw.h"
#include "render/card_frame.h"
#include "render/gui_page.h"
#include "render/gui_page_tables.h"
#include "render/gui_text.h"
#include "render/mouse_fields.h"
#include "render/virtual_screen.h"
#include "script/npc_data.h"
#include "script/npc_talk.h"
#include "script/npc_update.h"
#include "shell/entry.h"
#include "shell/frame_clock.h"
#include "shell/hud_state.h"
#include "shell/level_services.h"
#include "tests/support/service_calls.h"
#include "shell/talk_window.h"
#include "tests/render/card_fixture.h"
#include "tests/script/npc_fixture.h"
#include "tests/script/scene_fixture.h"
#include "tests/support/msg_probe.h"
#include "tools/kit/text_files.h"

namespace {

using namespace npctest;

constexpr int kNpc = 20;
constexpr int kNpcNum = kit::kDemoNpcNumber;

// Demo lexicon ids.
const int kFerry = DemoId("ferry"), kRiver = DemoId("river"), kToll = DemoId("toll"), kName = DemoId("name"),
          kWork = DemoId("work"), kGate = DemoId("iron gate"), kWeather = DemoId("weather");

class TalkWindow : public ::testing::Test {
protected:
    void SetUp() override {
        WriteDemoNpcFiles();
        NPC_InitLevel();
        MakeNpc(kNpc, kNpcNum);
        Monster[0].inUse = 1;
        gPCActionMode[0] = ACTMODE_TALKING;
        gPCActionSubject[0] = kNpc;
        gMouseFieldCount = 0;
        gHud.highlight = 0;
        gQuitGame = 1;  // the panel's page art is not loaded here: its missing-page message must not wait for Enter
        ServiceCall_Clear();
    }
    NPCDialogRec& Rec() { return *Monster[kNpc].npc; }
    void AddTopic(int id, uint16_t mask = 0xFFFF) {
        Rec().lexiOpKey[Rec().lexiOpCount] = id;
        Rec().lexiOpMask[Rec().lexiOpCount++] = mask;
    }
    std::vector<int32_t> List() {
        return std::vector<int32_t>(gReplyWordList.entries, gReplyWordList.entries + gReplyWordList.total);
    }
    void SetList(std::vector<int32_t> entries, int head) {
        gReplyWordList.total = static_cast<int32_t>(entries.size());
        gReplyWordList.head = head;
        std::copy(entries.begin(), entries.end(), gReplyWordList.entries);
    }
    // A question of `count` replies whose texts start at `firstReply`.
    void Ask(int count, int firstReply = 2, int choice = 0) {
        gPCTalkChoice[0] = TalkChoiceState{
            1, kNpc, static_cast<int16_t>(count), 13, static_cast<int16_t>(firstReply), static_cast<int16_t>(choice)};
    }
    // The button ids registered so far, in field order.
    std::vector<int> FieldIds() {
        std::vector<int> ids;
        for (int f = 1; f <= gMouseFieldCount; ++f) ids.push_back(MouseButton_Id(f));
        return ids;
    }
    // The words the keyword request `n` carried.
    std::string TalkText(size_t n) {
        const std::vector<uint8_t>& m = talk.seen().at(n);
        return std::string(reinterpret_cast<const char*>(m.data() + kTalkTextAt));
    }

    // The requests reach their handlers at once in single player: the probes keep them and note
    // "Probe22(NPC row, PC row, argument, keyword)" (keyword), "Probe21(NPC row, PC row, resume,
    // reply, first reply)" (answer) and "Probe167(NPC row, PC row)" (end of the talk).
    static constexpr size_t kTalkTextAt = 20;
    vxtest::MsgProbe talk{Z4sys_npctalk, kTalkTextAt + kTalkTextBytes, 4};
    vxtest::MsgProbe reply{Z4sys_reply, 24, 5};
    vxtest::MsgProbe doneTalk{Z4sys_npcdonetalk, 12, 2};
};

}  // namespace

TEST_F(TalkWindow, ReplyWordsListTopicsThenNewKeywordsNewestFirstThenAskedOnesInOrder) {
    AddTopic(kWork);
    AddTopic(kWeather, 0xFFFE);  // not open to party row 0
    AddTopic(-5);                // outside the lexicon
    AddTopic(gNPCKeyCount);
    // Learnt: iron gate (new), ferry (asked), toll (new), river (asked), work (a topic), weather
    // (not one of the NPC's keywords), an id outside the lexicon.
    SetKnownKeys(0, kNpcNum, {-kGate, kFerry, -kToll, kRiver, kWork, -kWeather, 200});
    NPC_BuildReplyWords(0, kNpc);
    EXPECT_EQ(gReplyWordList.head, 1);
    EXPECT_EQ(List(), (std::vector<int32_t>{kWork, -1, -kToll, -kGate, kFerry, kRiver}));
    EXPECT_EQ(NPC_ReplyKeyword(2), kToll);
    EXPECT_EQ(NPC_ReplyKeyword(-1), 0);
    EXPECT_EQ(NPC_ReplyKeyword(6), -1) << "outside the list";

    // Asked words sort case-insensitively behind the new block.
    SetKnownKeys(0, kNpcNum, {kToll, kRiver, kName, kFerry});
    NPC_BuildReplyWords(0, kNpc);
    EXPECT_EQ(List(), (std::vector<int32_t>{kWork, -1, kFerry, kName, kRiver, kToll}));

    Rec().noReply[0] = 1;
    NPC_BuildReplyWords(0, kNpc);
    EXPECT_EQ(gReplyWordList.total, 0);
    NPC_BuildReplyWords(0, kNpc + 1);  // no dialogue record
    EXPECT_EQ(gReplyWordList.total, 0);
}

TEST_F(TalkWindow, DrawKeepsTheTimerAndMovesTheSelectionToTheFirstNewTopic) {
    SetKnownKeys(0, kNpcNum, {kFerry, kRiver});
    TalkWindow_Draw(0, kNpc, 0);
    EXPECT_EQ(gNPCTalkTimer, kTalkTimerMs);
    TalkState& t = gPCTalkState[0];
    EXPECT_EQ(t.total, 3);
    t.selection = 2;
    t.line = 2;
    // A new keyword alone leaves the selection.
    SetKnownKeys(0, kNpcNum, {kFerry, kRiver, -kToll});
    TalkWindow_Draw(0, kNpc, 0);
    EXPECT_EQ(t.selection, 2);
    EXPECT_EQ(t.total, 4);
    // A new topic: the selection jumps to the first new topic.
    AddTopic(kWork);
    TalkWindow_Draw(0, kNpc, 0);
    EXPECT_EQ(t.selection, 0);
    EXPECT_EQ(t.line, 0);
    EXPECT_EQ(t.headCount, 1);
    AddTopic(kWeather);
    t.selection = t.line = 5;
    TalkWindow_Draw(0, kNpc, 0);
    EXPECT_EQ(t.selection, 1);
    EXPECT_EQ(t.line, 1);
    gNPCTalkTimer = 500;
    TalkWindow_End(0);
    EXPECT_EQ(gNPCTalkTimer, 0);
}

TEST_F(TalkWindow, AQuestionSavesTheWordLineAndClosingItBringsItBack) {
    TalkState& t = gPCTalkState[0];
    t.line = 5;
    Ask(3);
    TalkWindow_Draw(0, kNpc, 0);
    EXPECT_EQ(t.line, 0);
    EXPECT_EQ(t.savedLine, 5);
    EXPECT_EQ(t.modeSeen, 1);
    t.line = 2;
    gPCTalkChoice[0].active = 0;
    TalkWindow_Draw(0, kNpc, 0);
    EXPECT_EQ(t.line, 5);
    EXPECT_EQ(t.modeSeen, 0);
}

TEST_F(TalkWindow, ScrollingHoldsTheSelectionInsideTheListAndSkipsSeparators) {
    TalkState& t = gPCTalkState[0];
    struct Case {
        const char* what;
        std::vector<int32_t> list;
        int selection, line, direction;
        int expectSelection, expectLine;
    };
    std::vector<int32_t> twenty(20, kFerry);
    twenty[0] = -1;
    twenty[14] = -1;
    const Case cases[] = {
        {"five entries down: the last one", {-1, kFerry, kRiver, kToll, kName}, 0, 0, 1, 4, 4},
        {"down past a separator", twenty, 13, 13, 1, 15, 13},
        {"up past a separator", twenty, 16, 1, -1, 13, 0},
        {"a separator on the first entry stays", {-1, kFerry, kRiver}, 1, 1, -1, 0, 0},
        {"a separator on the last entry stays", {kFerry, kRiver, -1}, 1, 1, 1, 2, 2},
        {"up at the top stays", {-1, kFerry, kRiver}, 0, 0, -1, 0, 0},
        {"other directions do nothing", {-1, kFerry, kRiver}, 1, 1, 2, 1, 1},
        {"an empty list keeps the line at 0", {}, 0, 0, 1, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetList(c.list, 0);
        t.selection = c.selection;
        t.line = c.line;
        TalkWindow_Scroll(0, kNpc, c.direction);
        EXPECT_EQ(t.selection, c.expectSelection);
        EXPECT_EQ(t.line, c.expectLine);
    }
}

TEST_F(TalkWindow, ScrollingAQuestionMovesTheChoiceAPageLineAtATime) {
    TalkState& t = gPCTalkState[0];
    struct Case {
        int count, choice, line, direction, expectChoice, expectLine;
    };
    const Case cases[] = {
        {20, 5, 5, 1, 14, 13}, {20, 14, 13, -1, 0, 0}, {20, 10, 3, -1, 6, 0},
        {3, 0, 0, 1, 2, 2},    {3, 2, 2, 1, 2, 2},     {0, 0, 0, 1, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.count) + " " + std::to_string(c.choice) + " " + std::to_string(c.direction));
        Ask(c.count, 2, c.choice);
        t.line = c.line;
        TalkWindow_Scroll(0, kNpc, c.direction);
        EXPECT_EQ(gPCTalkChoice[0].choice, c.expectChoice);
        EXPECT_EQ(t.line, c.expectLine);
    }
}

TEST_F(TalkWindow, AskingATopicSendsItAndAskingALearntKeywordMarksItAsked) {
    AddTopic(kWork);
    SetKnownKeys(0, kNpcNum, {-kToll, kFerry, -kToll});
    NPC_BuildReplyWords(0, kNpc);
    ASSERT_EQ(List(), (std::vector<int32_t>{kWork, -1, -kToll, kFerry}));
    TalkState& t = gPCTalkState[0];
    t.selection = 3;
    t.line = 4;
    t.npc = kNpc;
    std::strcpy(gPCTalkText[0], "typed");

    TalkWindow_SelectKeyword(0, kNpc, 0);  // the topic
    EXPECT_EQ(ServiceCall_Count("Probe22(20, 0, -1, 6)"), 1);
    EXPECT_EQ(TalkText(0), "") << "nothing typed goes with a chosen keyword";
    EXPECT_EQ(List()[0], kWork);
    EXPECT_EQ(t.selection, 0);
    EXPECT_EQ(t.line, 1) << "the line moves with the selection";
    EXPECT_EQ(t.npc, -1);
    EXPECT_EQ(t.keyword, -1);

    TalkWindow_SelectKeyword(0, kNpc, 2);  // the new keyword
    EXPECT_EQ(ServiceCall_Count("Probe22(20, 0, -1, 4)"), 1);
    EXPECT_EQ(List()[2], kToll);
    EXPECT_EQ(gPCData[0].npcMemory[kNpcNum][0], kToll);
    EXPECT_EQ(gPCData[0].npcMemory[kNpcNum][2], kToll) << "every copy in the memory";

    ServiceCall_Clear();
    TalkWindow_SelectKeyword(0, kNpc, 4);  // outside the list: dropped
    TalkWindow_SelectKeyword(0, kNpc, -3);
    EXPECT_EQ(ServiceCall_Count("Probe22"), 0);

    Monster[kNpc].lifeState = 3;  // a dead NPC only hears the words locally
    TalkWindow_SelectKeyword(0, kNpc, 3);
    EXPECT_EQ(ServiceCall_Count("Probe22"), 0);
    ASSERT_EQ(gNPCMsgQ.count, 1) << "the hero's words are shown here";
    EXPECT_EQ(gNPCMsgQ.lines[0].speaker, 0);
    EXPECT_EQ(gNPCMsgQ.lines[0].kind, NPCMSG_SYSTEM);
    EXPECT_NE(std::string(gNPCMsgQ.lines[0].text).find(std::string(": \x03") + Lexicon_Word(2)), std::string::npos);
}

TEST_F(TalkWindow, MarkingAKeywordLeavesTheSeparatorAndLaterCopiesAlone) {
    SetList({-1, -1, -1, -1}, 0);  // the separator, then keyword 1 twice as new
    Talk_MarkKeywordKnown(0, kNpcNum, 1);
    EXPECT_EQ(List(), (std::vector<int32_t>{-1, 1, -1, -1}));
    Talk_MarkKeywordKnown(0, kNpcNumbers, 1);  // an NPC number outside the memory: nothing
    Talk_MarkKeywordKnown(9, kNpcNum, 1);
    EXPECT_EQ(List(), (std::vector<int32_t>{-1, 1, -1, -1}));
}

TEST_F(TalkWindow, SendingNothingSendsNothingAndATypedTextGoesWithoutAKeyword) {
    Talk_SendKeyword(0, kNpc, -1);
    EXPECT_EQ(ServiceCall_Count("Probe22"), 0);
    std::string longText(200, 'x');
    std::snprintf(gPCTalkText[0], kTalkTextBytes, "%s", longText.c_str());
    Talk_SendKeyword(0, kNpc, -1);
    EXPECT_EQ(ServiceCall_Count("Probe22(20, 0, -1, -1)"), 1);
    EXPECT_EQ(TalkText(0), std::string(81, 'x')) << "the typed words, cut to the message's room";
    EXPECT_EQ(gPCTalkText[0][0], '\0');
}

TEST_F(TalkWindow, ChoosingAnswersTheQuestionAndEndingLeavesItUnanswered) {
    Ask(3, 2, 1);
    TalkWindow_SelectChoice(0, 7);  // beyond the replies: the last one, the way out
    EXPECT_EQ(ServiceCall_Count("Probe21(20, 0, 13, 2, 2)"), 1);
    EXPECT_EQ(gPCTalkChoice[0].active, 0);

    // Closing the window with a question open says nothing for the hero.
    ServiceCall_Clear();
    Ask(3, 2, 1);
    Monster[0].targetRow = kNpc;
    TalkWindow_End(0);
    EXPECT_EQ(gPCTalkChoice[0].active, 0) << "the question ends";
    EXPECT_EQ(ServiceCall_Count("Probe21(20, 0, 13, 1, 2)"), 0) << "no answer";
    EXPECT_EQ(ServiceCall_Count("Probe167(20, 0)"), 1) << "the talk ends";
    EXPECT_EQ(Monster[0].targetRow, -1);
    EXPECT_EQ(gPCActionMode[0], ACTMODE_STANCE);
    EXPECT_EQ(gPCTalkState[0].npc, -1);
}

TEST_F(TalkWindow, PanelRegistersItsLinesArrowsAndCloseButton) {
    SetKnownKeys(0, kNpcNum, {kFerry, kRiver});
    int next = TalkWindow_Draw(0, kNpc, 0);
    // Last, the plate over the whole panel, under which no later page's field takes a click.
    const int plate = static_cast<int>(kHudBoxPlate);
    const std::vector<int> wordsMode = {0x40000001,           0x40000002, kTalkArrowField, kTalkArrowField + 1,
                                        kTalkCloseField, plate};
    EXPECT_EQ(FieldIds(), wordsMode);
    EXPECT_EQ(next, 6);
    // The plate covers exactly the panel's pixels: its last row is the one above y 928.
    EXPECT_EQ(gMouseFieldX0[5], GUI_ScaleX(1264 - gGUIAreas[92].width));
    EXPECT_EQ(gMouseFieldY1[5], GUI_ScaleY(928) - 1);
    // The close button covers area 93 placed at the panel's origin.
    const GUIArea& panel = gGUIAreas[92];
    const GUIArea& close = gGUIAreas[93];
    const int x = 1264 - panel.width + close.xOffset, y = 928 - panel.height + close.yOffset;
    EXPECT_EQ(gMouseFieldX0[4], GUI_ScaleX(x));
    EXPECT_EQ(gMouseFieldY0[4], GUI_ScaleY(y));
    EXPECT_EQ(gMouseFieldX1[4], GUI_ScaleX(x) + GUI_ScaleW(close.width));

    // A question: one field per reply (text 2 onwards), then the buttons.
    gMouseFieldCount = 0;
    Ask(3);
    EXPECT_EQ(TalkWindow_Draw(0, kNpc, 0), 7);
    EXPECT_EQ(FieldIds(), (std::vector<int>{0x40000000, 0x40000001, 0x40000002, kTalkArrowField, kTalkArrowField + 1,
                                            kTalkCloseField, plate}));
    // Replies beyond the NPC's texts are not shown.
    gMouseFieldCount = 0;
    Ask(5, NPCText_Count(Rec().strBuff) - 2);
    TalkWindow_Draw(0, kNpc, 0);
    EXPECT_EQ(gMouseFieldCount, 2 + 4);
}

TEST_F(TalkWindow, WithoutFreeFieldsThePanelDrawsButRegistersNothing) {
    SetKnownKeys(0, kNpcNum, {kFerry, kRiver});
    EXPECT_EQ(TalkWindow_Draw(0, kNpc, -1), -1);
    EXPECT_EQ(gMouseFieldCount, 0);
    // One free field: the first line takes it, the arrows and the close button find none.
    gMouseFieldCount = kMouseFieldMax - 1;
    EXPECT_EQ(TalkWindow_Draw(0, kNpc, kMouseFieldMax - 1), -1);
    EXPECT_EQ(gMouseFieldCount, kMouseFieldMax);
    EXPECT_EQ(MouseButton_Id(kMouseFieldMax), 0x40000001);
}

TEST_F(TalkWindow, AQuestionOfAnNpcWithoutTextsIsFatal) {
    Ask(2);
    gPCTalkChoice[0].npc = kNpc + 1;
    EXPECT_FATAL_LINE(TalkWindow_Draw(0, kNpc + 1, 0), "ZEM: SetReplyWords() Invalid NPC->strBuff");
}

TEST_F(TalkWindow, TheWordDrawerTellsWhatLiesAboveAndBelowThePage) {
    std::vector<int32_t> list(20, kFerry);
    list[0] = -1;
    list[17] = -kToll;
    SetList(list, 0);
    struct Case {
        int selection, line, above, below;
    };
    // Rows show entries selection - line .. selection - line + 13.
    const Case cases[] = {{0, 0, 0, 3}, {5, 2, 1, 3}, {6, 0, 1, 0}, {4, 0, 1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.selection) + " " + std::to_string(c.line));
        gPCTalkState[0].selection = c.selection;
        NPC_DrawReplyWords(0, kNpc, 0, 0, kTalkListWidth, kTalkWordLineHeight, kTalkLines, c.line, 0, -1);
        EXPECT_EQ(gReplyWordsMoreAbove, c.above);
        EXPECT_EQ(gReplyWordsMoreBelow, c.below);
    }
}

TEST_F(TalkWindow, TheConversationTimerRunsDownWhereTheWorldIsKept) {
    gNPCTalkTimer = 100;
    gFrameMs = 40;
    NPC_UpdateAll();
    EXPECT_EQ(gNPCTalkTimer, 60);
    gFrameMs = 100;
    NPC_UpdateAll();
    EXPECT_EQ(gNPCTalkTimer, 0);
    gNPCTalkTimer = 100;
    gNetState.running = 1;  // a joining machine leaves it to the host
    gNetState.isHost = 0;
    NPC_UpdateAll();
    EXPECT_EQ(gNPCTalkTimer, 100);
    gNetState = NetState{};
}

TEST_F(TalkWindow, TheSegmentResetClearsQuestionsAndTalkStates) {
    Ask(3);
    gPCTalkState[0].selection = 4;
    gNPCTalkTimer = 900;
    NPC_ResetTalkState();
    EXPECT_EQ(gPCTalkChoice[0].active, 0);
    EXPECT_EQ(gPCTalkState[0].selection, 0);
    EXPECT_EQ(gPCTalkState[0].keyword, -1);
    EXPECT_EQ(gNPCTalkTimer, 0);
}

namespace {

// The presented picture, read once.
constexpr uint32_t kBlue = 0x0000FF, kGreen = 0x00FF00, kYellow = 0xFFFF00, kRed = 0xFF0000;

struct Picture {
    std::vector<uint32_t> pixels;
    int w = 0, h = 0;
    bool Read() { return plat::Gfx_CurrentDevice()->ReadPresentedFrame(&pixels, &w, &h); }
    uint32_t Pixel(int x, int y) const { return pixels[static_cast<size_t>(y * w + x)] & 0xFFFFFF; }
    // White pixels of a w x h block drawn at (x, y), counted with a pixel of slack around it.
    int Block(int x, int y, int w, int h) const { return White(x - 1, y - 1, x + w + 1, y + h + 1); }
    // White pixels in the rectangle [x0, x1) x [y0, y1).
    int White(int x0, int y0, int x1, int y1) const {
        x0 = std::max(x0, 0), y0 = std::max(y0, 0), x1 = std::min(x1, w), y1 = std::min(y1, h);
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                if ((pixels[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)] & 0xFFFFFF) ==
                    0xFFFFFF)
                    ++n;
        return n;
    }
};

}  // namespace

TEST_F(TalkWindow, PanelDrawsTheNameAndTheLinesOnTheScreen) {
    ASSERT_TRUE(cardtest::OpenCard(cardtest::Backend::Gl, 1280, 1024));
    cardtest::SettleFrames();
    std::string error;
    ASSERT_TRUE(kit::WriteFileBytes(".", "Fonts/QRTZ_Font31.FNT", kit::BlockGuiFontBytes(8, 8), &error));
    gGUIFonts[31] = GUIFont_Load("Fonts\\QRTZ_Font31.FNT", 8, 0, 0);
    gGUIFonts[35] = GUIFont_Load("Fonts\\QRTZ_Font31.FNT", 8, 0, 0);
    ASSERT_NE(gGUIFonts[35], nullptr);
    const int x = 1264 - gGUIAreas[92].width, y = 928 - gGUIAreas[92].height;
    // The panel art in plain colours: panel blue, side plate green, lit arrows yellow, lit close red.
    const int artW = 460, artH = 524;
    std::vector<uint32_t> art(static_cast<size_t>(artW * artH), 0);
    auto paint = [&art](int area, uint32_t rgb) {
        const GUIArea& a = gGUIAreas[area];
        for (int j = a.srcY; j < a.srcY + a.height; ++j)
            for (int i = a.srcX; i < a.srcX + a.width; ++i) art[static_cast<size_t>(j * artW + i)] = 0xFF000000u | rgb;
    };
    paint(92, kBlue);
    paint(94, kGreen);
    paint(96, kYellow);
    paint(97, kYellow);
    paint(93, kRed);
    ASSERT_TRUE(kit::WriteFileBytes(".", std::string("interface_VX5150/") + gGUIPageDefs[16].file,
                                    kit::Bmp32Bytes(artW, artH, art), &error));
    VX5150_LoadGUIPage(16);
    static MonRec maret{};  // the NPC's creature record carries its display name
    std::strcpy(maret.data.name, "MARET");
    Monster[kNpc].rec = &maret;
    auto draw = [] {
        Card_BeginFrame();
        Card_Clear(kClearAll, 0, 0, 0, 0, 0, 0, 0, 0.0f);
        gMouseFieldCount = 0;
        TalkWindow_Draw(0, kNpc, 0);
        Card_EndFrame();
    };

    // The reply words: "Ferry" on line 0, "River" on line 1, nothing on line 2.
    SetKnownKeys(0, kNpcNum, {kFerry, kRiver});
    gPCTalkState[0].selection = 1;
    gPCTalkState[0].line = 0;
    draw();
    Picture p;
    ASSERT_TRUE(p.Read());
    // "Maret": 5 blocks of 8 centred on x + 164 at y + 18 (the quads may land a pixel off).
    const int name = x + 164 - 20;
    EXPECT_EQ(p.Block(name, y + 18, 40, 8), 40 * 8);
    EXPECT_EQ(p.White(x, y, x + 450, y + 40), 40 * 8) << "nothing else in the title band";
    // The panel and its side plate under the text; no arrow or close button lit.
    auto at = [&p](int px, int py, const GUIArea& a) { return p.Pixel(px + a.xOffset + 2, py + a.yOffset + 2); };
    EXPECT_EQ(p.Pixel(x + 4, y + 4), kBlue);
    EXPECT_EQ(p.Pixel(x + 445, y + 295), kBlue);
    EXPECT_EQ(p.Pixel(x - 2, y + 4), 0u);
    EXPECT_EQ(at(x + 334, y + 58, gGUIAreas[94]), kGreen);
    const uint32_t under96 = at(x, y, gGUIAreas[96]), under97 = at(x, y, gGUIAreas[97]);
    const uint32_t under93 = at(x, y, gGUIAreas[93]);
    for (uint32_t c : {under96, under97}) EXPECT_TRUE(c == kBlue || c == kGreen) << c;  // panel or plate
    EXPECT_EQ(under93, kBlue);
    const int words = x + 26, top = y + 58;
    EXPECT_EQ(p.Block(words, top, 40, 8), 40 * 8);       // "Ferry"
    EXPECT_EQ(p.Block(words, top + 18, 40, 8), 40 * 8);  // "River"
    EXPECT_EQ(p.White(x, top - 4, x + 450, top + 14 * 18), 2 * 40 * 8) << "two lines and nothing more";

    // The pointer on the down arrow, then on the close button: each is drawn lit.
    gHud.highlight = 0x100001;
    draw();
    ASSERT_TRUE(p.Read());
    EXPECT_EQ(at(x, y, gGUIAreas[97]), kYellow);
    EXPECT_EQ(at(x, y, gGUIAreas[96]), under96);
    EXPECT_EQ(at(x, y, gGUIAreas[93]), under93);
    gHud.highlight = 0x80000;
    draw();
    ASSERT_TRUE(p.Read());
    EXPECT_EQ(at(x, y, gGUIAreas[93]), kRed);
    EXPECT_EQ(at(x, y, gGUIAreas[97]), under97);
    gHud.highlight = 0;

    // A question whose reply is longer than the list: cut to the 288 pixels that fit.
    DoneNPC(kNpc);
    kit::NpcScript script = kit::DemoNpcScripts().at(kNpcNum);
    script.texts[2] = std::string(600, 'w');
    WriteNpcFiles(kit::DemoLexicon(), {{kNpcNum, script}}, kit::DemoNpcRecords());
    NPC_InitLevel();
    MakeNpc(kNpc, kNpcNum);
    Ask(3);
    draw();
    ASSERT_TRUE(p.Read());
    EXPECT_EQ(p.Block(words, top, 288, 8), 288 * 8);
    EXPECT_EQ(p.White(x, top - 4, x + 450, top + 12), 288 * 8) << "the rest of the reply is cut";
    // "Three Silver? That Is Steep." and "Not Today.": blanks draw nothing.
    EXPECT_EQ(p.Block(words, top + 26, 28 * 8, 8), 24 * 8 * 8);
    EXPECT_EQ(p.Block(words, top + 52, 10 * 8, 8), 9 * 8 * 8);
    EXPECT_EQ(p.White(x, top + 52 + 12, x + 450, top + 14 * 26), 0) << "three replies only";
}

TEST_F(TalkWindow, EachReplysTextLiesInsideItsOwnMouseField) {
    // The kit's reply font (size 16, spacing -3) and a question of three replies, drawn one
    // at a time: every pixel of the shown reply lies inside the field registered for it.
    ASSERT_TRUE(cardtest::OpenCard(cardtest::Backend::Gl, 1280, 1024));
    cardtest::SettleFrames();
    std::string error;
    const std::vector<uint8_t> font = kit::GuiFontBytes(kit::GuiFontSpec{16, -3}, &error);
    ASSERT_FALSE(font.empty()) << error;
    ASSERT_TRUE(kit::WriteFileBytes(".", "Fonts/QRTZ_Font35.FNT", font, &error)) << error;
    gGUIFonts[31] = GUIFont_Load("Fonts\\QRTZ_Font35.FNT", 6, -3, 0);
    gGUIFonts[35] = GUIFont_Load("Fonts\\QRTZ_Font35.FNT", 6, -3, 0);
    ASSERT_NE(gGUIFonts[35], nullptr);
    const int x = 1264 - gGUIAreas[92].width, y = 928 - gGUIAreas[92].height;
    const int left = x + 26, right = left + kTalkListWidth, top = y + 58;
    const char* const kReplies[] = {"tell me more", "not now", "ask the old mate"};  // no descenders
    for (int shown = 0; shown < 3; ++shown) {
        SCOPED_TRACE(shown);
        DoneNPC(kNpc);
        kit::NpcScript script = kit::DemoNpcScripts().at(kNpcNum);
        for (int r = 0; r < 3; ++r) script.texts[static_cast<size_t>(2 + r)] = r == shown ? kReplies[r] : "";
        WriteNpcFiles(kit::DemoLexicon(), {{kNpcNum, script}}, kit::DemoNpcRecords());
        NPC_InitLevel();
        MakeNpc(kNpc, kNpcNum);
        Ask(3);
        Card_BeginFrame();
        Card_Clear(kClearAll, 0, 0, 0, 0, 0, 0, 0, 0.0f);
        gMouseFieldCount = 0;
        TalkWindow_Draw(0, kNpc, 0);
        Card_EndFrame();
        Picture p;
        ASSERT_TRUE(p.Read());
        int field = -1;
        for (int f = 1; f <= gMouseFieldCount; ++f)
            if (MouseButton_Id(f) == 0x40000000 + shown) field = f - 1;
        ASSERT_GE(field, 0);
        int ink = 0, outside = 0;
        for (int py = top - 40; py < top + 3 * 26 + 20; ++py)
            for (int px = left; px < right; ++px) {
                if (p.Pixel(px, py) == 0) continue;
                ++ink;
                outside += !(gMouseFieldX0[field] <= px && px <= gMouseFieldX1[field] && gMouseFieldY0[field] <= py &&
                             py <= gMouseFieldY1[field]);
            }
        EXPECT_GT(ink, 100) << "the reply is drawn";
        EXPECT_EQ(outside, 0) << "of " << ink << " pixels; field y " << gMouseFieldY0[field] << ".."
                              << gMouseFieldY1[field];
    }
}
