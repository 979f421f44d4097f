// The NPC dialogue where scripts run, in single player: the action and local queues and their
// limits, the lines an NPC says, the per-frame update (greetings, the leave list, the exit
// modes) and the end of a conversation. The NPC's code is all END statements, so every run the
// update starts ends at once and the tests read what the queues did.
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "characters/pc_record.h"
#include "creatures/creature_names.h"
#include "creatures/monster_data.h"
#include "net/msg_types.h"
#include "script/active_npcs.h"
#include "script/npc_actions.h"
#include "script/npc_msgq.h"
#include "script/npc_registers.h"
#include "script/npc_talk.h"
#include "script/npc_update.h"
#include "shell/control_pc.h"
#include "shell/dialog_queue.h"
#include "shell/frame_clock.h"
#include "shell/level_services.h"
#include "tests/support/service_calls.h"
#include "shell/str_helpers.h"
#include "tests/net/net_roles.h"
#include "tests/script/npc_fixture.h"
#include "tests/support/game_run.h"
#include "tests/support/msg_probe.h"
#include "tools/kit/npc_files.h"

namespace {

// The row is written out as the first 20 in the "Probe21(20, 0, 20, ...)" texts of the last test;
// the other 20 there is the resume address.
constexpr int kNpc = 20;
constexpr int kNpcNum = 7;
// Reply n of the question is text kReplyYes + n, so reply 1 is text 2, "No".
constexpr int kReplyYes = 1;  // the first reply text of the demo question

// Gives each test one active NPC with no partners yet, two PCs owned by the same player, and empty
// queues. The state lives in globals that outlast the fixture object, so SetUp puts it in place
// afresh and TearDown empties the queues and the active list.
class NpcDialogue : public ::testing::Test {
protected:
    void SetUp() override {
        // Every run from the start counts itself in global flag 0; END everywhere else.
        kit::NpcScript script;
        script.code = kit::AssembleNpcScript("addglobalflag 0 1\nend\n").code;
        // Fills the rest with END up to 64 entries. The resume addresses and entry points the
        // tests run (9 to 40) must stay below 64 and clear of the counting statement at the start;
        // otherwise a run would leave the code or be counted in flag 0.
        script.code.resize(64, 1);
        script.texts = {"Will you help?", "Yes", "No", "Later"};
        script.keywords = {"gate"};
        // The order of the lexicon matters: "$BLANK$" has id 1, which the keyword test expects in
        // gMatchedKey.
        npctest::WriteNpcFiles({"gate", "$BLANK$", "river"}, {{kNpcNum, script}}, {{kNpcNum, {"mira"}}});
        NPC_InitLevel();
        NPC_ResetTalkState();
        nettest::SinglePlayer();
        for (int pc = 0; pc < 2; ++pc) {
            Monster[pc] = MonsterData{};
            Monster[pc].inUse = 1;
            gPCData[pc].owner = 1;
        }
        std::snprintf(gPCData[0].name, sizeof gPCData[0].name, "ayla");
        npctest::ActivateNpcRow(kNpc, kNpcNum);
        ASSERT_EQ(gNPCGlobalFlags[0], 1) << "the activation ran the script";
        // Takes back the count made by the activation, so that a test reading flag 0 sees only the
        // runs it caused.
        gNPCGlobalFlags[0] = 0;
        gControlPC = 0;
        // Delays and timers go down by this many milliseconds at each NPC_UpdateAll.
        gFrameMs = 100;
        Dialog_Reset();
        ServiceCall_Clear();
    }
    void TearDown() override {
        NPCMsgQ_Clear();
        Dialog_Reset();
        gActiveNPCCount = 0;
    }
    NPCDialogRec& Rec() { return *Monster[kNpc].npc; }
    // Reads the slot without looking at the queue's count, so a caller that needs a live line
    // checks gNPCMsgQ.count as well.
    static std::string Line(int i) { return gNPCMsgQ.lines[i].text; }
};

// Matches whole lines of debug.log, wherever they stand in it, so an equal line logged earlier
// also counts.
bool LogHas(const std::string& line) {
    for (const std::string& l : vxtest::ReadLines("debug.log"))
        if (l == line) return true;
    return false;
}

TEST_F(NpcDialogue, TheActionQueueTakesSixteenAndTheEndOfTalkStillQueuesAlone) {
    struct Case {
        const char* what;
        int16_t fill;  // the type of the 16 queued actions
        int aloneAt;   // where ACT_ALONE stands afterwards
    };
    const Case cases[] = {
        {"droppable entries: the last one gives way", ACT_INITTALK, 15},
        {"only exits: alone takes the last place", ACT_EXIT, 15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Rec().npcActQ = NPCActQueue{};
        for (int i = 0; i < kMaxNpcActions; ++i) NPC_PushAction(&Rec(), 0, c.fill, i);
        Rec().npcActQ.entries[kMaxNpcActions - 1].resume = 77;
        // The arg values 0 to 15 mark the order of arrival: a last entry that still holds 15 shows
        // that the push with 99 neither replaced an entry nor moved one.
        NPC_PushAction(&Rec(), 1, ACT_TALK, 99);  // the 17th is ignored
        ASSERT_EQ(Rec().npcActQ.count, kMaxNpcActions);
        EXPECT_EQ(Rec().npcActQ.entries[kMaxNpcActions - 1].arg, 15);
        // With a full queue an ordinary push is lost, but the end of the talk must not be.
        // ACT_ALONE overwrites the last entry, so the count stays at 16 and entry 14 keeps its
        // type, even when the queue holds nothing but exits.
        NPC_EndTalk(kNpc);
        ASSERT_EQ(Rec().npcActQ.count, kMaxNpcActions);
        EXPECT_EQ(Rec().npcActQ.entries[c.aloneAt].type, ACT_ALONE);
        EXPECT_EQ(Rec().npcActQ.entries[14].type, c.fill) << "the entries before stay";
    }
    // A pushed action keeps the resume address its slot held.
    Rec().npcActQ = NPCActQueue{};
    Rec().npcActQ.entries[0].resume = 33;
    NPC_PushAction(&Rec(), 1, ACT_GIVEGOLD, 50);
    EXPECT_EQ(Rec().npcActQ.entries[0].resume, 33);
    EXPECT_EQ(Rec().npcActQ.entries[0].from, 1);
}

TEST_F(NpcDialogue, TheLocalQueueTakesSixteenGreetings) {
    // Even turns greet PC 0 and odd turns PC 1, so entry 3 belongs to PC 1. The 17th greeting
    // finds the queue full. The partner flags are set by NPC_AddListener itself, before any update
    // runs.
    for (int i = 0; i < 17; ++i) NPC_AddListener(kNpc, i % 2);
    EXPECT_EQ(Rec().localActQ.count, kMaxNpcActions);
    EXPECT_EQ(Rec().partner[0], 1);
    EXPECT_EQ(Rec().partner[1], 1);
    EXPECT_EQ(Rec().localActQ.entries[3].kind, LOCAL_GREET);
    EXPECT_EQ(Rec().localActQ.entries[3].pc, 1);
}

TEST_F(NpcDialogue, TheMessageQueueHolds127LinesAndAnUrgentLineCutsIn) {
    // The lines are numbered from 0, so the 127 that fit end with "126". The 128th is neither
    // stored nor logged, which is why "126" is also the last line in the log.
    for (int i = 0; i < 128; ++i) NPCMsgQ_Add(std::to_string(i).c_str(), kNpc, 0, 0, 0, -1, 0, 0, NPCMSG_LINE);
    EXPECT_EQ(gNPCMsgQ.count, kNPCMsgQLines);
    EXPECT_EQ(Line(126), "126");
    EXPECT_TRUE(vxtest::ReadLines("debug.log").back() == "NPCMSG: 126") << "every line taken is logged";
    NPCMsgQ_Clear();

    NPCMsgQ_Add("first", kNpc, 0, 0, 0, -1, 0, 0, NPCMSG_LINE);
    NPCMsgQ_Add("second", kNpc, 0, 0, 0, -1, 0, 0, NPCMSG_LINE);
    // The pump hands the first line to the dialog queue and the dialog update puts it on screen.
    // Both are needed before the urgent line arrives, because its place in the queue depends on a
    // line being shown.
    NPCMsgQ_Pump();
    DialogQueue_Update();
    ASSERT_EQ(gNPCMsgQ.shown, 1);
    ASSERT_GT(gDialogQueue.state, 0);
    NPCMsgQ_Add("urgent", kNpc, 0, 0, 0, -1, 0, 0, NPCMSG_URGENT);
    EXPECT_EQ(Line(1), "urgent") << "behind the line on screen";
    EXPECT_EQ(gDialogQueue.state, -1) << "the line on screen ends now";
    DialogQueue_Update();  // the first line ends
    // The pump can hand over the next line only after the update above has ended the first one.
    // "urgent" is then at the head, ahead of "second".
    NPCMsgQ_Pump();
    DialogQueue_Update();
    EXPECT_STREQ(gDialogQueue.entries[0].text, "urgent");
}

TEST_F(NpcDialogue, KeysCountFromTwoAndTheTableHolds256) {
    EXPECT_EQ(NPCMsgQ_TakeKey(kNpc, 0, 5), 2);
    // With the key taken above, this fills the table with keys 2 to 257. The next call still
    // returns a number, 258, but no entry stands behind it, so releasing it gives 0.
    for (int i = 1; i < kNPCMsgKeys; ++i) NPCMsgQ_TakeKey(kNpc, 0, 5);
    const int unregistered = NPCMsgQ_TakeKey(kNpc, 0, 5);
    EXPECT_EQ(unregistered, 2 + kNPCMsgKeys);
    EXPECT_EQ(NPCMsgQ_ReleaseKey(unregistered), 0) << "a full table registers nothing";
    EXPECT_EQ(NPCMsgQ_ReleaseKey(3), 1);
    EXPECT_EQ(NPCMsgQ_ReleaseKey(3), 0) << "released once";
    // At the top of the int range the numbering goes back to 1 and does not overflow. It also
    // steps over 0, which marks a line without a key.
    gNPCMsgKeyCounter = INT_MAX;
    EXPECT_EQ(NPCMsgQ_TakeKey(kNpc, 0, 5), 1) << "the counter starts again";
}

TEST_F(NpcDialogue, ALineWithTwoBreaksQueuesThreeLinesWithOneResumeAndThreeKeys) {
    NPC_SetCurrent(kNpc, 0);
    // After the text come the resume address, the number of replies, the speech number, the first
    // reply's text index and the kind of line. Each "@" starts a new line, and the pieces share
    // all of these values but get a key each: 2, 3 and 4.
    NPC_Say("One@two@Three", 12, 0, 4, 0, NPCMSG_LINE);
    ASSERT_EQ(gNPCMsgQ.count, 3);
    std::string name = GetMonsterName(kNpc);
    // Works in place on the string's own buffer, which is enough because the title case does not
    // change the length.
    Str_TitleCase(name.data());
    EXPECT_EQ(Line(0), "\x02" + name + ": \x01One");
    EXPECT_EQ(Line(1), "\x02" + name + ": \x01two");
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(gNPCMsgQ.lines[i].resume, 12);
        EXPECT_EQ(gNPCMsgQ.lines[i].key, 2 + i);
        EXPECT_EQ(gNPCMsgQ.lines[i].listener, 0);
        EXPECT_EQ(gNPCMsgQ.lines[i].speech, 4);
        EXPECT_NE(NPCMsgQ_FindKey(2 + i), nullptr);
    }
    // The log gets the line without the control bytes that the queue keeps in front of the name
    // and the text.
    EXPECT_TRUE(LogHas("NPCMSG: " + name + ": Three"));
    NPCMsgQ_Clear();
    // An empty text queues nothing: the count after the next call is 1, not 2.
    NPC_Say("", 12, 0, 4, 0, NPCMSG_LINE);
    NPC_Say("Plain", 0, 0, -1, 0, NPCMSG_NONAME);
    ASSERT_EQ(gNPCMsgQ.count, 1);
    EXPECT_EQ(Line(0), "\x01Plain");
    EXPECT_EQ(gNPCMsgQ.lines[0].key, 0) << "no resume, no key";
    NPC_SystemLine("Gold taken");
    EXPECT_EQ(Line(1), "\x02^ \x01Gold taken\x02 ^");
    EXPECT_EQ(gNPCMsgQ.lines[1].speaker, 0);
    NPC_SayPCWords("gate");
    // The literal is split because a hex escape takes in every hex digit that follows: unsplit,
    // the "A" of "Ayla" would become part of the escape. "Gate" needs no split, since G is not a
    // hex digit.
    EXPECT_EQ(Line(2), "\x03" "Ayla: \x03Gate");
    std::string longText(1100, 'x');
    NPC_Say(longText.c_str(), 0, 0, -1, 0, NPCMSG_NONAME);
    // The 1023 characters include the control byte that stands in front of an unnamed line.
    EXPECT_EQ(Line(3).size(), 1023u) << "cut, the rest dropped";
}

TEST_F(NpcDialogue, AGreetingRunsOnceAFrameForEachPC) {
    NPC_AddListener(kNpc, 0);
    NPC_AddListener(kNpc, 0);
    NPC_AddListener(kNpc, 1);
    // One update runs the first greeting of PC 0 and that of PC 1, although PC 1's stands behind
    // the second greeting of PC 0. The limit is one for each PC, and a waiting entry does not hold
    // up the other PC.
    NPC_UpdateAll();
    ASSERT_EQ(Rec().localActQ.count, 1) << "the second greeting of PC 0 waits";
    EXPECT_EQ(Rec().localActQ.entries[0].pc, 0);
    EXPECT_EQ(Rec().wasTalking, 1);
    NPC_UpdateAll();
    EXPECT_EQ(Rec().localActQ.count, 0);

    // A timed resumption counts down first.
    Rec().localActQ.entries[0] = NPCLocalAction{0, LOCAL_DELAY, 9, 250, 0, {}};
    Rec().localActQ.count = 1;
    NPC_UpdateAll();
    NPC_UpdateAll();
    ASSERT_EQ(Rec().localActQ.count, 1);
    EXPECT_EQ(Rec().localActQ.entries[0].delay, 50);
    NPC_UpdateAll();
    EXPECT_EQ(Rec().localActQ.count, 0) << "the run resumed";
}

TEST_F(NpcDialogue, APartnerOnTheLeaveListGetsTheFarewellAndTheLastOneEndsTheTalk) {
    NPC_AddListener(kNpc, 0);
    NPC_AddListener(kNpc, 1);
    // Runs both greetings first, so that the local queue is empty and the talk is under way when
    // the leave list is filled.
    NPC_UpdateAll();
    Rec().leaveList[0] = 0;
    Rec().leaveCount = 1;
    NPC_UpdateAll();
    EXPECT_EQ(Rec().partner[0], 0) << "the farewell";
    EXPECT_EQ(Rec().partner[1], 1);
    EXPECT_EQ(Rec().npcActQ.count, 0) << "PC 1 still talks";
    EXPECT_EQ(Rec().leaveCount, 0);
    Rec().leaveList[0] = 1;
    Rec().leaveCount = 1;
    // The last farewell queues ACT_ALONE, but this same update does not dispatch it. It is still
    // in the queue afterwards, and the next update takes it out.
    NPC_UpdateAll();
    EXPECT_EQ(Rec().partner[1], 0);
    ASSERT_EQ(Rec().npcActQ.count, 1);
    EXPECT_EQ(Rec().npcActQ.entries[0].type, ACT_ALONE);
    NPC_UpdateAll();
    EXPECT_EQ(Rec().npcActQ.count, 0) << "dispatched";
}

TEST_F(NpcDialogue, ExitModesEndEveryConversation) {
    struct Case {
        int mode;
        uint32_t flags;
        bool fades;
    };
    // The type is written out in each element because a range-for over a braced list has to deduce
    // it. The three cases show that only mode 2 fades the NPC out, and only while the creature is
    // not marked inactive.
    for (const Case& c : {Case{1, 0, false}, Case{2, 0, true}, Case{2, MONF_INACTIVE, false}}) {
        SCOPED_TRACE(std::to_string(c.mode) + " " + std::to_string(c.flags));
        // Assigning the whole field also wipes the removing and fading flags that the case before
        // may have set.
        Monster[kNpc].flags = c.flags;
        NPC_AddListener(kNpc, 0);
        NPC_AddListener(kNpc, 1);
        NPC_UpdateAll();
        gPCTalkChoice[0] = TalkChoiceState{1, kNpc, 3, 20, kReplyYes, 0};
        NPCMsgQ_Add("Still here?", kNpc, 0, 0, 0, -1, 0, 0, NPCMSG_LINE);
        // The mode acts once: the update that ends the conversations also sets it back to 0.
        Rec().exitMode = static_cast<int8_t>(c.mode);
        NPC_UpdateAll();
        EXPECT_EQ(Rec().partner[0] + Rec().partner[1], 0);
        EXPECT_EQ(gPCTalkChoice[0].active, 0);
        EXPECT_EQ(gNPCMsgQ.count, 0) << "the NPC's lines go";
        EXPECT_EQ(Rec().exitMode, 0);
        EXPECT_EQ(Rec().wasTalking, 0);
        EXPECT_EQ((Monster[kNpc].flags & MONF_REMOVING) != 0, c.fades);
        EXPECT_EQ((Monster[kNpc].flags & MONF_FADING) != 0, c.fades);
        NPC_UpdateAll();  // the lone action
        // Leaves no action behind for the next case, which reuses the same record.
        Rec().npcActQ = NPCActQueue{};
    }
    // Mode 0: the last partner gone ends the talk at the next update.
    Monster[kNpc].flags = 0;
    NPC_AddListener(kNpc, 0);
    NPC_UpdateAll();
    // Clears the partner flag by hand, without leave list or farewell, so the update has to notice
    // by itself that nobody is left.
    Rec().partner[0] = 0;
    NPC_UpdateAll();
    ASSERT_EQ(Rec().npcActQ.count, 1);
    EXPECT_EQ(Rec().npcActQ.entries[0].type, ACT_ALONE);
}

TEST_F(NpcDialogue, DispatchedActionsReplyTalkAndFarewell) {
    NPC_AddListener(kNpc, 0);
    NPC_UpdateAll();
    // A reply: the question ends, the hero's answer is echoed, the run resumes.
    gPCTalkChoice[0] = TalkChoiceState{1, kNpc, 3, 20, kReplyYes, 0};
    NPCAction reply{};
    reply.from = 0;
    reply.type = ACT_REPLY;
    reply.resume = 20;
    reply.arg = 1;
    reply.arg2 = kReplyYes;
    // The whole action is queued here, because NPC_PushAction takes only a sender, a type and one
    // argument, while a reply also needs its resume address and the first reply's text index. With
    // arg 1 and arg2 1 the echoed text is number 1 + 1 = 2, "No".
    ASSERT_TRUE(NPC_QueueAction(&Rec(), reply, true));
    NPC_UpdateAll();
    EXPECT_EQ(gPCTalkChoice[0].active, 0);
    EXPECT_EQ(gReplyIndex, 1);
    ASSERT_EQ(gNPCMsgQ.count, 1);
    EXPECT_EQ(Line(0), "\x03" "Ayla: \x03No") << "reply 1 of the question";
    NPCMsgQ_Clear();

    // A keyword while a question waits is dropped; without one it is echoed.
    Rec().onAct[ACT_TALK] = 30;
    gPCTalkChoice[0].active = 1;
    NPCAction talk{};
    talk.from = 0;
    talk.type = ACT_TALK;
    talk.arg2 = -1;
    // The test does not touch this block again once the action is queued; the second action gets a
    // block of its own.
    talk.text = static_cast<char*>(std::malloc(kTalkTextBytes));
    std::snprintf(talk.text, kTalkTextBytes, "river");
    ASSERT_TRUE(NPC_QueueAction(&Rec(), talk, false));
    NPC_UpdateAll();
    // The action has left the queue without an echo: a keyword that meets an open question is
    // thrown away and not kept for later.
    EXPECT_EQ(Rec().npcActQ.count, 0);
    EXPECT_EQ(gNPCMsgQ.count, 0);
    gPCTalkChoice[0].active = 0;
    talk.text = static_cast<char*>(std::malloc(kTalkTextBytes));
    std::snprintf(talk.text, kTalkTextBytes, "river");
    ASSERT_TRUE(NPC_QueueAction(&Rec(), talk, false));
    NPC_UpdateAll();
    ASSERT_EQ(gNPCMsgQ.count, 1);
    EXPECT_EQ(Line(0), "\x03" "Ayla: \x03River");
    // No KEYWORD statement matched: the talk entry ran again with the blank word.
    EXPECT_STREQ(gTypedText, "$BLANK$");
    // 1 is the position of "$BLANK$" in the lexicon written by SetUp.
    EXPECT_EQ(gMatchedKey, 1);

    // A farewell without its own entry point says goodbye at once.
    NPC_PushAction(&Rec(), 0, ACT_EXIT, 0);
    NPC_UpdateAll();
    EXPECT_EQ(Rec().partner[0], 0);

    // Starting a talk joins the PC when the NPC handles it.
    Rec().onAct[ACT_INITTALK] = 40;
    // NPC_AddListener sets the partner flag at once; this way PC 1 becomes a partner only when the
    // update dispatches the action.
    NPC_PushAction(&Rec(), 1, ACT_INITTALK, 0);
    NPC_UpdateAll();
    EXPECT_EQ(Rec().partner[1], 1);
}

TEST_F(NpcDialogue, ActionsTheScriptDoesNotClaimRunNothingAndAnExitSaysFarewell) {
    NPC_AddListener(kNpc, 0);
    NPC_UpdateAll();
    ASSERT_EQ(gNPCGlobalFlags[0], 1) << "the greeting ran from the start";
    gNPCGlobalFlags[0] = 0;
    vxtest::MsgProbe adios(Z4sys_npcadios, 12, 0, true);
    // ACT_EXIT has to come last. PC 0 is the only partner, so its farewell ends the talk and
    // leaves a fresh ACT_ALONE in the queue, which the checks after the loop look for.
    for (int16_t type : {ACT_BUYITEM, ACT_SELLITEM, ACT_DONETRADE, ACT_DONETALK, ACT_ALONE, ACT_EXIT}) {
        SCOPED_TRACE(type);
        NPC_PushAction(&Rec(), 0, type, 0);
        NPC_UpdateAll();
        EXPECT_EQ(gNPCGlobalFlags[0], 0) << "no script ran";
    }
    ASSERT_EQ(Rec().npcActQ.count, 1) << "the farewell ended the talk";
    EXPECT_EQ(Rec().npcActQ.entries[0].type, ACT_ALONE);
    NPC_UpdateAll();
    EXPECT_EQ(gNPCGlobalFlags[0], 0) << "no script ran";
    ASSERT_EQ(adios.seen().size(), 1u) << "only the exit says farewell";
    // The farewell message carries the NPC's row at offset 4 and the PC's row at offset 8.
    EXPECT_EQ(adios.word(0, 4), kNpc);
    EXPECT_EQ(adios.word(0, 8), 0);
    EXPECT_EQ(Rec().partner[0], 0);
}

TEST_F(NpcDialogue, AQuestionGoesOnScreenAndItsAnswerComesBack) {
    NPC_AddListener(kNpc, 0);
    NPC_UpdateAll();
    NPC_SetCurrent(kNpc, 0);
    NPC_Say("Will you help?", 24, 3, -1, kReplyYes, NPCMSG_LINE);
    NPCMsgQ_Pump();
    DialogQueue_Update();
    // A line with replies stays in this hold state until it is answered. Putting it on screen also
    // fills gPCTalkChoice, from which the answer takes its values.
    ASSERT_EQ(gDialogQueue.state, kNPCQuestionHold);
    // A copy, because answering clears the live state and the end of the test needs the old values
    // again.
    const TalkChoiceState link = gPCTalkChoice[0];
    ASSERT_EQ(link.active, 1);
    EXPECT_EQ(link.choiceCount, 3);
    NPC_ChooseReply(link.npc, 0, link.replyRef, 1, link.replyKey);
    EXPECT_EQ(gDialogQueue.state, -1) << "the question ends";
    ASSERT_EQ(Rec().npcActQ.count, 1) << "the answer reached the NPC";
    EXPECT_EQ(Rec().npcActQ.entries[0].type, ACT_REPLY);
    EXPECT_EQ(Rec().npcActQ.entries[0].resume, 24);
    // NPC_ChooseReply only marks the question as ended; this update takes it out of the message
    // queue, so that the echo of the answer is the only line there.
    DialogQueue_Update();
    EXPECT_EQ(gNPCMsgQ.count, 0);
    NPC_UpdateAll();
    EXPECT_EQ(gReplyIndex, 1);
    ASSERT_EQ(gNPCMsgQ.count, 1);
    EXPECT_EQ(Line(0), "\x03" "Ayla: \x03No");
    EXPECT_TRUE(LogHas("NPCMSG: Ayla: No")) << "the answer in the log";
    // Answering the same question again reaches nothing.
    NPC_ChooseReply(link.npc, 0, link.replyRef, 1, link.replyKey);
    // The first repeat meets a closed question. This line makes it look open again, and the answer
    // still does not reach the NPC, so the refusal does not rest on the active mark alone.
    gPCTalkChoice[0] = link;
    NPC_ChooseReply(link.npc, 0, link.replyRef, 1, link.replyKey);
    EXPECT_EQ(Rec().npcActQ.count, 0);
}

TEST_F(NpcDialogue, TheRandomBitClockNeverClearsBit31) {
    gNPCScriptBits[kNpcNum] = 0xFFFFFFFFu;
    // A single step longer than a timer's remaining time must stop at 0: 5000 - 10001 gives 0,
    // while 20000 - 10001 leaves 9999.
    gFrameMs = 10001;
    // The bits to clear are picked at random, so many rounds are needed before the test can expect
    // that some bit has gone and that bit 31 was still spared.
    for (int i = 0; i < 300; ++i) NPC_UpdateAll();
    EXPECT_NE(gNPCScriptBits[kNpcNum] & 0x80000000u, 0u);
    EXPECT_NE(gNPCScriptBits[kNpcNum], 0xFFFFFFFFu) << "other bits were cleared";
    gNPCTimers[3] = 5000;
    Rec().pcTimer[0] = 20000;
    NPC_UpdateAll();
    EXPECT_EQ(gNPCTimers[3], 0);
    EXPECT_EQ(Rec().pcTimer[0], 9999);
}

TEST_F(NpcDialogue, LeavingTheTalkChoosesTheLastReply) {
    struct Case {
        int count, index, sent;
    };
    // The answer reaches its handler at once in single player: the probe notes "Probe21(NPC row,
    // PC row, resume, reply, first reply)".
    vxtest::MsgProbe reply(Z4sys_reply, 24, 5);
    // Valid replies run from 0 to count - 1. An index outside them, 7 or -1 with three replies, is
    // sent as the last one, 2; index 1 goes through unchanged.
    for (const Case& c : {Case{3, 7, 2}, Case{3, -1, 2}, Case{3, 1, 1}}) {
        ServiceCall_Clear();
        // Set up again for every case, since the answer before has closed the question.
        gPCTalkChoice[0] = TalkChoiceState{1, kNpc, static_cast<int16_t>(c.count), 20, kReplyYes, 0};
        NPC_ChooseReply(kNpc, 0, 20, c.index, kReplyYes);
        EXPECT_EQ(ServiceCall_Count(("Probe21(20, 0, 20, " + std::to_string(c.sent) + ", 1)").c_str()), 1);
        EXPECT_EQ(gPCTalkChoice[0].active, 0);
    }
    ServiceCall_Clear();
    gPCTalkChoice[0] = TalkChoiceState{1, kNpc, 3, 20, kReplyYes, 0};
    // Leaving works without an index: the NPC, the resume address and the number of replies come
    // from the PC's open question, and its last reply, 2, is sent.
    NPC_LeaveTalk(0);
    EXPECT_EQ(ServiceCall_Count("Probe21(20, 0, 20, 2, 1)"), 1);
}

}  // namespace
