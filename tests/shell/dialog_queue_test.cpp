// The dialog queue: lines in order, their times and speech, the NPC answers, the window hold
// and the message windows that show the lines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "characters/item_def.h"
#include "characters/party_roster.h"
#include "characters/spell_table.h"
#include "render/cursor.h"
#include "render/gui_page.h"
#include "script/npc_dialog_rec.h"
#include "shell/audio.h"
#include "shell/level_frame.h"
#include "shell/level_tick.h"
#include "shell/player_input.h"
#include "shell/sfx_cache.h"
#include "shell/stay.h"
#include "tests/render/card_fixture.h"
#include "tests/shell/dialog_fixture.h"
#include "tests/support/input_feed.h"
#include "tools/kit/gui_pages.h"
#include "tools/kit/sky_files.h"
#include "tools/kit/sound_files.h"

namespace {

using dialogtest::LogLine;
using dialogtest::WindowsFrame;

// Also the index of this speaker's entry in gSpeechState. It differs from party row 0, the
// listener.
constexpr int kNpcRow = 20;

class DialogQueueTest : public dialogtest::DialogTest {
protected:
    // Monster[row].npc points at this member, so the row's record is valid for as long as the
    // fixture lives.
    NPCDialogRec npc_{};
    void MakeNpc(int row) { dialogtest::MakeSpeaker(row, &npc_); }
    // One tick's worth of the queue and the speech it starts.
    void Tick() {
        // The queue goes first, so speech requested by a line that starts now is handled in the
        // same tick. The other way round it would wait for the next one.
        DialogQueue_Update();
        SpeechQueue_Update();
    }
    // Ticks until the queue is empty; the number of ticks taken (at most `limit`).
    int TicksUntilEmpty(int limit) {
        // The count is checked after the tick, so the tick that removes the last line is included.
        // A result of -1 means the limit was reached with lines left.
        for (int n = 1; n <= limit; ++n) {
            Tick();
            if (gDialogQueue.count == 0) return n;
        }
        return -1;
    }
};

using DialogWindows = DialogQueueTest;

}  // namespace

TEST_F(DialogQueueTest, PushesKeep127LinesAndIgnoreEmptyText) {
    for (int i = 0; i < 128; ++i) DialogQueue_PushBack(("line " + std::to_string(i)).c_str(), i, DIALOG_SYSTEM);
    EXPECT_EQ(gDialogQueue.count, kDialogQueueLines);
    EXPECT_STREQ(gDialogQueue.entries[126].text, "line 126");
    // A full queue refuses an insertion behind the head too, instead of pushing out the last line.
    DialogQueue_PushNext("late", 0, DIALOG_SYSTEM);
    EXPECT_EQ(gDialogQueue.count, kDialogQueueLines);
    DialogQueue_Clear();
    EXPECT_EQ(gDialogQueue.count, 0);
    DialogQueue_PushBack("", 0, DIALOG_SYSTEM);
    DialogQueue_PushBack(nullptr, 0, DIALOG_SYSTEM);
    DialogQueue_PushNext("", 0, DIALOG_SYSTEM);
    EXPECT_EQ(gDialogQueue.count, 0);
}

TEST_F(DialogQueueTest, TheQueueKeepsItsOwnCopies) {
    char text[] = "mutable";
    DialogQueue_PushBack(text, 0, DIALOG_SYSTEM);
    text[0] = 'X';
    EXPECT_STREQ(gDialogQueue.entries[0].text, "mutable");
}

TEST_F(DialogQueueTest, LinesShowInOrderOnePerUpdateThenTheWindowsHold) {
    for (const char* m : {"one", "two", "three"}) DialogQueue_PushBack(m, 0, DIALOG_SYSTEM);
    // Starting a line leaves it at the head, so the count stays 3. It is removed by the update
    // that ends it.
    DialogQueue_Update();
    EXPECT_EQ(LogLine(1), "one");
    EXPECT_EQ(gDialogQueue.count, 3);
    EXPECT_EQ(gDialogHoldTimer, -1) << "a started line holds the windows";
    // This one call ends "one" and starts "two". A shown line moves the log on by two rows, which
    // is why "one" goes from age 1 to age 3.
    DialogQueue_Update();
    EXPECT_EQ(LogLine(1), "two");
    EXPECT_EQ(LogLine(3), "one");
    EXPECT_EQ(gDialogQueue.count, 2);
    DialogQueue_Update();
    // The third update starts "three" and the fourth ends it. With nothing left to start, the hold
    // changes from -1 to its full time.
    DialogQueue_Update();
    EXPECT_EQ(gDialogQueue.count, 0);
    EXPECT_EQ(LogLine(1), "three");
    EXPECT_EQ(gDialogHoldTimer, kDialogHoldMs) << "the last line holds the windows 2000 ms";
}

