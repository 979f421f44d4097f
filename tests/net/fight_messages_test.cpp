// The fight messages: requests reach the host's handler at once on this machine and go to
// the host from a joiner; the answer, the target, the experience award and the hit texts go
// to the hero's owner. Every message keeps the size its type is gated to.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>

#include "characters/pc_record.h"
#include "characters/spoke_character_services.h"
#include "creatures/monster_data.h"
#include "net/fight_messages.h"
#include "net/msg_dispatch.h"
#include "net/msg_types.h"
#include "net/pc_action_request.h"
#include "net_msg_build.h"
#include "net_roles.h"
#include "render/string_files.h"
#include "shell/status_lines.h"
#include "tools/kit/datakit.h"
#include "tools/kit/text_files.h"

namespace {

using namespace nettest;

// Sets up a small fight in the global tables and follows each message from its NetMsg_ call to the
// state its handler leaves. Rows 0, 1 and 3 are heroes owned by player 1 and row 9 is a creature,
// all without a target. One process plays both ends: a test sends in one role, keeps a copy of the
// captured bytes, switches role and dispatches them, so sender and receiver share the same rows.
// State left by the sending side must therefore be wiped wherever it could pass for a received
// value.
class FightMessages : public ::testing::Test {
protected:
    void SetUp() override {
        SinglePlayer();
        for (int row : {0, 1, 3, 9}) {
            Monster[row] = MonsterData{};
            Monster[row].inUse = 1;
            Monster[row].targetRow = -1;
        }
        for (int row : {0, 1, 3}) gPCData[row].owner = 1;
        PCRequest_ClearAll();
        gFloatTextCount = 0;
    }
};

}  // namespace

// A power attack takes the row's combo code 42 as subCode and its finisher code 3 as value, while
// a plain fight request leaves both at 0. Local and joiner cases end in the same checks, so the
// wire path must store just what the direct path does.
TEST_F(FightMessages, RequestsAreStoredAtOnceOnThisMachineAndSentFromAJoiner) {
    Monster[0].comboCode = 42;
    Monster[0].finisherCode = 3;
    struct Case {
        bool joiner;
        int kind, subCode, value;
        bool power;
    };
    for (const Case c : {Case{false, PCREQ_FIGHT, 0, 0, false}, Case{false, PCREQ_POWERATTACK, 42, 3, true},
                         Case{true, PCREQ_FIGHT, 0, 0, false}, Case{true, PCREQ_POWERATTACK, 42, 3, true}}) {
        if (c.joiner) {
            Joiner();
            gPCData[0].owner = kJoinerId;
        } else {
            SinglePlayer();
        }
        // The requests of the previous case would otherwise satisfy this one, and its capture
        // would spoil the count of one message.
        PCRequest_ClearAll();
        NetSend_ClearCaptured();
        if (c.power)
            NetMsg_POWERATTACK(0, 9);
        else
            NetMsg_FIGHT(0, 9);
        EXPECT_EQ(gPCBusy[0], 0) << "a fight request leaves the hero free until its answer";
        if (c.joiner) {
            // Nothing may be stored on the joiner's side. The request that appears later then
            // comes from the host's handling of the bytes.
            EXPECT_EQ(gPCActionRequests[0].kind, PCREQ_NONE);
            ASSERT_EQ(NetSend_Captured().size(), 1u);
            const NetSentMessage m = NetSend_Captured()[0];  // a copy: the roles below clear the capture
            EXPECT_EQ(m.dest, kHostId);
            EXPECT_EQ(m.type, c.power ? Z4sys_powerattack : Z4sys_fight);
            EXPECT_EQ(static_cast<int32_t>(m.bytes.size()), c.power ? kMsgPowerAttackSize : kMsgFightSize);
            // The host stores what arrives.
            Host();
            // The sender has to be the joiner, who was made owner of hero 0 above.
            ProcMsg_Dispatch(kJoinerId, m.type, m.bytes.data());
        }
        const PCActionRequest r = gPCActionRequests[0];
        EXPECT_EQ(r.kind, c.kind);
        EXPECT_EQ(r.subCode, c.subCode);
        EXPECT_EQ(r.target, 9);
        EXPECT_EQ(r.value, c.value);
        EXPECT_EQ(Monster[0].targetRow, 9);
    }
}

