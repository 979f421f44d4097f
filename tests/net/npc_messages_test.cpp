// The NPC dialogue messages: the host's checks of a peer's requests before it queues an
// action, the queue limits of the requests, the lines and state sent to other machines (read
// through the send capture) and the local halves of the messages to a PC's owner.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "characters/pc_record.h"
#include "creatures/monster_data.h"
#include "net/msg_dispatch.h"
#include "net/msg_types.h"
#include "net/npc_messages.h"
#include "net_msg_build.h"
#include "net_roles.h"
#include "script/npc_actions.h"
#include "script/npc_msgq.h"
#include "script/npc_registers.h"
#include "shell/byte_io.h"
#include "shell/hud_state.h"
#include "shell/level_services.h"
#include "shell/stay.h"
#include "shell/talk_window.h"
#include "script/message_packs.h"
#include "tools/kit/datakit.h"
#include "tools/kit/message_pack_files.h"
#include "tools/kit/npc_files.h"

namespace {

using namespace nettest;

// The NPC's row in Monster. SetUp fills rows 0 and 1 of the same table for the two heroes, so the
// NPC needs a row apart from theirs.
constexpr int kNpc = 20;
constexpr int kHostPC = 0;
constexpr int kJoinerPC = 1;
// Position of the first reply in texts, counted from zero: the question is entry 0 and its replies
// are entries 1 to 3. Questions are therefore noted with a count of 3, and a valid reply index
// runs from 0 to 2.
constexpr int kFirstReply = 1;

// Each test starts as the host of two players, with one hero for each and a single NPC whose
// record lives in the fixture. Both machines are played in one process: Host() and Joiner() change
// the role, but the record, the heroes and the reply locks are the same globals for both. A test
// must therefore clear a value before it plays the receiver, or it would only read back what the
// sender's side had set.
class NpcMessages : public ::testing::Test {
protected:
    // Monster[kNpc].npc points at this member, so the pointer must be gone before the fixture is
    // destroyed.
    NPCDialogRec rec{};
    // rec.strBuff points into this buffer, so the vector must not be resized or replaced while a
    // test runs.
    std::vector<uint8_t> texts = kit::NpcTextBlobBytes({"Which way?", "North", "South", "East"});