TEST_F(DialogQueueTest, PushNextMakesTheHeadOfAnEmptyQueueAndEndsARunningLine) {
    DialogQueue_PushNext("first", 0, DIALOG_SYSTEM);
    EXPECT_STREQ(gDialogQueue.entries[0].text, "first");
    DialogQueue_Clear();

    // 40 characters give 2000 + 40 * 50 = 4000 ms, long enough that the line is still running when
    // the urgent one arrives.
    DialogQueue_PushBack(std::string(40, 'n').c_str(), 999, DIALOG_NARRATION);
    DialogQueue_PushBack("queued", 0, DIALOG_SYSTEM);
    Tick();
    EXPECT_EQ(gDialogQueue.state, 4000);
    // The running line keeps slot 0 and the new one goes to slot 1, ahead of "queued". State -1
    // marks the head as finished, so the next update removes it and starts "urgent".
    DialogQueue_PushNext("urgent", 0, DIALOG_SYSTEM);
    EXPECT_EQ(gDialogQueue.state, -1);
    ASSERT_EQ(gDialogQueue.count, 3);
    EXPECT_STREQ(gDialogQueue.entries[1].text, "urgent");
    EXPECT_STREQ(gDialogQueue.entries[2].text, "queued");
    Tick();
    EXPECT_EQ(LogLine(1), "urgent") << "the new line follows at the next update";
    Tick();
    EXPECT_EQ(LogLine(1), "queued");
}

TEST_F(DialogQueueTest, NarrationWithoutSpeechStays2000msAnd50msACharacter) {
    EXPECT_EQ(DialogQueue_LineDuration(std::string(40, 'x').c_str()), 4000);
    gFrameMs = 100;
    DialogQueue_PushBack(std::string(40, 'x').c_str(), 999, DIALOG_NARRATION);  // no such speech file
    // Started on the first tick, finished 4000 ms (40 ticks of 100 ms) later.
    EXPECT_EQ(TicksUntilEmpty(100), 41);
    EXPECT_EQ(gSpeechState[kNarratorSlot], SPEECH_NOT_FOUND);
}

TEST_F(DialogQueueTest, NarrationEndsWhenItsSpeechMovesToTheNextPart) {
    std::string error;
    // Without these files speech 1234 would not be found, and the line would run on its own time
    // like narration 999 above.
    ASSERT_TRUE(kit::WriteDemoSounds(".", &error)) << error;
    ASSERT_EQ(Audio_Open(0), 0);
    SFXCache_Init();
    InitSFXQ();
    DialogQueue_PushBack("The bell tolls.", 1234, DIALOG_NARRATION);  // two parts on file
    Tick();
    ASSERT_EQ(gSpeechQueue.count, 1);
    EXPECT_EQ(gSpeechState[kNarratorSlot], SPEECH_SPEAKING);
    gFrameMs = 1000;
    // 15 characters make 2000 + 750 = 2750 ms. Five ticks of 1000 ms go well past that, so a line
    // that counted its time down would be gone by now.
    for (int i = 0; i < 5; ++i) Tick();  // longer than the line's 2750 ms
    EXPECT_EQ(gDialogQueue.count, 1) << "the line stays while its speech plays";
    // Stopping the sound by hand stands for the first part playing to its end.
    Sound_Stop(gSpeechQueue.lines[0].entry, gSpeechQueue.lines[0].instance);
    // The queue update runs before the speech update, so the line does not see the part change in
    // this tick and ends in the following one.
    Tick();  // the speech moves to part 1
    EXPECT_EQ(gNarrationPart, 1);
    Tick();
    EXPECT_EQ(gDialogQueue.count, 0);
}