TEST_F(FightMessages, TheAnswerCarriesTheCombatStateToTheOwner) {
    MonsterData& m = Monster[3];
    m.actionState = ACTION_ATTACKING;
    m.actionTimer = 700;
    m.comboCode = 61;
    m.comboDelay = 400;
    m.comboWindow = 300;
    m.finisherCode = 64;
    m.finisherWindow = 700;
    m.targetRow = 9;
    gPCData[3].owner = kJoinerId;
    Host();
    NetSend_ClearCaptured();
    NetMsg_FIGHTACK(3);
    ASSERT_EQ(NetSend_Captured().size(), 1u);
    const NetSentMessage sent = NetSend_Captured()[0];
    EXPECT_EQ(sent.dest, kJoinerId);
    EXPECT_EQ(static_cast<int32_t>(sent.bytes.size()), kMsgFightAckSize);

    Joiner();
    // The row still holds the values that were just sent, so it is emptied first; without this the
    // checks below would pass even if the handler did nothing.
    m = MonsterData{};
    m.inUse = 1;
    m.targetRow = -1;
    // Set to busy so that the answer's release of the hero can be seen.
    gPCBusy[3] = 1;
    ProcMsg_Dispatch(kHostId, sent.type, sent.bytes.data());
    EXPECT_EQ(m.actionState, ACTION_ATTACKING);
    EXPECT_EQ(m.actionTimer, 700);
    EXPECT_EQ(m.comboCode, 61);
    EXPECT_EQ(m.finisherCode, 64);
    EXPECT_EQ(m.targetRow, 9);
    EXPECT_EQ(m.engaged, 1);
    EXPECT_EQ(gPCBusy[3], 0);
}

TEST_F(FightMessages, HitTextsGoToTheHeroInvolvedOrNowhere) {
    struct Case {
        int attacker, target;
        int shownOver;  // -1: no text
    };
    // The text appears over the target when a hero is on either side: hero 3 hitting 9 shows over
    // 9, and 9 hitting hero 1 shows over 1. Two creatures give no text, and neither does an
    // attacker of -1, even against a hero.
    for (const Case c : {Case{3, 9, 9}, Case{9, 1, 1}, Case{9, 10, -1}, Case{-1, 1, -1}}) {
        gFloatTextCount = 0;
        NetMsg_HITMSG(c.attacker, c.target, -1, "12");
        if (c.shownOver < 0) {
            EXPECT_EQ(gFloatTextCount, 0) << c.attacker << " " << c.target;
        } else {
            ASSERT_EQ(gFloatTextCount, 1) << c.attacker << " " << c.target;
            EXPECT_EQ(gFloatText[0].row, c.shownOver);
            EXPECT_STREQ(gFloatText[0].text, "12");
        }
    }
    // A hero of another player: the text goes to its owner, cut to 255 characters.
    gPCData[3].owner = kJoinerId;
    Host();
    NetSend_ClearCaptured();
    gFloatTextCount = 0;
    const std::string longText(400, 'x');
    NetMsg_HITMSG(3, 9, 27, longText.c_str());
    EXPECT_EQ(gFloatTextCount, 0);
    ASSERT_EQ(NetSend_Captured().size(), 1u);
    EXPECT_EQ(NetSend_Captured()[0].dest, kJoinerId);
    // Of the 400 characters 255 remain, and the terminating zero makes 256 bytes after the head.
    // The message is as long as its text, not a fixed size.
    EXPECT_EQ(static_cast<int32_t>(NetSend_Captured()[0].bytes.size()), kMsgHitMsgHeadSize + 256);
}