    // Restores every value by assignment instead of relying on a new fixture, because one test
    // calls it again for each of its cases.
    void SetUp() override {
        Host();
        // Ownership is a player id held per hero. The sender id given to the dispatcher is
        // compared with it, so these two lines decide whose requests pass.
        gPCData[kHostPC].owner = kHostId;
        gPCData[kJoinerPC].owner = kJoinerId;
        for (int pc : {kHostPC, kJoinerPC}) {
            Monster[pc] = MonsterData{};
            Monster[pc].inUse = 1;
            gPCTalkChoice[pc] = TalkChoiceState{};
        }
        rec = NPCDialogRec{};
        // The fields from here on must follow the reset of the record, which overwrites all of
        // them.
        rec.hostileTo = -1;
        rec.strBuff = texts.data();
        for (int16_t& entry : rec.onAct) entry = -1;
        Monster[kNpc] = MonsterData{};
        Monster[kNpc].inUse = 1;
        Monster[kNpc].npcNumber = 3;
        Monster[kNpc].npc = &rec;
        NPCMsgQ_Clear();
        NetSend_ClearCaptured();
    }
    void TearDown() override {
        // A queued keyword holds a heap copy of its text, which nobody frees when no script runs
        // the queue. Entries of other kinds may hold null, which std::free accepts.
        for (int i = 0; i < rec.npcActQ.count; ++i) std::free(rec.npcActQ.entries[i].text);
        // Drops the pointer to rec, which would otherwise outlive the fixture in a global table.
        Monster[kNpc] = MonsterData{};
        NPCMsgQ_Clear();
    }
    // Takes the type from the first byte of the message. This equals the header's type only while
    // the type fits in one byte and words are stored low byte first.
    static void FromJoiner(const MsgBuilder& m) { ProcMsg_Dispatch(kJoinerId, m.bytes()[0], m.data()); }
    static void FromHost(const MsgBuilder& m) { ProcMsg_Dispatch(kHostId, m.bytes()[0], m.data()); }
    // Builds a reply of six words: type, NPC row, hero row, resume, index and first reply. The
    // index counts from zero within the question, while firstReply is a position in the NPC's
    // texts.
    static MsgBuilder Reply(int npc, int pc, int resume, int index, int firstReply) {
        MsgBuilder m(Z4sys_reply, npc);
        m.i32(pc).i32(resume).i32(index).i32(firstReply);
        return m;
    }
    // Reads whole words only and leaves out a rest of one to three bytes. A message of 55 bytes
    // gives 13 words and drops 3 bytes.
    static std::vector<int32_t> Words(const NetSentMessage& m) {
        ByteReader r(m.bytes);
        std::vector<int32_t> words;
        while (r.remaining() >= 4) words.push_back(r.i32());
        return words;
    }
    // Goes straight to the action queue, past the dispatcher and its sender checks, so a test can
    // reach a queue limit without sending messages.
    void Fill(int count, int16_t type) {
        for (int i = 0; i < count; ++i) NPC_PushAction(&rec, kJoinerPC, type, i);
    }
};

// The queue has 16 places, and the last is kept for what must not be lost: a keyword stops at 15
// entries, while a reply may take the sixteenth or push out an entry of another kind.
TEST_F(NpcMessages, TheHostQueuesAJoinersRequestsWithinTheQueueLimits) {
    MsgBuilder init(Z4sys_npcinittalk, kNpc);
    init.i32(kJoinerPC);
    FromJoiner(init);
    ASSERT_EQ(rec.npcActQ.count, 1);
    EXPECT_EQ(rec.npcActQ.entries[0].type, ACT_INITTALK);
    EXPECT_EQ(rec.npcActQ.entries[0].from, kJoinerPC);

    // With 15 queued a keyword is dropped, a reply still finds its place.
    rec.npcActQ = NPCActQueue{};
    Fill(15, ACT_INITTALK);
    MsgBuilder talk(Z4sys_npctalk, kNpc);
    // Header 8, three words 12 and a text field of 82 bytes make 102 bytes, the same size as the
    // hand-built keyword further down. The dispatcher is given no length, so the buffer must hold
    // all that the handler reads.
    talk.i32(kJoinerPC).i32(-1).i32(-1).zeros(82);
    FromJoiner(talk);
    EXPECT_EQ(rec.npcActQ.count, 15);
    // A reply is accepted only for a question the host has noted. Without this call the reply
    // would be refused before the queue limit mattered.
    NPCAsked_Note(kNpc, kJoinerPC, 30, 3, kFirstReply);
    FromJoiner(Reply(kNpc, kJoinerPC, 30, 2, kFirstReply));
    ASSERT_EQ(rec.npcActQ.count, 16);
    EXPECT_EQ(rec.npcActQ.entries[15].type, ACT_REPLY);
    EXPECT_EQ(rec.npcActQ.entries[15].resume, 30);
    EXPECT_EQ(rec.npcActQ.entries[15].arg, 2);
    EXPECT_EQ(rec.npcActQ.entries[15].arg2, kFirstReply);

    // With 16 queued a reply takes the place of the last entry of another kind.
    NPCAsked_Note(kNpc, kJoinerPC, 31, 3, kFirstReply);
    FromJoiner(Reply(kNpc, kJoinerPC, 31, 0, kFirstReply));
    ASSERT_EQ(rec.npcActQ.count, 16);
    // Entries 0 to 14 were init entries and 15 the reply for resume 30. Entry 14 is removed, the
    // older reply moves down to 14 and the new one is appended at 15, so the replies keep their
    // order.
    EXPECT_EQ(rec.npcActQ.entries[14].type, ACT_REPLY) << "the last init entry gave way";
    EXPECT_EQ(rec.npcActQ.entries[15].resume, 31);

    // A keyword below the limit arrives with its own copy of the text.
    rec.npcActQ = NPCActQueue{};
    // MsgBuilder has no call for text, so this message is put together by hand: 20 bytes of words,
    // then the 82-byte text field.
    std::vector<uint8_t> bytes(102, 0);
    ByteWriter head;
    head.i32(Z4sys_npctalk);
    head.i32(kNpc);
    head.i32(kJoinerPC);
    head.i32(-1);
    head.i32(7);
    std::memcpy(bytes.data(), head.data().data(), 20);
    // Copies the five letters without a terminator; the zero fill of the buffer ends the string at
    // byte 25.
    std::memcpy(bytes.data() + 20, "river", 5);
    ProcMsg_Dispatch(kJoinerId, Z4sys_npctalk, bytes.data());
    ASSERT_EQ(rec.npcActQ.count, 1);
    EXPECT_EQ(rec.npcActQ.entries[0].type, ACT_TALK);
    EXPECT_EQ(rec.npcActQ.entries[0].arg2, 7);
    ASSERT_NE(rec.npcActQ.entries[0].text, nullptr);
    EXPECT_STREQ(rec.npcActQ.entries[0].text, "river");
}

// Wrong answers come first and the true ones last, which also shows that a refused answer does not
// use up the noted question or the line's key.
TEST_F(NpcMessages, APeersAnswerIsCheckedAgainstWhatTheHostAsked) {
    NPCAsked_Note(kNpc, kJoinerPC, 30, 3, kFirstReply);
    // The key is bound to this NPC, this hero and resume 44. A line return must match all of them,
    // not the key alone.
    const int key = NPCMsgQ_TakeKey(kNpc, kJoinerPC, 44);
    struct Case {
        const char* what;
        MsgBuilder msg;
    };
    const auto mdr = [](int npc, int pc, int resume, int k) {
        MsgBuilder m(Z4sys_npcmdr, npc);
        m.i32(pc).i32(resume).i32(k);
        return m;
    };
    // Each case changes one value of an otherwise valid answer, so the refusal can come only from
    // that value. First reply 2, for example, lies within the four texts and fails only because
    // the question was noted with 1.
    const Case cases[] = {
        {"a resume address never sent", Reply(kNpc, kJoinerPC, 31, 0, kFirstReply)},
        {"a reply beyond the question's", Reply(kNpc, kJoinerPC, 30, 3, kFirstReply)},
        {"a negative reply", Reply(kNpc, kJoinerPC, 30, -1, kFirstReply)},
        {"a first reply outside the NPC's texts", Reply(kNpc, kJoinerPC, 30, 0, 9)},
        {"another question's first reply", Reply(kNpc, kJoinerPC, 30, 0, 2)},
        {"the host's PC", Reply(kNpc, kHostPC, 30, 0, kFirstReply)},
        {"a row without a record", Reply(kNpc + 1, kJoinerPC, 30, 0, kFirstReply)},
        {"a row outside the table", Reply(5000, kJoinerPC, 30, 0, kFirstReply)},
        {"a party row outside the party", Reply(kNpc, 9, 30, 0, kFirstReply)},
        {"a line return for another resume", mdr(kNpc, kJoinerPC, 45, key)},
        {"a line return for another PC", mdr(kNpc, kHostPC, 44, key)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int refusals = NetMsg_RefusalCount();
        FromJoiner(c.msg);
        // Exactly one refusal per message: a handler that refused in two places would count twice
        // and fail here.
        EXPECT_EQ(NetMsg_RefusalCount(), refusals + 1);
        EXPECT_EQ(rec.npcActQ.count, 0);
    }
    // A line return with a key never registered queues nothing, without a word.
    FromJoiner(mdr(kNpc, kJoinerPC, 44, key + 1));
    EXPECT_EQ(rec.npcActQ.count, 0);
    // The true answers are queued, once.
    FromJoiner(mdr(kNpc, kJoinerPC, 44, key));
    // The same key a second time adds no entry, since the first return has used it up; the count
    // of 2 below is this one return and the reply.
    FromJoiner(mdr(kNpc, kJoinerPC, 44, key));
    FromJoiner(Reply(kNpc, kJoinerPC, 30, 2, kFirstReply));
    const int refusals = NetMsg_RefusalCount();
    FromJoiner(Reply(kNpc, kJoinerPC, 30, 2, kFirstReply));
    EXPECT_EQ(NetMsg_RefusalCount(), refusals + 1) << "a question is answered once";
    ASSERT_EQ(rec.npcActQ.count, 2);
    EXPECT_EQ(rec.npcActQ.entries[0].type, ACT_MSGRETURN);
    EXPECT_EQ(rec.npcActQ.entries[0].resume, 44);
    EXPECT_EQ(rec.npcActQ.entries[1].type, ACT_REPLY);
}

// The farewell counts only from a hero who is a partner of the NPC. Two of them in a row leave a
// single exit entry.
TEST_F(NpcMessages, AFarewellIsQueuedOncePerConversation) {
    MsgBuilder bye(Z4sys_npcbye, kNpc);
    bye.i32(kJoinerPC);
    FromJoiner(bye);
    EXPECT_EQ(rec.npcActQ.count, 0) << "not a partner";
    rec.partner[kJoinerPC] = 1;
    FromJoiner(bye);
    FromJoiner(bye);
    ASSERT_EQ(rec.npcActQ.count, 1);
    EXPECT_EQ(rec.npcActQ.entries[0].type, ACT_EXIT);
    // Set when the farewell is received, not when the exit entry is carried out, as no script runs
    // in this test.
    EXPECT_EQ(rec.greetBlock[kJoinerPC], 1);
}

TEST_F(NpcMessages, AJoinerRefusesTheHostsRequestsWithoutEndingTheGame) {
    Joiner();
    struct Case {
        int32_t type;
        const char* text;
    };
    for (const Case& c : {Case{Z4sys_npcinittalk, "ZEM: *ERROR* Non-Controller Received INITTALK!"},
                          Case{Z4sys_npcdonetalk, "ZEM: *ERROR* Non-Controller Received DONETALK!"},
                          Case{Z4sys_npcdonetrade, "ZEM: *ERROR* Non-Controller Received DONETRADE!"},
                          Case{Z4sys_npcbye, "ZORN4: *ERROR* Non-Controller Received BYE!"},
                          Case{Z4sys_reply, "ZORN4: *ERROR* Non-Controller Received REPLY!"}}) {
        MsgBuilder m(c.type, kNpc);
        // The reply reads three more words, 12 bytes, after the hero's row; 16 zero bytes cover
        // that, so one form of message serves all five types.
        m.i32(kJoinerPC).zeros(16);
        // Makes the hero a partner so that an empty queue after the farewell cannot be put down to
        // a missing conversation.
        rec.partner[kJoinerPC] = 1;
        FromHost(m);
        EXPECT_EQ(LogLinesWith(c.text), 1) << c.text;
    }
    EXPECT_EQ(rec.npcActQ.count, 0);
}

TEST_F(NpcMessages, AnNpcsLineGoesToTheListenersOwner) {
    rec.partner[kJoinerPC] = 1;
    NPC_SetCurrent(kNpc, kJoinerPC);
    NPC_Say("Hello", 12, 0, 5, 0, NPCMSG_NONAME);
    ASSERT_EQ(NetSend_Captured().size(), 1u);
    // A copy, not a reference, because the capture is cleared below while these bytes are still
    // needed for the joiner's half.
    const NetSentMessage sent = NetSend_Captured()[0];
    EXPECT_EQ(sent.dest, kJoinerId);
    EXPECT_EQ(sent.type, Z4sys_npcmsg);
    // The fixed part is ten words, 40 bytes, and one partner byte for each of the eight party
    // rows. The text adds 7: a leading byte of value 1, the five letters of Hello and the NUL.
    ASSERT_EQ(sent.bytes.size(), 48u + 7u);
    const std::vector<int32_t> w = Words(sent);
    // Only the first ten words are compared, since partner bytes and text follow them. The eighth,
    // 2, is the key that the joiner's queue holds later.
    EXPECT_EQ(std::vector<int32_t>(w.begin(), w.begin() + 10),
              (std::vector<int32_t>{Z4sys_npcmsg, kNpc, kNpc, kJoinerPC, 12, 0, 5, 2, 0, NPCMSG_NONAME}));
    EXPECT_EQ(sent.bytes[40 + kJoinerPC], 1) << "the partner bytes";
    // The escape ends before the H, which is no hex digit, so the literal is the byte 1 followed
    // by Hello.
    EXPECT_STREQ(reinterpret_cast<const char*>(sent.bytes.data() + 48), "\x01Hello");
    EXPECT_EQ(gNPCMsgQ.count, 0) << "not shown on the host";

    // A text beyond 1023 characters is cut after a warning.
    NetSend_ClearCaptured();
    const std::string longText(1500, 'y');
    NetMsg_NPCMSG(kNpc, longText.c_str(), kNpc, kJoinerPC, 0, 0, -1, 0, 0, NPCMSG_LINE);
    ASSERT_EQ(NetSend_Captured().size(), 1u);
    // Of the 1500 characters 1023 are kept, and the NUL brings the text to 1024 bytes. This call
    // bypasses NPC_Say, so no leading byte is added.
    EXPECT_EQ(NetSend_Captured()[0].bytes.size(), 48u + 1024u);
    EXPECT_EQ(LogLinesWith("ZORN4: NPC MESSAGESIZE EXCEEDED (1500Bytes)"), 1);

    // The joiner queues the line and takes the partner bytes.
    const std::vector<uint8_t> bytes = sent.bytes;
    Joiner();
    // Host and joiner share this record here, so the byte is cleared to prove that the message
    // sets it again.
    rec.partner[kJoinerPC] = 0;
    ProcMsg_Dispatch(kHostId, Z4sys_npcmsg, bytes.data());
    ASSERT_EQ(gNPCMsgQ.count, 1);
    EXPECT_STREQ(gNPCMsgQ.lines[0].text, "\x01Hello");
    EXPECT_EQ(gNPCMsgQ.lines[0].key, 2);
    EXPECT_EQ(rec.partner[kJoinerPC], 1);
    // A line of a kind the NPC system does not end would hold the queue: refused.
    std::vector<uint8_t> odd = bytes;
    // The kind is the tenth word and so begins at byte 9 * 4 = 36.
    odd[36] = 0;  // kind 0
    const int refusals = NetMsg_RefusalCount();
    ProcMsg_Dispatch(kHostId, Z4sys_npcmsg, odd.data());
    EXPECT_EQ(NetMsg_RefusalCount(), refusals + 1);
    EXPECT_EQ(gNPCMsgQ.count, 1);
    // A joiner's scripts send nothing.
    NetSend_ClearCaptured();
    NPC_Say("Quiet", 0, 0, -1, 0, NPCMSG_LINE);
    EXPECT_TRUE(NetSend_Captured().empty());
    // Still the one line that came from the host: on a joiner NPC_Say neither sends nor queues.
    EXPECT_EQ(gNPCMsgQ.count, 1);
}

// State that concerns the whole session goes to destination 0, every player, while a hero's
// registers go to that hero's owner alone.
TEST_F(NpcMessages, NpcStateReachesOnlyOtherMachines) {
    rec.bflags = 0x24;
    rec.cflag[kJoinerPC][3] = 17;
    gPCData[kJoinerPC].npcBytes[5] = 9;
    gPCData[kJoinerPC].npcInts[5] = 123456;
    NetMsg_NPCFLAGS(kNpc);
    NetMsg_NPCCOUNTFLAG(kNpc, kJoinerPC, 3);
    NetMsg_NPCREGS(5, kJoinerPC);
    NetMsg_NPCREGS(5, kHostPC);  // the host's own PC: nothing to send
    // Copied because the messages are replayed after a change of role, which starts the capture
    // afresh.
    const std::vector<NetSentMessage> sent = NetSend_Captured();
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0].dest, 0);
    EXPECT_EQ(Words(sent[0]), (std::vector<int32_t>{Z4sys_npcflags, kNpc, 0x24}));
    EXPECT_EQ(sent[1].dest, 0);
    // On the wire the hero's row comes before the NPC's, the reverse of the call's arguments. The
    // last word is the counter's value, read from the record when the message is sent.
    EXPECT_EQ(Words(sent[1]), (std::vector<int32_t>{Z4sys_npccountflag, kJoinerPC, kNpc, 3, 17}));
    EXPECT_EQ(sent[2].dest, kJoinerId);
    EXPECT_EQ(Words(sent[2]), (std::vector<int32_t>{Z4sys_npcregs, 5, kJoinerPC, 9, 123456}));

