// The hit-reaction and status messages across machines: the end of a block, afflictions,
// status texts, the push of a hit and fall damage, each through the capture seam.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "characters/pc_record.h"
#include "creatures/monster_data.h"
#include "net/combat_messages.h"
#include "net/msg_dispatch.h"
#include "net/msg_gate.h"
#include "net/msg_types.h"
#include "net_msg_build.h"
#include "net_roles.h"
#include "shell/status_lines.h"

namespace {

using namespace nettest;

// A third player, neither host nor owner of the hero, used to show that its messages about that
// hero are dropped.
constexpr int32_t kOtherJoinerId = 0x3303;
constexpr int kRow = 2;

// Each test builds or captures a message in one role, then switches role and delivers it, so a
// single process plays sender and receiver. The hero in kRow belongs to the joiner unless a test
// changes the owner.
class CombatMessages : public ::testing::Test {
protected:
    void SetUp() override {
        SinglePlayer();
        for (int row : {0, kRow, 9}) {
            Monster[row] = MonsterData{};
            Monster[row].inUse = 1;
        }
        // All records are cleared because they are globals shared by the tests; the owner is set
        // afterwards, or the clearing would wipe it.
        for (PCRecord& pc : gPCData) pc = PCRecord{};
        gPCData[kRow].owner = kJoinerId;
    }
    void TearDown() override { NetSend_StopCapture(); }

    // The one message captured, copied (the roles clear the capture).
    static NetSentMessage Only() {
        // EXPECT_EQ records a failure but carries on, and ASSERT_EQ cannot be used in a function
        // that returns a value. The next line therefore has to cope with an empty capture itself.
        EXPECT_EQ(NetSend_Captured().size(), 1u);
        return NetSend_Captured().empty() ? NetSentMessage{} : NetSend_Captured()[0];
    }
    // Delivers a captured message with its own type and size; `from` is the player it is said to
    // come from, which the ownership checks depend on.
    static void Receive(int32_t from, const NetSentMessage& m) {
        NetMsg_Receive(from, m.type, m.bytes.data(), static_cast<int32_t>(m.bytes.size()));
    }
};

}  // namespace