TEST_F(DialogQueueTest, NpcLinesFollowTheirSpeakersSpeech) {
    MakeNpc(kNpcRow);
    struct Case {
        int kind;
        int8_t speech;
        bool ends;  // at the next update
        bool pose;  // the speech box line takes the talk pose
    };
    // Plain NPC lines stay just while the speech is between parts. A speech box line stays while
    // the voice speaks, ends when it falls silent, and uses its own time when no speech file is
    // found.
    const Case cases[] = {
        {DIALOG_NPC, SPEECH_SILENT, true, false},
        {DIALOG_NPC, SPEECH_SPEAKING, true, false},
        {DIALOG_NPC, SPEECH_BETWEEN_PARTS, false, false},
        {DIALOG_NPC, SPEECH_NOT_FOUND, true, false},
        {DIALOG_NPC_QUESTION, SPEECH_SILENT, true, false},
        {DIALOG_SPEECH_BOX, SPEECH_SILENT, true, true},
        {DIALOG_SPEECH_BOX, SPEECH_SPEAKING, false, true},
        {DIALOG_SPEECH_BOX, SPEECH_NOT_FOUND, false, true},  // counts its own time down
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.kind) + " speech " + std::to_string(c.speech));
        // Both queues and the pose flag are cleared, because rows that do not end leave their line
        // queued and speech box rows leave the pose set.
        DialogQueue_Clear();
        NPCMsgQ_Clear();
        Monster[kNpcRow].flags = 0;
        dialogtest::QueueNpcLine("Greetings.", c.kind, kNpcRow, 7);  // voice line 7: the NPC is the talker
        DialogQueue_Update();
        EXPECT_EQ(gNPCMsgQ.shown, 1);
        EXPECT_EQ(gDialogQueue.state, 2500) << "2000 ms and 50 ms a character";
        EXPECT_EQ((Monster[kNpcRow].flags & MONF_TALK_POSE) != 0, c.pose);
        // The state is written directly, and SpeechQueue_Update is not called in this test, so
        // nothing replaces it before the next queue update.
        gSpeechState[kNpcRow] = c.speech;
        DialogQueue_Update();
        EXPECT_EQ(gDialogQueue.count, c.ends ? 0 : 1);
        EXPECT_EQ(gNPCMsgQ.count, c.ends ? 0 : 1) << "an ended line leaves the NPC message queue";
        EXPECT_EQ(gNPCMsgQ.shown, c.ends ? 0 : 1);
    }
    EXPECT_EQ(gDialogQueue.state, 2400) << "the last case counted 100 ms down";
}

TEST_F(DialogQueueTest, ALineTheNpcSystemEndsOnlyLeavesTheTalkPose) {
    MakeNpc(kNpcRow);
    // Set by hand so that the check at the end can see the queue clear it.
    Monster[kNpcRow].flags |= MONF_TALK_POSE;
    dialogtest::QueueNpcLine("Choose.", DIALOG_NPC, kNpcRow, 7, 2);  // a question holds the line
    DialogQueue_Update();
    EXPECT_EQ(gDialogQueue.state, kDialogWaitForNpc);
    EXPECT_EQ(gPCTalkChoice[0].active, 1) << "the reply lock";
    gSpeechState[kNpcRow] = SPEECH_SILENT;
    // Silence ends a plain NPC line at the next update, as the table above shows. A line with
    // replies outlasts five updates, but the speaker still drops the talk pose.
    for (int i = 0; i < 5; ++i) DialogQueue_Update();
    EXPECT_EQ(gDialogQueue.count, 1);
    EXPECT_EQ(Monster[kNpcRow].flags & MONF_TALK_POSE, 0u);
}

TEST_F(DialogQueueTest, ALineEndingDuringATalkDefersTheHoldUntilThePlayerIsFree) {
    gPCActionMode[0] = ACTMODE_TALKING;
    DialogQueue_PushBack("Hello.", 0, DIALOG_SYSTEM);
    DialogQueue_Update();
    // The first update starts the line and this one ends it. As the player is talking, the 2000 ms
    // hold is noted as deferred and the timer stays at -1.
    DialogQueue_Update();
    EXPECT_EQ(gDialogQueue.count, 0);
    EXPECT_EQ(gDialogDeferredHold, 1);
    EXPECT_EQ(gDialogHoldTimer, -1);
    DialogQueue_Update();
    EXPECT_EQ(gDialogHoldTimer, -1) << "held while the talk goes on";
    gPCActionMode[0] = ACTMODE_STANCE;
    DialogQueue_Update();
    EXPECT_EQ(gDialogHoldTimer, kDialogHoldMs);
    EXPECT_EQ(gDialogDeferredHold, 0);

    gPCTalkChoice[0].active = 1;  // a question waits: busy with nothing deferred
    DialogQueue_Update();
    // -1 records that the player was busy with no hold owed. Once the player is free the timer
    // becomes 0 and not 2000, unlike the deferred case above.
    EXPECT_EQ(gDialogDeferredHold, -1);
    gPCTalkChoice[0].active = 0;
    DialogQueue_Update();
    EXPECT_EQ(gDialogHoldTimer, 0) << "the windows close at once";
}