    // The host keeps its own state; the joiner takes it.
    rec.bflags = 0;
    rec.cflag[kJoinerPC][3] = 0;
    // Played to the host as if the joiner had sent them. The flags and the counter were zeroed
    // first, so a host that took them would show 0x24 and 17.
    for (const NetSentMessage& m : sent) ProcMsg_Dispatch(kJoinerId, m.type, m.bytes.data());
    EXPECT_EQ(rec.bflags, 0u);
    EXPECT_EQ(rec.cflag[kJoinerPC][3], 0);
    Joiner();
    gPCData[kJoinerPC].npcBytes[5] = 0;
    gPCData[kJoinerPC].npcInts[5] = 0;
    for (const NetSentMessage& m : sent) ProcMsg_Dispatch(kHostId, m.type, m.bytes.data());
    EXPECT_EQ(rec.bflags, 0x24u);
    EXPECT_EQ(rec.cflag[kJoinerPC][3], 17);
    EXPECT_EQ(gPCData[kJoinerPC].npcBytes[5], 9);
    EXPECT_EQ(gPCData[kJoinerPC].npcInts[5], 123456);

    // In single player nothing goes out.
    SinglePlayer();
    NetMsg_NPCFLAGS(kNpc);
    NetMsg_NPCCOUNTFLAG(kNpc, 0, 3);
    NetMsg_NPCREGS(5, kJoinerPC);
    // Starting the role again has emptied the capture, so the three earlier messages do not count
    // here.
    EXPECT_TRUE(NetSend_Captured().empty());
}