// A block counts as running when either the body state or the action state is 5. Without one, the
// message must leave the row as it is.
TEST_F(CombatMessages, ABlockEndChangesOnlyARowThatStillBlocks) {
    struct Case {
        const char* name;
        bool host;  // the receiving machine
        int16_t body, action;
        bool changed;
    } cases[] = {
        {"joiner, blocking body", false, 5, 0, true},
        {"joiner, blocking action", false, 0, 5, true},
        {"host, blocking body", true, 5, 0, true},
        {"joiner, no block", false, 1, 2, false},
        {"host, no block", true, 0, 3, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TwoPlayers(c.host);
        MonsterData& m = Monster[kRow];
        m.bodyState = c.body;
        m.actionState = c.action;
        // Cleared in each case, so the 7, 8, 100 and 200 of the message cannot be left over from
        // the case before.
        m.moveState = m.actionSubState = 0;
        m.bodyTimer = m.actionTimer = 0;
        // Four 16-bit states come first (body, action, move, action sub-state), then the two
        // 32-bit timers for body and action.
        const MsgBuilder msg = MsgBuilder(Z4sys_blockend, kRow).i16(1).i16(0).i16(7).i16(8).i32(100).i32(200);
        NetMsg_Receive(c.host ? kJoinerId : kHostId, Z4sys_blockend, msg.data(), kMsgBlockEndSize);
        if (!c.changed) {
            EXPECT_EQ(m.bodyState, c.body);
            EXPECT_EQ(m.actionState, c.action);
            EXPECT_EQ(m.moveState, 0);
            EXPECT_EQ(m.bodyTimer, 0);
            continue;
        }
        // The joiner takes body state 1 from the message while the host stays at 5; the other
        // fields are taken over on both.
        EXPECT_EQ(m.bodyState, c.host ? c.body : 1) << "the host keeps its body state";
        EXPECT_EQ(m.actionState, 0);
        EXPECT_EQ(m.moveState, 7);
        EXPECT_EQ(m.actionSubState, 8);
        EXPECT_EQ(m.bodyTimer, 100);
        EXPECT_EQ(m.actionTimer, 200);
    }
}

TEST_F(CombatMessages, ABlockEndGoesToTheNamedPlayerOnlyAndOnlyFromItsHeroesSpeakers) {
    Monster[kRow].bodyState = 5;
    NetMsg_BLOCKEND(kJoinerId, kRow);  // single player: nobody to tell
    Host();
    NetMsg_BLOCKEND(kHostId, kRow);  // never to this machine
    EXPECT_TRUE(NetSend_Captured().empty());
    NetMsg_BLOCKEND(kJoinerId, kRow);
    // Kept as a copy, since it is delivered again below as if a different player had sent it.
    const NetSentMessage sent = Only();
    EXPECT_EQ(sent.dest, kJoinerId);
    EXPECT_EQ(static_cast<int32_t>(sent.bytes.size()), kMsgBlockEndSize);
    // A third player cannot end the block of the joiner's hero on the host.
    gNetPlayerTable.playerId[2] = kOtherJoinerId;
    gNetPlayerTable.location[2] = PLOC_WORLD;
    // Set after the message was built, so the 900 would be overwritten if the message were
    // applied.
    Monster[kRow].actionTimer = 900;
    const int refusals = NetMsg_RefusalCount();
    Receive(kOtherJoinerId, sent);
    EXPECT_GT(NetMsg_RefusalCount(), refusals);
    EXPECT_EQ(Monster[kRow].actionTimer, 900);
}

TEST_F(CombatMessages, AfflictionsReachEveryMachineAndAHeroesRecord) {
    MonsterData& m = Monster[kRow];
    // Gives each slot its own nonzero value, 1, 11, 21 and so on, so that a swapped or missing
    // slot shows.
    for (int i = 0; i < kMonsterStatuses; ++i) m.statuses[i].value = 10 * i + 1;
    // 0.5 and 2.0 are exact in binary, so they can be compared for equality after the trip.
    m.animSpeed[0] = 0.5f;
    m.animSpeed[1] = 2.0f;
    m.poisonTimer = 4321;
    NetMsg_AFFLI(kRow);
    EXPECT_TRUE(NetSend_Captured().empty()) << "alone: nothing to send";
    Host();
    NetMsg_AFFLI(kRow);
    const NetSentMessage sent = Only();
    EXPECT_EQ(sent.dest, 0);
    EXPECT_EQ(static_cast<int32_t>(sent.bytes.size()), kMsgAffliSize);

    Joiner();
    // Changes this machine's copy first; sender and receiver share the same row, and unchanged
    // fields would match even if nothing had been applied.
    m.statuses[3].value = 0;
    m.animSpeed[0] = m.animSpeed[1] = 1.0f;
    m.poisonTimer = 0;
    Receive(kHostId, sent);
    for (int i = 0; i < kMonsterStatuses; ++i) EXPECT_EQ(m.statuses[i].value, 10 * i + 1);
    EXPECT_EQ(m.animSpeed[0], 0.5f);
    EXPECT_EQ(m.animSpeed[1], 2.0f);
    EXPECT_EQ(m.poisonTimer, 4321);
    // Slot 15 was filled with 10 * 15 + 1 = 151.
    EXPECT_EQ(gPCData[kRow].statuses[15], 151) << "a hero's record follows";
    EXPECT_EQ(gPCData[kRow].poisonTimer, 4321);

    // A speed that is no number, or another player's word for the joiner's hero, is dropped.
    std::vector<uint8_t> bad = sent.bytes;
    const float nan = std::nanf("");
    // Overwrites one speed inside an otherwise valid message, so that the bad number is the only
    // reason to drop it.
    std::memcpy(bad.data() + 72, &nan, 4);
    m.animSpeed[0] = 1.0f;
    NetMsg_Receive(kHostId, Z4sys_affli, bad.data(), kMsgAffliSize);
    // NaN is not equal to anything, so this check would also fail if it had been stored.
    EXPECT_EQ(m.animSpeed[0], 1.0f);
    Host();
    gNetPlayerTable.playerId[2] = kOtherJoinerId;
    gNetPlayerTable.location[2] = PLOC_WORLD;
    // The message still carries 4321; a timer that stays 0 shows it was not applied.
    m.poisonTimer = 0;
    Receive(kOtherJoinerId, sent);
    EXPECT_EQ(m.poisonTimer, 0);
}

TEST_F(CombatMessages, AStatusTextArrivesCutToItsFirst255Characters) {
    struct Case {
        size_t length;
        size_t sent;
    } cases[] = {{10, 10}, {255, 255}, {300, 255}};
    for (const Case& c : cases) {
        std::string text;
        // The letters repeat every 26 characters, so a text shifted by a few places would not
        // match.
        for (size_t i = 0; i < c.length; ++i) text += static_cast<char>('a' + i % 26);
        Host();
        NetMsg_STATMSG(kRow, text.c_str());
        const NetSentMessage sent = Only();
        EXPECT_EQ(sent.dest, kJoinerId) << "to the hero's owner";
        // The closing zero byte is sent too: a text of 300 characters gives the head plus 255 + 1
        // bytes.
        ASSERT_EQ(sent.bytes.size(), kMsgStatMsgHeadSize + c.sent + 1) << c.length;
        // The text starts at byte 8, after the type and the row, and is read up to its zero byte.
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(sent.bytes.data()) + 8), text.substr(0, c.sent));
        Joiner();
        gStatusBottom.count = 0;
        Receive(kHostId, sent);
        // The status line can be shorter than the message: it holds kOnScreenTextBytes with the
        // closing zero, so one character less is compared.
        EXPECT_EQ(std::string(StatusText_Last()), text.substr(0, kOnScreenTextBytes - 1)) << c.length;
    }
    // In single player the owner is this machine: shown at once, nothing sent.
    SinglePlayer();
    gPCData[0].owner = 1;
    gStatusBottom.count = 0;
    // Read as a format, this would look for arguments that were never passed; it must come out
    // character for character.
    NetMsg_STATMSG(0, "%s%n");
    EXPECT_STREQ(StatusText_Last(), "%s%n") << "never a format";
    EXPECT_TRUE(NetSend_Captured().empty());
}