TEST_F(DialogQueueTest, ResetEmptiesTheLogAndClearKeepsIt) {
    DialogQueue_PushBack("kept in the log", 0, DIALOG_SYSTEM);
    DialogQueue_PushBack("waiting", 0, DIALOG_SYSTEM);
    // Starts the first line, so its text is in the log, while "waiting" is still queued and never
    // shown.
    DialogQueue_Update();
    // The deferred hold and the box text are set so that the clear has something to undo in each
    // of them.
    gDialogDeferredHold = 1;
    Dialog_FormatMessage("box", DIALOG_SPEECH_BOX, 0);
    DialogQueue_Clear();
    EXPECT_EQ(gDialogQueue.count, 0);
    EXPECT_EQ(gDialogQueue.state, 0);
    EXPECT_EQ(gDialogHoldTimer, 0);
    EXPECT_EQ(gDialogDeferredHold, 0);
    EXPECT_FALSE(SpeechBox_HasText());
    EXPECT_EQ(LogLine(1), "kept in the log");
    Dialog_Reset();
    EXPECT_EQ(LogLine(1), "");
}

TEST_F(DialogQueueTest, PoppingAnEmptyQueueIsFatal) {
    // The exit happens in a child process, so the parent can go on and read the message from the
    // log file.
    EXPECT_EXIT(DialogQueue_PopFront(), ::testing::ExitedWithCode(1), "");
    EXPECT_EQ(vxtest::ReadLines("debug.log").back(), "KORVEX ERROR: ZORN4: POP DIALOGQUEUE ON EMPTY QUEUE!");
}

TEST_F(DialogQueueTest, TheTickShowsQueuedLinesBeforeTheSpeechRuns) {
    DialogQueue_PushBack("ticked", 0, DIALOG_SYSTEM);
    DialogQueue_PushBack(std::string(10, 'n').c_str(), 999, DIALOG_NARRATION);
    Level_Tick(0);
    EXPECT_EQ(LogLine(1), "ticked");
    // This tick ends the system line and starts the narration. Its speech is already marked as not
    // found when the tick returns, which it could not be if the speech queue had run first.
    Level_Tick(0);
    EXPECT_EQ(LogLine(1), std::string(10, 'n'));
    EXPECT_EQ(gSpeechState[kNarratorSlot], SPEECH_NOT_FOUND) << "the speech queue ran after the line started";
}

TEST_F(DialogWindows, ASpeechBoxLineShowsForItsTimeThenTheHoldThenCloses) {
    MakeNpc(kNpcRow);
    dialogtest::QueueNpcLine("Halt, traveller!", DIALOG_SPEECH_BOX, kNpcRow);  // no voice: 2800 ms
    int firstHidden = -1;
    // The limit of 80 frames stops the loop if the box never closes; firstHidden then stays -1 and
    // the check fails.
    for (int frame = 1; frame <= 80 && firstHidden < 0; ++frame) {
        DialogQueue_Update();
        if (!WindowsFrame()) firstHidden = frame;
    }
    // 2800 ms of the line and 2000 ms of hold, in frames of 100 ms.
    EXPECT_EQ(firstHidden, 48);
    EXPECT_FALSE(SpeechBox_HasText());
    EXPECT_EQ(gDialogHoldTimer, 0);
}