// When the hero belongs to the local player, each call does its work at once on this machine and
// nothing is sent, as the empty capture at the end shows.
TEST_F(NpcMessages, TheOwnersHalvesSetTheirWords) {
    SinglePlayer();
    // SetUp gave this hero to the host's id, but SinglePlayer makes the local id 1. Without the
    // new owner the calls would be meant for another player's hero.
    gPCData[0].owner = gNetState.localPlayerId;
    gHud.questPopup = 0;
    std::string error;
    // The pack holds texts for quest 12 and none for quest 13, which gives one accepted and one
    // refused quest. It must be written and opened before the first call.
    ASSERT_TRUE(kit::WriteFileBytes(".", "QUESTTEXT.PAK",
                                    kit::MessagePackBytes({{10120, "Twelve"}, {10122, "Its text"}}), &error));
    QuestText_OpenFile("QUESTTEXT.PAK");
    NetMsg_QUESTLOG(0, 13);
    EXPECT_EQ(gHud.questPopup, 0) << "a quest without its texts is refused";
    NetMsg_QUESTLOG(0, 12);
    EXPECT_EQ(gHud.questPopup, 12);
    QuestText_Close();
    // Starts from a real selection, so that the -1 below shows that opening the choice resets it.
    gHud.traitSelected = 4;
    NetMsg_HERALDRY(0, 3);
    EXPECT_EQ(gHud.traitChoiceOpen, 3);
    EXPECT_EQ(gHud.traitSelected, -1);
    gStayTextBoxRequest = 0;
    NetMsg_TEXTMSG(0, 321, 0);
    EXPECT_EQ(gStayTextBoxRequest, 9);
    EXPECT_EQ(gStayTextBoxText, 321);
    MsgBuilder flag(Z4sys_pcqflag, 0);
    flag.i32(40).i32(2);
    ProcMsg_Dispatch(1, Z4sys_pcqflag, flag.data());
    EXPECT_EQ(gPCData[0].questFlags[40], 2);
    NetMsg_NPCTALKMODE(0, kNpc);
    EXPECT_EQ(gPCActionMode[0], ACTMODE_TALKING);
    EXPECT_EQ(gPCActionSubject[0], kNpc);
    NetMsg_RLOCK(kNpc, 0, 30, 3, kFirstReply);
    // A copy, since the farewell further down clears the lock in the global table.
    const TalkChoiceState lock = gPCTalkChoice[0];
    EXPECT_EQ(lock.active, 1);
    EXPECT_EQ(lock.npc, kNpc);
    EXPECT_EQ(lock.choiceCount, 3);
    EXPECT_EQ(lock.replyRef, 30);
    EXPECT_EQ(lock.replyKey, kFirstReply);
    // The farewell ends the question and the partnership, and the NPC lets go of the PC.
    rec.partner[0] = 1;
    rec.greetBlock[0] = 1;
    rec.pcTimer[0] = 500;
    // Points the NPC at hero row 0, the one who leaves. The farewell must turn this into -1,
    // because 0 is itself a valid row.
    Monster[kNpc].targetRow = 0;
    NetMsg_NPCADIOS(kNpc, 0);
    EXPECT_EQ(gPCTalkChoice[0].active, 0);
    EXPECT_EQ(rec.partner[0] + rec.greetBlock[0] + rec.pcTimer[0], 0);
    EXPECT_EQ(Monster[kNpc].targetRow, -1);
    EXPECT_TRUE(NetSend_Captured().empty());
}

