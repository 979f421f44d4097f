// The message windows on the offscreen GL device at 1280 x 1024 (virtual = screen pixels),
// with GUI fonts 34 and 35 of solid 8 x 8 blocks: a queued line appears in the speech box,
// log lines stand where they belong, and the chat panel shows its lines.
#include <gtest/gtest.h>

#include <string>

#include "net/net_state.h"
#include "render/card_draw.h"
#include "render/card_frame.h"
#include "render/gui_page.h"
#include "render/gui_text.h"
#include "creatures/monster_data.h"
#include "script/npc_dialog_rec.h"
#include "script/npc_msgq.h"
#include "shell/control_pc.h"
#include "shell/dialog_queue.h"
#include "shell/entry.h"
#include "shell/frame_clock.h"
#include "shell/level_services.h"
#include "shell/message_log.h"
#include "shell/speech_box.h"
#include "tests/render/card_fixture.h"
#include "tools/kit/datakit.h"
#include "tools/kit/gui_pages.h"
#include "tools/kit/text_files.h"

namespace {

using cardtest::PresentedPixel;

constexpr uint32_t kWhite = 0xFFFFFF;
constexpr int kSpeaker = 20;  // an NPC row
constexpr int kGrey = 0x40;  // the cleared background, each channel
constexpr uint32_t kBackground = 0x404040;
constexpr uint32_t kBox = 0x0D0D0D;      // black at alpha 0xCC over the background: the framed box
constexpr uint32_t kChatBox = 0x202020;  // black at alpha 0x80: the light box of style -1

class MessageWindowsDraw : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(cardtest::OpenGuiCard({kChatFont, kDialogFont}));
        gLanguage = 'E';
        gControlPC = 0;
        gPCActionMode[0] = ACTMODE_STANCE;
        gNetState.running = 0;
        gFrameMs = 100;
        NPCMsgQ_Clear();
        Dialog_Reset();
        ChatLog_Clear();
    }
    void TearDown() override {
        NPCMsgQ_Clear();
        Monster[kSpeaker] = MonsterData{};
        for (int font : {kChatFont, kDialogFont}) {
            GUIFont_Free(gGUIFonts[font]);
            gGUIFonts[font] = nullptr;
        }
    }
    // One presented frame of the message windows over a grey background.
    static void Frame() {
        Card_BeginFrame();
        Card_Clear(kClearAll, 0, 0, 0, 0, kGrey, kGrey, kGrey, 0.0f);
        gSpeechBoxFrameCount = 0;
        DialogWindows_Update(-1);
        Card_EndFrame();
    }
};

}  // namespace

TEST_F(MessageWindowsDraw, AQueuedSpeechLineAppearsInItsBoxThenCloses) {
    static NPCDialogRec npc{};
    Monster[kSpeaker] = MonsterData{};
    Monster[kSpeaker].inUse = 1;
    Monster[kSpeaker].npcNumber = 5;
    Monster[kSpeaker].npc = &npc;
    // A line without voice to the controlled PC: it counts its own 2550 ms down.
    NPCMsgQ_Add("HELLO THERE", kSpeaker, 0, 0, 0, -1, 0, 0, DIALOG_SPEECH_BOX);
    NPCMsgQ_Pump();
    DialogQueue_Update();
    Frame();
    // 11 characters of 8: the box is 118 x 54 at x 640 - 44 = 596, y 120; the text from
    // (609, 145), one block per letter.
    EXPECT_EQ(PresentedPixel(612, 149), kWhite) << "H";
    EXPECT_EQ(PresentedPixel(612 + 4 * 8, 149), kWhite) << "O";
    EXPECT_EQ(PresentedPixel(612 + 5 * 8, 149), kBox) << "the blank";
    // The box's fill leaves its corners and its bottom 10 rows to the frame pieces.
    EXPECT_EQ(PresentedPixel(610, 125), kBox) << "inside the box, above the text";
    EXPECT_EQ(PresentedPixel(700, 160), kBox);
    EXPECT_EQ(PresentedPixel(600, 150), kBox) << "the left side's fill";
    EXPECT_EQ(PresentedPixel(594, 125), kBackground) << "left of the box";
    EXPECT_EQ(PresentedPixel(700, 176), kBackground) << "below it";

    // 2550 ms of the line and 2000 ms of hold later, nothing is left on the screen.
    for (int i = 0; i < 46; ++i) {
        DialogQueue_Update();
        Frame();
    }
    EXPECT_EQ(PresentedPixel(612, 149), kBackground);
    EXPECT_EQ(PresentedPixel(610, 125), kBackground);
}

TEST_F(MessageWindowsDraw, LogLinesStandUpwardFromTheBottomWithShortBlanks) {
    for (const char* m : {"AAA", "BBB", "CCC"}) DialogQueue_PushBack(m, 0, DIALOG_SYSTEM);
    for (int i = 0; i < 3; ++i) DialogQueue_Update();
    gPCActionMode[0] = ACTMODE_TALKING;  // the log shows during a talk
    Frame();
    // Newest first: the blank at 918 costs 7, "CCC" at 911, blank, "BBB" at 882, blank, "AAA" at 853.
    for (int y : {911, 882, 853}) {
        EXPECT_EQ(PresentedPixel(16 + 2, y + 4), kWhite) << y;
        EXPECT_EQ(PresentedPixel(16 + 23, y + 4), kWhite) << y;
        EXPECT_EQ(PresentedPixel(16 + 26, y + 4), kBackground) << y;
        EXPECT_EQ(PresentedPixel(18, y - 3), kBackground) << y;
    }
    EXPECT_EQ(PresentedPixel(18, 922), kBackground);
    EXPECT_EQ(PresentedPixel(18, 840), kBackground);
}

TEST_F(MessageWindowsDraw, TheChatPanelShowsItsLinesInANetworkGame) {
    std::string error;
    ASSERT_TRUE(kit::WriteGuiPage(".", 5, &error)) << error;  // the button's strip below the lines
    VX5150_LoadGUIPage(5);
    gNetState.running = 1;
    ChatLog_Add("OLD");
    ChatLog_Add(std::string(100, 'N').c_str());  // cut to 400 pixels: 50 blocks
    Frame();
    EXPECT_EQ(PresentedPixel(18, 908), kWhite) << "the newest line at y 904";
    EXPECT_EQ(PresentedPixel(16 + 49 * 8 + 4, 908), kWhite);
    EXPECT_EQ(PresentedPixel(16 + 50 * 8 + 4, 905), kChatBox) << "cut after 400 pixels";
    EXPECT_EQ(PresentedPixel(18, 893), kWhite) << "the older line 15 higher";
    EXPECT_EQ(PresentedPixel(300, 800), kChatBox) << "the panel box";
    EXPECT_EQ(PresentedPixel(4, 800), kBackground);
    gNetState.running = 0;
    VX5150_ReleaseGUI(5);
}