TEST_F(FightMessages, ABadRowInAReceivedMessageIsDropped) {
    Host();
    // Row 12 is not a hero's, so it must not be used as an index for a request. All the request
    // slots are searched afterwards, so a write to a wrong one would be noticed too.
    const MsgBuilder fight = MsgBuilder(Z4sys_fight, 12).i32(9).zeros(24);
    ProcMsg_Dispatch(kJoinerId, Z4sys_fight, fight.data());
    for (const PCActionRequest& r : gPCActionRequests) EXPECT_EQ(r.kind, PCREQ_NONE);
    Joiner();
    const MsgBuilder target = MsgBuilder(Z4sys_target, 3).i32(9999).i32(1);
    // The joiner owns hero 3, which leaves the target 9999 as the only reason to drop the message.
    gPCData[3].owner = kJoinerId;
    ProcMsg_Dispatch(kHostId, Z4sys_target, target.data());
    EXPECT_EQ(Monster[3].targetRow, -1);
    EXPECT_EQ(LogLinesWith("ProcMsg_TARGET: target 9999 refused"), 1);
}

// The award's line is system text 5005 filled with the amount. The text comes from the string
// file, so it is never a format: any other conversion in it stays as written.
TEST_F(FightMessages, TheAwardLineFillsItsTextAndNeverFormatsIt) {
    struct Case {
        const char* text;
        const char* line;
    };
    // The first %d takes the amount, the first %s drops out and %% becomes a single percent sign;
    // what is left stays as text. So "%d%% more, %d%s" with 250 gives "250% more, %d", and %n is
    // never acted on.
    for (const Case c : {Case{"You gain %d experience.", "You gain 250 experience."}, Case{"%s%s%n", "%s%n"},
                         Case{"%d%% more, %d%s", "250% more, %d"}}) {
        std::map<int32_t, std::string> texts = kit::DemoSystemStrings();
        texts[5005] = c.text;
        std::string error;
        ASSERT_TRUE(kit::WriteFileBytes(".", "Z4STRING.DAT", kit::StringFileBytes(texts), &error)) << error;
        // The strings already in memory are released before loading, so that the line is built
        // from the file just written.
        SysString_Free();
        LoadSTRINGS();
        Joiner();
        gPCData[3].owner = kJoinerId;
        // 2000 is the new experience total that the hero's record takes, and 250 is the amount
        // shown in the line.
        const MsgBuilder award = MsgBuilder(Z4sys_awardexp, 3).i32(1000).i32(2000).i32(250).i32(4).i32(0).i32(0).i32(0);
        ProcMsg_Dispatch(kHostId, Z4sys_awardexp, award.data());
        EXPECT_STREQ(StatusText_Last(), c.line) << c.text;
        const int32_t experience = gPCData[3].experience;
        EXPECT_EQ(experience, 2000);
    }
}

// The two words are treated as a pair. If either sent word is 0, both are cleared; otherwise they
// are taken only when the row's own pair has a 0 in it. A row with 7 and 300 therefore ignores a
// sent 5 and 500, but a row with 7 and 0 takes both.
TEST_F(FightMessages, TheAnswersFinisherWordsClearBothOrFillOnlyAnEmptyPair) {
    struct Case {
        const char* name;
        int32_t rowCode, rowWindow;  // the row's two finisher words before
        int32_t sentCode, sentWindow;
        int32_t code, window;  // after
    } cases[] = {
        {"a sent 0 code clears both", 7, 300, 0, 500, 0, 0},
        {"a sent 0 window clears both", 7, 300, 5, 0, 0, 0},
        {"an empty code takes both", 0, 300, 5, 500, 5, 500},
        {"an empty window takes both", 7, 0, 5, 500, 5, 500},
        {"a full pair stays", 7, 300, 5, 500, 7, 300},
    };
    for (const Case& c : cases) {
        MonsterData& m = Monster[3];
        m.finisherCode = c.rowCode;
        m.finisherWindow = c.rowWindow;
        // The combat head (26 bytes), combo code, delay and window, the finisher pair, target
        // and combat counter.
        const MsgBuilder msg =
            MsgBuilder(Z4sys_fightack, 3).zeros(26).i16(0).i32(0).i32(0).i32(c.sentCode).i32(c.sentWindow).i32(-1).i32(0);
        // The handler reads fields at fixed places, so a wrong size here would mean shifted words
        // and misleading results below.
        ASSERT_EQ(static_cast<int32_t>(msg.bytes().size()), kMsgFightAckSize);
        ProcMsg_RunLocal(Z4sys_fightack, msg.data());
        EXPECT_EQ(m.finisherCode, c.code) << c.name;
        EXPECT_EQ(m.finisherWindow, c.window) << c.name;
    }
}