TEST_F(CombatMessages, APushGoesToTheOwnerWhoAloneAppliesIt) {
    const float dir[3] = {0.0f, 0.0f, 1.0f};
    Host();
    NetMsg_BLASTPC(kRow, dir, 3000.0f);
    const NetSentMessage sent = Only();
    EXPECT_EQ(sent.dest, kJoinerId);
    EXPECT_EQ(static_cast<int32_t>(sent.bytes.size()), kMsgBlastPCSize);
    Joiner();
    // Cleared so that the force of 3000 can only come from the received message.
    Monster[kRow].knockBack = KnockBackState{};
    Receive(kHostId, sent);
    EXPECT_EQ(Monster[kRow].knockBack.force, 3000.0f);
    // Not this machine's hero: dropped.
    gPCData[kRow].owner = kHostId;
    // Removes the push just applied. The row is marked in use again, which leaves the changed
    // owner as the reason for the drop.
    Monster[kRow] = MonsterData{};
    Monster[kRow].inUse = 1;
    Receive(kHostId, sent);
    EXPECT_EQ(Monster[kRow].knockBack.force, 0.0f);
}

TEST_F(CombatMessages, FallDamageGoesToTheHostFromTheHeroesOwnerOnly) {
    const float at[3] = {100000.0f, 0.0f, 100000.0f};
    Joiner();
    NetMsg_FALLDAM(kRow, 20, FALLDAM_NO_DAMAGE | FALLDAM_STUN, 1500, at);
    const NetSentMessage sent = Only();
    EXPECT_EQ(sent.dest, kHostId);
    EXPECT_EQ(static_cast<int32_t>(sent.bytes.size()), kMsgFallDamSize);
    // The message order differs from the argument order: the 1500 is written before the flags,
    // although the call takes the flags first.
    const MsgBuilder want =
        MsgBuilder(Z4sys_falldam, kRow).i32(20).i32(1500).i32(FALLDAM_NO_DAMAGE | FALLDAM_STUN).f32x3(at);
    EXPECT_EQ(sent.bytes, want.bytes());
    NetSend_ClearCaptured();
    // The owner and the role are unchanged, so the unused row alone keeps this message from being
    // sent.
    Monster[kRow].inUse = 0;
    NetMsg_FALLDAM(kRow, 20, 0, 0, at);
    EXPECT_TRUE(NetSend_Captured().empty()) << "only for a row in use";

    // The host takes it from the hero's owner only.
    Host();
    Monster[kRow].inUse = 1;
    Monster[kRow].hitPoints = 50;
    gNetPlayerTable.playerId[2] = kOtherJoinerId;
    gNetPlayerTable.location[2] = PLOC_WORLD;
    // Carries damage 20 without FALLDAM_NO_DAMAGE, so the 50 hit points staying as they are shows
    // that the message was dropped.
    const MsgBuilder hurt = MsgBuilder(Z4sys_falldam, kRow).i32(20).i32(0).i32(0).f32x3(at);
    NetMsg_Receive(kOtherJoinerId, Z4sys_falldam, hurt.data(), kMsgFallDamSize);
    EXPECT_EQ(Monster[kRow].hitPoints, 50);
    // A joiner drops it: the host decides.
    Joiner();
    // The same bytes now come from the host itself, and the joiner still leaves the hit points
    // alone.
    NetMsg_Receive(kHostId, Z4sys_falldam, hurt.data(), kMsgFallDamSize);
    EXPECT_EQ(Monster[kRow].hitPoints, 50);
}