TEST_F(DialogWindows, TheLogShowsWhileTalkingAndEndsASpeechBoxLine) {
    MakeNpc(kNpcRow);
    dialogtest::QueueNpcLine("In the box.", DIALOG_SPEECH_BOX, kNpcRow);
    DialogQueue_Update();
    ASSERT_TRUE(SpeechBox_HasText());
    gPCActionMode[0] = ACTMODE_TALKING;
    // WindowsFrame looks for a frame box, which the log does not draw, so false here means that
    // the box gave way.
    EXPECT_FALSE(WindowsFrame()) << "the log, not the box";
    EXPECT_FALSE(SpeechBox_HasText());
    // The window pass marks the line as finished but leaves it queued; the next queue update
    // removes it.
    EXPECT_EQ(gDialogQueue.state, -1);
    DialogQueue_Update();
    EXPECT_EQ(gDialogQueue.count, 0);
}

TEST_F(DialogWindows, NothingShowsWithoutALineOrHold) {
    EXPECT_FALSE(WindowsFrame());
    // Text goes straight into the box with no line in the queue, so the hold timer alone decides
    // when it closes.
    Dialog_FormatMessage("stale", DIALOG_SPEECH_BOX, 0);
    gDialogHoldTimer = 0;
    EXPECT_TRUE(WindowsFrame()) << "a box with text shows while nothing lets it close";
    // One 100 ms frame uses up the whole hold, and the box closes in that same frame without being
    // drawn once more.
    gDialogHoldTimer = 100;
    EXPECT_FALSE(WindowsFrame()) << "the hold runs out this frame";
    EXPECT_FALSE(SpeechBox_HasText());
}

TEST_F(DialogWindows, TheChatPanelAndItsButtonComeWithTheWindowsInANetworkGame) {
    gNetState.running = 1;
    ChatLog_Add("Kara: ready");
    Mouse_ClearFields();
    ServiceCall_Clear();
    // The argument is the first free button id, and the result counts the buttons the windows
    // registered.
    EXPECT_EQ(DialogWindows_Update(0), 2) << "the chat button and the panel's plate";
    EXPECT_EQ(ServiceCall_Count("UI_DrawFrameBox(8, 784, 420, 160, -1)"), 1);
    gPCActionMode[0] = ACTMODE_TALKING;
    EXPECT_EQ(DialogWindows_Update(0), 0) << "no chat panel during a talk";
    gNetState.running = 0;
}

TEST_F(DialogWindows, AClickOnTheChatButtonAsksTheLevelFrameForTheChatLine) {
    ASSERT_TRUE(vxtest::StartInputDevices());
    // The interface pages the frame draws from are loaded, as in the game: drawing from a page
    // that is not loaded posts a status message, which clears the mouse buttons.
    ASSERT_TRUE(cardtest::OpenCard(cardtest::Backend::Recording, 1280, 1024));
    std::string error;
    // Pages that are not resident are skipped, as the frame does not need them loaded beforehand.
    for (int page = 0; page < kGUIPages; ++page)
        if (GUIPage_IsResident(page)) {
            ASSERT_TRUE(kit::WriteGuiPage(".", page, &error)) << error;
            VX5150_LoadGUIPage(page);
        }
    ASSERT_TRUE(kit::WriteSkyTextures(".", &error)) << error;  // spoke 0's frame loads its clouds
    InitSpells();
    gNumItems = MakeITEMS();
    HUD_ResetStayWords();
    // The smallest party a level frame can run with here: one member in row 0, in use and with no
    // target.
    gPartyCount = 1;
    gPartyList[0] = 0;
    Monster[0] = MonsterData{};
    Monster[0].inUse = 1;
    Monster[0].targetRow = -1;
    gCombatMode = 1;
    gHudCombatModeChoice = 1;
    gNetState.running = 1;
    gNetState.isHost = 1;
    // The click needs a registered button to hit, so one frame has to run before the press is fed.
    Level_Frame();  // the panel registers its button
    EXPECT_EQ(gStayPendingScreen, 0);
    // The point (100, 920) lies inside the panel drawn at x 8 to 428 and y 784 to 944.
    Cursor_SetPosition(100, 920, false);  // over the chat button, as a pointer move would
    vxtest::FeedButton(0, true);
    // Two frames are needed: input read in one frame is matched against the registered fields in
    // the next, so a check after the first would come too early.
    Level_Frame();  // the press reaches the mouse state
    Level_Frame();  // and the frame's fields
    EXPECT_EQ(gStayPendingScreen, 11);
    // These globals outlive the test; left set, they would put later tests into a network game.
    gNetState.running = gNetState.isHost = 0;
}