// The counterpart of the test above: the same kind of calls for a hero owned elsewhere only send,
// and leave the host's own screen state alone.
TEST_F(NpcMessages, MessagesForAnotherPlayersPCGoToItsOwner) {
    gHud.questPopup = 0;
    gStayTextBoxRequest = 0;
    gPCActionMode[kJoinerPC] = ACTMODE_STANCE;
    NetMsg_QUESTLOG(kJoinerPC, 12);
    NetMsg_MAPTAG(kJoinerPC, 3, 1);
    NetMsg_HERALDRY(kJoinerPC, 2);
    NetMsg_NPCTALKMODE(kJoinerPC, kNpc);
    NetMsg_NPCKILLSPEECH(kJoinerPC, kNpc);
    NetMsg_PCQFLAG(kJoinerPC, 40, 2);
    // This call takes a player id, where the calls above take a hero's row. Id 0 stands for every
    // player, this machine included.
    NetMsg_TEXTMSG(kJoinerId, 321, 0);
    const std::vector<NetSentMessage> sent = NetSend_Captured();
    const std::vector<int32_t> types = {Z4sys_questlog, Z4sys_maptag,   Z4sys_heraldry, Z4sys_npctalkmode,
                                        Z4sys_npckillspeech, Z4sys_pcqflag, Z4sys_textmsg};
    ASSERT_EQ(sent.size(), types.size());
    for (size_t i = 0; i < sent.size(); ++i) {
        EXPECT_EQ(sent[i].type, types[i]);
        EXPECT_EQ(sent[i].dest, kJoinerId);
    }
    EXPECT_EQ(Words(sent[1]), (std::vector<int32_t>{Z4sys_maptag, kJoinerPC, 3, 1}));
    EXPECT_EQ(gHud.questPopup, 0) << "nothing shown on the host";
    EXPECT_EQ(gPCActionMode[kJoinerPC], ACTMODE_STANCE);
    EXPECT_EQ(gStayTextBoxRequest, 0);

    // A text for every player shows here too; the farewell is applied here and told the owner.
    NetSend_ClearCaptured();
    NetMsg_TEXTMSG(0, 322, 0);
    EXPECT_EQ(gStayTextBoxText, 322);
    rec.partner[kJoinerPC] = 1;
    NetMsg_NPCADIOS(kNpc, kJoinerPC);
    EXPECT_EQ(rec.partner[kJoinerPC], 0);
    // One broadcast for the text and one message to the owner for the farewell; both also took
    // effect here.
    ASSERT_EQ(NetSend_Captured().size(), 2u);
    EXPECT_EQ(NetSend_Captured()[0].dest, 0);
    EXPECT_EQ(NetSend_Captured()[1].dest, kJoinerId);
    EXPECT_EQ(NetSend_Captured()[1].type, Z4sys_npcadios);
}

