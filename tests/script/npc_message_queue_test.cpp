// The NPC message queue on the machine of the PC spoken to: which line may go on screen, the
// dialog queue's callbacks for it (speech, times, the reply lock, the resume request), the
// talk pose, and removing an NPC's lines.
#include <gtest/gtest.h>

#include <string>

#include "characters/pc_record.h"
#include "creatures/monster_data.h"
#include "script/npc_actions.h"
#include "script/npc_messages.h"
#include "script/npc_msgq.h"
#include "script/npc_talk.h"
#include "objects/gobj.h"
#include "shell/control_pc.h"
#include "shell/dialog_queue.h"
#include "shell/frame_clock.h"
#include "shell/level_services.h"
#include "shell/speech_queue.h"
#include "tests/net/net_roles.h"

namespace {

// The NPC rows lie above the party rows. Row 30, used below, gets no dialog record.
constexpr int kNpc = 20;
constexpr int kOther = 21;

// Holds the dialog records of both NPCs itself, while the creature rows merely point at them. The
// queue, the dialog queue and the reply locks are globals shared by all the tests, so they are
// reset around each one.
class NpcMessageQueue : public ::testing::Test {
protected:
    NPCDialogRec rec_{};
    NPCDialogRec other_{};
    void SetUp() override {
        nettest::SinglePlayer();
        for (int pc = 0; pc < 2; ++pc) {
            Monster[pc] = MonsterData{};
            Monster[pc].inUse = 1;
            // Both PCs belong to the same player at first. A test that needs a PC of another
            // player changes the owner itself.
            gPCData[pc].owner = 1;
            gPCTalkChoice[pc] = TalkChoiceState{};
        }
        MakeNpc(kNpc, &rec_);
        MakeNpc(kOther, &other_);
        // PC 0 is the one on screen; which lines may be shown is decided from its point of view.
        gControlPC = 0;
        gFrameMs = 100;
        InitSFXQ();
        NPCMsgQ_Clear();
        Dialog_Reset();
    }
    // The records die with the fixture, so the rows must let go of them here or the next test
    // would find dangling pointers. The queues are emptied while the rows still have their
    // records.
    void TearDown() override {
        NPCMsgQ_Clear();
        Dialog_Reset();
        Monster[kNpc] = MonsterData{};
        Monster[kOther] = MonsterData{};
    }
    static void MakeNpc(int row, NPCDialogRec* rec) {
        *rec = NPCDialogRec{};
        // After the zeroing, 0 would name party row 0 as the foe; -1 means nobody.
        rec->hostileTo = -1;
        Monster[row] = MonsterData{};
        Monster[row].inUse = 1;
        Monster[row].npcNumber = 3;
        Monster[row].npc = rec;
    }
    // Puts the rarely used arguments last and passes them on in the order NPCMsgQ_Add wants, with
    // resume before replies. The reply key is fixed at 4, which the talk link tests rely on.
    static void Add(const char* text, int speaker, int listener, int replies = 0, int speech = -1, int resume = 0,
                    int key = 0) {
        NPCMsgQ_Add(text, speaker, listener, resume, replies, speech, key, 4, NPCMSG_LINE);
    }
};

TEST_F(NpcMessageQueue, OnlyLinesForTheLocalPCGoOnScreen) {
    struct Case {
        const char* what;
        int speaker, listener, replies;
        int8_t partner;  // of the controlled PC
        int shown;       // 1 handed on, 0 waits, -1 dropped
    };
    // A line goes on screen when it is spoken to the controlled PC. As a partner, that PC also
    // sees plain lines to its fellow, but a question with replies waits, since it is the fellow's
    // to answer. A speaker without a record has its line dropped rather than left waiting.
    const Case cases[] = {
        {"to the controlled PC", kNpc, 0, 2, 0, 1},
        {"to another PC", kNpc, 1, 0, 0, 0},
        {"a plain line to a partner's fellow", kNpc, 1, 0, 1, 1},
        {"a question to a partner's fellow", kNpc, 1, 2, 1, 0},
        {"a PC's own words", 1, 1, 0, 0, 1},
        {"from a creature without a record", 30, 0, 0, 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both queues must be emptied: a line handed on stays in the message queue until it ends,
        // and its copy stays in the dialog queue.
        NPCMsgQ_Clear();
        DialogQueue_Clear();
        rec_.partner[0] = c.partner;
        Add("line", c.speaker, c.listener, c.replies);
        NPCMsgQ_Pump();
        EXPECT_EQ(gNPCMsgQ.shown, c.shown == 1 ? 1 : 0);
        EXPECT_EQ(gDialogQueue.count, c.shown == 1 ? 1 : 0);
        // Handing a line on does not take it out of the message queue, so a shown line and a
        // waiting one both leave the count at 1.
        EXPECT_EQ(gNPCMsgQ.count, c.shown == -1 ? 0 : 1);
    }
    // A waiting line lets a later one go first, which moves to the front.
    NPCMsgQ_Clear();
    DialogQueue_Clear();
    rec_.partner[0] = 0;
    // The line for PC 1 has to wait. The one for PC 0 overtakes it and moves to index 0, the one
    // place where the dialog queue's callbacks look for the line on screen.
    Add("for PC 1", kNpc, 1);
    Add("for PC 0", kNpc, 0);
    NPCMsgQ_Pump();
    EXPECT_STREQ(gNPCMsgQ.lines[0].text, "for PC 0");
    EXPECT_STREQ(gDialogQueue.entries[0].text, "for PC 0");
}

TEST_F(NpcMessageQueue, ALineTheDialogQueueCannotTakeDoesNotHoldTheQueue) {
    // An empty line is dropped: the dialog queue would not take it, and nothing would end it.
    Add("", kNpc, 0);
    Add("after", kNpc, 0);
    // One call both drops the empty line and hands on the next, so no frame is lost.
    NPCMsgQ_Pump();
    ASSERT_EQ(gNPCMsgQ.count, 1);
    EXPECT_EQ(gNPCMsgQ.shown, 1);
    EXPECT_STREQ(gDialogQueue.entries[0].text, "after");
    // A full dialog queue: the line waits.
    NPCMsgQ_Clear();
    DialogQueue_Clear();
    // Fills all the places with system lines, so the refusal comes from the full queue and not
    // from the speaker or the listener.
    for (int i = 0; i < kDialogQueueLines; ++i) DialogQueue_PushBack("filler", 0, DIALOG_SYSTEM);
    Add("waiting", kNpc, 0);
    NPCMsgQ_Pump();
    EXPECT_EQ(gNPCMsgQ.shown, 0);
    // One free place is enough: the next pump hands the same line on without its being added
    // again.
    DialogQueue_PopFront();
    NPCMsgQ_Pump();
    EXPECT_EQ(gNPCMsgQ.shown, 1);
}

TEST_F(NpcMessageQueue, ASegmentLoadEmptiesTheQueueAndTheKeys) {
    // The key is taken with the same resume address, 5, as the line, as for a line its script
    // waits for.
    Add("one", kNpc, 0, 0, -1, 5, NPCMsgQ_TakeKey(kNpc, 0, 5));
    Add("two", kNpc, 0);
    NPCMsgQ_Pump();
    // Set by hand, since no question was asked here; the reset must end the reply lock as well.
    gPCTalkChoice[0].active = 1;
    NPC_ResetTalkState();  // the texts are freed: the sanitizer build's leak check sees to it
    EXPECT_EQ(gNPCMsgQ.count, 0);
    EXPECT_EQ(gNPCMsgQ.shown, 0);
    EXPECT_EQ(NPCMsgQ_FindKey(2), nullptr);
    // The counter returns to its start value, so key numbers are given out afresh after a load.
    EXPECT_EQ(gNPCMsgKeyCounter, 1);
    EXPECT_EQ(gPCTalkChoice[0].active, 0);
}

TEST_F(NpcMessageQueue, TheTalkerFollowsTheVoice) {
    struct Case {
        int speaker, listener, speech, talker;
    };
    // The speaker is the talker when the line has a voice (12) or has no listener (-1). With
    // speech -1 or -2 and a listener, the listener's row is returned instead. The owner is the
    // speaker in all five cases.
    for (const Case& c : {Case{kNpc, 0, 12, kNpc}, Case{kNpc, 0, -1, 0}, Case{kNpc, 0, -2, 0}, Case{kNpc, -1, -1, kNpc},
                          Case{1, 0, -1, 0}}) {
        NPCMsgQ_Clear();
        Add("x", c.speaker, c.listener, 0, c.speech);
        EXPECT_EQ(NpcMsgTalker(0), c.talker) << c.speaker << " " << c.listener << " " << c.speech;
        EXPECT_EQ(NpcMsgOwner(0), c.speaker);
    }
    NPCMsgQ_Clear();
    EXPECT_EQ(NpcMsgTalker(0), -1) << "no line";
}

TEST_F(NpcMessageQueue, ACallbackForAnotherLineThanTheFirstIsFatal) {
    Add("x", kNpc, 0);
    // The callbacks accept index 0 alone, the line on screen. EXPECT_EXIT runs each call in a
    // child process, so the one line added above is still there for the next check, and the empty
    // pattern accepts whatever the child prints.
    EXPECT_EXIT(NpcMsgTalker(1), ::testing::ExitedWithCode(1), "");
    EXPECT_EXIT(NpcMsgOwner(2), ::testing::ExitedWithCode(1), "");
    EXPECT_EXIT(NpcMsgStartDialog(1, 0), ::testing::ExitedWithCode(1), "");
    EXPECT_EXIT(NpcMsgTerminate(3), ::testing::ExitedWithCode(1), "");
}

TEST_F(NpcMessageQueue, StartingALineSetsItsVoiceAndTime) {
    struct Case {
        const char* what;
        int speaker, listener, speech, replies;
        int time;
        int8_t listenerSpeech, speakerSpeech;
        int voices;  // speech lines queued
    };
    // Speech -1 sets the listener's speech state to -1, speech -2 the speaker's, and a real voice
    // leaves both at 0 and queues one speech line. The text is "abcd" in all the cases, so a
    // different time comes from who speaks and whether replies follow, not from the length.
    const Case cases[] = {
        {"an NPC line with a voice", kNpc, 0, 12, 0, 2200, 0, 0, 1},
        {"an NPC line without a voice", kNpc, 0, -1, 0, 2200, -1, 0, 0},
        {"an NPC line clearing its own speech", kNpc, 0, -2, 0, 2200, 0, -1, 0},
        {"a PC's words to a PC end at once", 1, 0, -1, 0, -1, -1, 0, 0},
        {"a question holds the line", kNpc, 0, 12, 3, kNPCQuestionHold, 0, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NPCMsgQ_Clear();
        // Voices and the reply lock would otherwise carry over: the first case queues one voice,
        // and the last would then count two.
        InitSFXQ();
        gPCTalkChoice[0] = TalkChoiceState{};
        Add("abcd", c.speaker, c.listener, c.replies, c.speech);
        EXPECT_EQ(NpcMsgStartDialog(0, 0), c.time);
        EXPECT_EQ(gNPCMsgQ.shown, 1);
        EXPECT_EQ(gSpeechState[0], c.listenerSpeech);
        EXPECT_EQ(gSpeechState[kNpc], c.speakerSpeech);
        EXPECT_EQ(gSpeechQueue.count, c.voices);
        EXPECT_EQ(gPCTalkChoice[0].active, c.replies > 0 ? 1 : 0) << "the reply lock";
    }
    // These lines read what the last case left behind, the question with three replies; 4 is the
    // reply key that Add passes.
    EXPECT_EQ(gPCTalkChoice[0].npc, kNpc);
    EXPECT_EQ(gPCTalkChoice[0].choiceCount, 3);
    EXPECT_EQ(gPCTalkChoice[0].replyKey, 4);

    // A speaker without a record starts nothing.
    NPCMsgQ_Clear();
    // The line is added and waits as usual, but without a record the start returns -1 and must not
    // mark it as shown.
    Monster[kOther].npc = nullptr;
    Add("x", kOther, 0);
    EXPECT_EQ(NpcMsgStartDialog(0, 0), -1);
    EXPECT_EQ(gNPCMsgQ.shown, 0);
    Monster[kOther].npc = &other_;
}

TEST_F(NpcMessageQueue, AQuestionReleasesItsKeyAndAnEndedLineAsksToResume) {
    // The question: its key goes and its resume is cleared, so no resume request follows.
    const int key = NPCMsgQ_TakeKey(kNpc, 0, 30);
    Add("Which?", kNpc, 0, 2, -1, 30, key);
    // The key goes when the question starts, not when it ends. The player's reply takes the script
    // on, so a resume at the line's end would run it a second time.
    NpcMsgStartDialog(0, 0);
    EXPECT_EQ(NPCMsgQ_FindKey(key), nullptr);
    EXPECT_EQ(gNPCMsgQ.lines[0].resume, 0);
    NpcMsgTerminate(0);
    EXPECT_EQ(rec_.npcActQ.count, 0);
    EXPECT_EQ(gNPCMsgQ.count, 0);
    EXPECT_EQ(gNPCMsgQ.shown, 0);

    // A plain line the script waits for: its end queues the line return on the script's side.
    const int waitKey = NPCMsgQ_TakeKey(kNpc, 0, 44);
    Add("Wait.", kNpc, 0, 0, 12, 44, waitKey);
    // With 1 as the second argument the start also puts the speaker in the talk pose; the end of
    // the line takes it off again.
    NpcMsgStartDialog(0, 1);
    EXPECT_NE(Monster[kNpc].flags & MONF_TALK_POSE, 0u);
    NpcMsgTerminate(0);
    EXPECT_EQ(Monster[kNpc].flags & MONF_TALK_POSE, 0u);
    ASSERT_EQ(rec_.npcActQ.count, 1);
    EXPECT_EQ(rec_.npcActQ.entries[0].type, ACT_MSGRETURN);
    // The request carries the resume address given when the line was added, so the script goes on
    // at 44.
    EXPECT_EQ(rec_.npcActQ.entries[0].resume, 44);
    EXPECT_EQ(NPCMsgQ_FindKey(waitKey), nullptr);

    // A line to another player's PC asks nothing here.
    gPCData[1].owner = 2;
    // Ownership counts only in a running net game, so both the other owner and the running flag
    // are needed. The count stays at 1, the request of the line before.
    gNetState.running = 1;
    Add("Bye.", kNpc, 1, 0, -1, 50, NPCMsgQ_TakeKey(kNpc, 1, 50));
    NpcMsgTerminate(0);
    // Put back before the last check, since later tests expect single player.
    gNetState.running = 0;
    EXPECT_EQ(rec_.npcActQ.count, 1);
}

TEST_F(NpcMessageQueue, TheTalkPoseNeedsALiveNpcStandingStill) {
    struct Case {
        int16_t bodyState, lifeState;
        bool pose;
    };
    // The pose is taken in body states -1, 0, 8, 9, 12 and 18 and refused in 1 and 13. Life state
    // 2 still allows it and 3 does not. States not listed here are not covered.
    for (const Case& c : {Case{0, 0, true}, Case{-1, 0, true}, Case{8, 0, true}, Case{9, 0, true}, Case{12, 0, true},
                          Case{18, 0, true}, Case{1, 0, false}, Case{13, 0, false}, Case{0, 2, true}, Case{0, 3, false}}) {
        // The flag is cleared first so that a pose from the case before cannot pass for one set
        // now.
        Monster[kNpc].flags = 0;
        Monster[kNpc].bodyState = c.bodyState;
        Monster[kNpc].lifeState = c.lifeState;
        NPC_SetTalkPose(kNpc);
        EXPECT_EQ((Monster[kNpc].flags & MONF_TALK_POSE) != 0, c.pose) << c.bodyState << " " << c.lifeState;
        NPC_ClearTalkPose(kNpc);
        EXPECT_EQ(Monster[kNpc].flags & MONF_TALK_POSE, 0u);
    }
    // Both states go back to values that allow the pose, so the pose flag below is the sole reason
    // for the refusal.
    Monster[kNpc].bodyState = 0;
    Monster[kNpc].lifeState = 0;
    Monster[kNpc].poseFlags = kPoseNoTalkPose;
    NPC_SetTalkPose(kNpc);
    EXPECT_EQ(Monster[kNpc].flags & MONF_TALK_POSE, 0u) << "an NPC told to keep its pose";
    Monster[kNpc].poseFlags = 0;
    NPC_SetTalkPose(0);  // a PC row
    EXPECT_EQ(Monster[0].flags & MONF_TALK_POSE, 0u);
}

TEST_F(NpcMessageQueue, RemovingAnNpcsLinesEndsItsQuestionAndTheLineOnScreen) {
    // Two keys with different resume addresses, one for the line that will be on screen and one
    // for the line still waiting, since the removal treats the two differently.
    const int shownKey = NPCMsgQ_TakeKey(kNpc, 0, 10);
    const int waitingKey = NPCMsgQ_TakeKey(kNpc, 0, 11);
    Add("Which way?", kNpc, 0, 2, -1, 10, shownKey);
    Add("And then?", kNpc, 0, 0, -1, 11, waitingKey);
    Add("Mine.", kOther, 0);
    Add("To PC 1.", kNpc, 1);
    NPCMsgQ_Pump();
    // The pump only hands the line over. This update starts it, which sets the hold and the reply
    // lock checked next.
    DialogQueue_Update();
    ASSERT_EQ(gDialogQueue.state, kNPCQuestionHold);
    ASSERT_EQ(gPCTalkChoice[0].active, 1);
    // The second argument is the listener's row. Of the NPC's three lines the waiting one for PC 0
    // goes with its key, the one for PC 1 stays, and the shown one keeps its place with its resume
    // set to 0, because the dialog queue still has to end it.
    NPCMsgQ_RemoveByKey(kNpc, 0);
    EXPECT_EQ(gPCTalkChoice[0].active, 0);
    EXPECT_EQ(gDialogQueue.state, -1) << "the question on screen ends";
    ASSERT_EQ(gNPCMsgQ.count, 3) << "the shown line stays until it ends";
    EXPECT_EQ(gNPCMsgQ.lines[0].resume, 0);
    EXPECT_STREQ(gNPCMsgQ.lines[1].text, "Mine.");
    EXPECT_STREQ(gNPCMsgQ.lines[2].text, "To PC 1.");
    EXPECT_EQ(NPCMsgQ_FindKey(waitingKey), nullptr);
    // The dialog queue now ends the question through its callback, which takes the line out. Its
    // resume is 0, so the script is not asked to go on.
    DialogQueue_Update();
    EXPECT_EQ(gNPCMsgQ.count, 2);
    EXPECT_EQ(rec_.npcActQ.count, 0) << "no resume request";
    // A listener of -1 matches any PC, so the line to PC 1 goes too, while the other NPC's line is
    // left.
    NPCMsgQ_RemoveByKey(kNpc, -1);
    ASSERT_EQ(gNPCMsgQ.count, 1);
    EXPECT_STREQ(gNPCMsgQ.lines[0].text, "Mine.");
}

TEST_F(NpcMessageQueue, ClearingATalkLinkEndsOnlyItsOwnQuestion) {
    Add("Which way?", kNpc, 0, 2);
    NPCMsgQ_Pump();
    DialogQueue_Update();
    ASSERT_EQ(gDialogQueue.state, kNPCQuestionHold);
    // NPC, PC and reply key must all match the open question. The first call has the wrong key,
    // the second the wrong NPC, and the third matches the key 4 that Add uses.
    NPC_ClearPCTalkLink(kNpc, 0, 5);  // another question
    EXPECT_EQ(gDialogQueue.state, kNPCQuestionHold);
    NPC_ClearPCTalkLink(kOther, 0, 4);
    EXPECT_EQ(gDialogQueue.state, kNPCQuestionHold);
    NPC_ClearPCTalkLink(kNpc, 0, 4);
    EXPECT_EQ(gDialogQueue.state, -1);
    EXPECT_EQ(gPCTalkChoice[0].active, 0);
}

TEST_F(NpcMessageQueue, WatchedLinesWaitWhileAFoeHuntsTheListener) {
    // This flag is the one the watchfoes statement sets. It makes the NPC look for hunting foes
    // before it talks.
    Monster[kNpc].flags |= 0x2000;
    MonsterData& foe = Monster[30];
    foe = MonsterData{};
    foe.inUse = 1;
    foe.targetRow = 0;
    foe.bodyState = BODY_MOVING;
    // Both bodies live on the stack, so the rows must drop their pointers before the test returns.
    // They are needed because the distance is measured between the bodies' centres.
    GOBJ foeBody{}, pcBody{};
    foe.obj = &foeBody;
    Monster[0].obj = &pcBody;
    pcBody.centre[0] = 1000.0f;
    // Makes the search reach row 30, the last row below the count.
    gMonsterCount = 31;
    // From here on one condition changes at a time, and the others are kept such that the foe
    // would count.
    EXPECT_EQ(NPC_MayTalkNow(kNpc, 0), 0);
    Add("Hush.", kNpc, 0);
    NPCMsgQ_Pump();
    EXPECT_EQ(gNPCMsgQ.shown, 0) << "the line waits";
    foe.flags = MONF_PEACEFUL;
    EXPECT_EQ(NPC_MayTalkNow(kNpc, 0), 1);
    foe.flags = 0;
    pcBody.centre[0] = 20000.0f;
    EXPECT_EQ(NPC_MayTalkNow(kNpc, 0), 1) << "too far";
    pcBody.centre[0] = 1000.0f;
    // A standing foe counts as hunting only while its body timer runs: 0 lets the NPC talk, 300
    // below stops it again.
    foe.bodyState = BODY_NORMAL;
    EXPECT_EQ(NPC_MayTalkNow(kNpc, 0), 1) << "standing with no timer running";
    foe.bodyTimer = 300;
    EXPECT_EQ(NPC_MayTalkNow(kNpc, 0), 0);
    // The timer still runs, so the new target alone makes the difference. PC 1 matters once it is
    // a partner of this NPC, even though the line is spoken to PC 0.
    foe.targetRow = 1;
    EXPECT_EQ(NPC_MayTalkNow(kNpc, 0), 1) << "hunting a PC that is no partner";
    rec_.partner[1] = 1;
    Monster[1].obj = &pcBody;
    EXPECT_EQ(NPC_MayTalkNow(kNpc, 0), 0);
    // Clears the foe and the body pointers while the bodies still exist. The line that waited
    // since the first pump then goes on screen.
    foe = MonsterData{};
    Monster[0].obj = Monster[1].obj = nullptr;
    gMonsterCount = 0;
    NPCMsgQ_Pump();
    EXPECT_EQ(gNPCMsgQ.shown, 1);
}

}  // namespace