TEST_F(NpcMessages, AJoinersReplyLockAlsoGoesToTheHostAndKillingTheQueueIsBroadcast) {
    Joiner();
    NetMsg_RLOCK(kNpc, kJoinerPC, 30, 3, kFirstReply);
    EXPECT_EQ(gPCTalkChoice[kJoinerPC].active, 1);
    ASSERT_EQ(NetSend_Captured().size(), 1u);
    EXPECT_EQ(NetSend_Captured()[0].dest, kHostId);
    // Kept before Host() starts a new capture.
    const std::vector<uint8_t> lock = NetSend_Captured()[0].bytes;
    Host();
    ProcMsg_Dispatch(kJoinerId, Z4sys_rlock, lock.data());
    EXPECT_EQ(gPCTalkChoice[kJoinerPC].replyRef, 30);
    // Cleared so that a lock found here afterwards could only have come from the message that
    // names the host's hero.
    gPCTalkChoice[kHostPC] = TalkChoiceState{};
    const int refusals = NetMsg_RefusalCount();
    MsgBuilder stolen(Z4sys_rlock, kNpc);
    stolen.i32(kHostPC).i32(30).i32(3).i32(kFirstReply);
    ProcMsg_Dispatch(kJoinerId, Z4sys_rlock, stolen.data());
    EXPECT_EQ(NetMsg_RefusalCount(), refusals + 1);
    EXPECT_EQ(gPCTalkChoice[kHostPC].active, 0) << "not the joiner's PC";

    NetSend_ClearCaptured();
    NPCMsgQ_Add("gone", kNpc, kHostPC, 0, 0, -1, 0, 0, NPCMSG_LINE);
    // The -1 in place of a hero's row is no single hero: the line queued for row 0 goes as well,
    // and the -1 is passed on unchanged to the other machines.
    NetMsg_NPCKILLMSGQ(kNpc, -1);
    EXPECT_EQ(gNPCMsgQ.count, 0);
    ASSERT_EQ(NetSend_Captured().size(), 1u);
    EXPECT_EQ(NetSend_Captured()[0].dest, 0);
    EXPECT_EQ(Words(NetSend_Captured()[0]), (std::vector<int32_t>{Z4sys_npckillmsgq, kNpc, -1}));
}

}  // namespace

TEST_F(NpcMessages, AJoinerClosingItsTalkWithAQuestionOpenEndsTheHostsReplyLock) {
    // The host asked the joiner's hero a question; the joiner's machine locked its replies and
    // told the host. The joiner closes the talk window (Escape) without an answer: the host's
    // lock ends too, whatever became of the NPC meanwhile, and the hero's next keyword is heard.
    // Only an NPC still in the world hears the close.
    struct Case {
        const char* what;
        bool inUse;
        bool record;
    };
    for (const Case c : {Case{"still there", true, true}, Case{"left the world", false, true},
                         Case{"left the world, its record freed", false, false}}) {
        SCOPED_TRACE(c.what);
        // Every case needs a fresh record, row and queue, since the case before may have left the
        // row unused or its record pointer null.
        SetUp();
        NPCAsked_Note(kNpc, kJoinerPC, 30, 3, kFirstReply);
        Joiner();
        NetMsg_RLOCK(kNpc, kJoinerPC, 30, 3, kFirstReply);
        const std::vector<NetSentMessage> lock = NetSend_Captured();
        // Separates the lock from what follows, so that sent holds only what closing the window
        // produces.
        NetSend_ClearCaptured();
        Monster[kNpc].inUse = c.inUse ? 1 : 0;
        if (!c.record) Monster[kNpc].npc = nullptr;
        // Closing the window finds its NPC through the hero's mode and subject. SetUp does not
        // reset these two, so each case sets them itself.
        gPCActionMode[kJoinerPC] = ACTMODE_TALKING;
        gPCActionSubject[kJoinerPC] = kNpc;
        TalkWindow_End(kJoinerPC);
        EXPECT_EQ(gPCTalkChoice[kJoinerPC].active, 0);
        const std::vector<NetSentMessage> sent = NetSend_Captured();
        Host();
        const int refusals = NetMsg_RefusalCount();
        ASSERT_EQ(lock.size(), 1u);
        // The joiner's close has already cleared the shared lock. Delivering the kept lock message
        // now puts the host in the state it would have on its own machine, even when the NPC has
        // left the world.
        ProcMsg_Dispatch(kJoinerId, lock[0].type, lock[0].bytes.data());
        ASSERT_EQ(gPCTalkChoice[kJoinerPC].active, 1);
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].dest, kHostId);
        EXPECT_EQ(sent[0].type, Z4sys_npcdonetalk);
        ProcMsg_Dispatch(kJoinerId, sent[0].type, sent[0].bytes.data());
        EXPECT_EQ(gPCTalkChoice[kJoinerPC].active, 0) << "the host's lock ended";
        // Covers both messages: neither the late lock nor the close for a departed NPC counts as a
        // refusal.
        EXPECT_EQ(NetMsg_RefusalCount(), refusals);
        if (c.inUse) {
            ASSERT_EQ(rec.npcActQ.count, 1);
            EXPECT_EQ(rec.npcActQ.entries[0].type, ACT_DONETALK);
        } else {
            // Still readable with the record "freed", because only the row's pointer was set to
            // null; rec itself belongs to the fixture.
            EXPECT_EQ(rec.npcActQ.count, 0);
        }
    }
}

TEST_F(NpcMessages, AClosedTalkWithRowsOutOfTheirTablesOrAnotherPlayersHeroIsDropped) {
    // The host holds the joiner's reply lock; a close naming a row beyond its table, or a hero
    // the sender does not own, is dropped with a log line and ends no lock.
    struct Case {
        int npc;
        int pc;
    };
    // The first row below and the first row above each table, then a valid row that belongs to the
    // other player. In each case the other value is valid.
    for (const Case c : {Case{-1, kJoinerPC}, Case{MAX_MONSTER, kJoinerPC}, Case{kNpc, -1}, Case{kNpc, kPartySize},
                         Case{kNpc, kHostPC}}) {
        SCOPED_TRACE(testing::Message() << "NPC row " << c.npc << ", party row " << c.pc);
        // Both locks name the very NPC row of the message, so a handler that compared rows before
        // checking them would end one and fail the test.
        for (int pc : {kHostPC, kJoinerPC}) {
            gPCTalkChoice[pc] = TalkChoiceState{};
            gPCTalkChoice[pc].active = 1;
            gPCTalkChoice[pc].npc = static_cast<int16_t>(c.npc);
        }
        const int refusals = NetMsg_RefusalCount();
        MsgBuilder done(Z4sys_npcdonetalk, c.npc);
        done.i32(c.pc);
        FromJoiner(done);
        EXPECT_EQ(NetMsg_RefusalCount(), refusals + 1);
        EXPECT_EQ(gPCTalkChoice[kHostPC].active, 1);
        EXPECT_EQ(gPCTalkChoice[kJoinerPC].active, 1);
        EXPECT_EQ(rec.npcActQ.count, 0);
    }
}

TEST_F(NpcMessages, APCLineFromAPeerIsSaidOnlyWhenItsPackHoldsIt) {
    std::string error;
    // The pack is chosen by race: race 0 here matches the hero's race set below, and the file must
    // exist before PCTalk_Load reads it.
    ASSERT_TRUE(kit::WriteFileBytes(".", kit::TalkPackName(0), kit::MessagePackBytes({{5, "I need rest."}}), &error))
        << error;
    gPCData[kHostPC].race = 0;
    PCTalk_Load(kHostPC);
    // Sends a line for the host's hero in the joiner's name; only the line's id varies, so the two
    // calls differ in nothing but whether the pack holds it.
    const auto talk = [](int id) {
        MsgBuilder msg(Z4sys_pctalk, kHostPC);
        msg.i32(id).i32(0).zeros(12);
        ProcMsg_Dispatch(kJoinerId, Z4sys_pctalk, msg.data());
    };
    const int refusals = NetMsg_RefusalCount();
    talk(77);
    EXPECT_EQ(NetMsg_RefusalCount(), refusals + 1) << "a line the pack lacks is refused, not fatal";
    EXPECT_EQ(gNPCMsgQ.count, 0);
    talk(5);
    EXPECT_EQ(NetMsg_RefusalCount(), refusals + 1);
    ASSERT_EQ(gNPCMsgQ.count, 1);
    // Searched for instead of compared, so the test does not depend on what the queue puts around
    // the pack's words.
    EXPECT_NE(std::strstr(gNPCMsgQ.lines[0].text, "I need rest."), nullptr);
    // The loaded pack belongs to the hero's row, not to the fixture, and TearDown does not release
    // it.
    PCTalk_Free(kHostPC);
}
