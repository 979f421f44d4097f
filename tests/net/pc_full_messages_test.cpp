// The whole heroes a host gathers before it saves a network game: asking the owner, the
// owner's answer, and the answers the host refuses, through the capture seam.
#include "net/pc_full_messages.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "characters/item_def.h"
#include "characters/pc_stats.h"
#include "characters/roster.h"
#include "characters/spell_table.h"
#include "net/msg_dispatch.h"
#include "net/msg_gate.h"
#include "net/msg_types.h"
#include "net/net_message.h"
#include "net_msg_build.h"
#include "net_roles.h"
#include "shell/byte_io.h"
#include "shell/debug_log.h"
#include "tests/support/new_game.h"

namespace {

using namespace nettest;

constexpr int kHostRow = 0, kJoinerRow = 1;

std::vector<uint8_t> RecordBytes(const PCRecord& pc) {
    std::vector<uint8_t> bytes;
    PCRecord_ToBytes(pc, &bytes);
    return bytes;
}

std::vector<uint8_t> Ack(int32_t row, int32_t length, int32_t owner, int32_t sender, const PCRecord& pc) {
    MsgBuilder b(Z4sys_pcfullack, row);
    b.i32(length).i32(owner).i32(sender);
    std::vector<uint8_t> m = b.bytes();
    const std::vector<uint8_t> record = RecordBytes(pc);
    m.insert(m.end(), record.begin(), record.end());
    return m;
}

class PCFull : public ::testing::Test {
protected:
    void SetUp() override {
        vxtest::HeroTables();
        DebugLog_Clear();
        NetMsg_GateResetLog();
        for (int32_t& f : gPCFullReceived) f = 0;
    }
    void TearDown() override { NetSend_StopCapture(); }
    // The host's hero in row 0, the joiner's in row 1.
    static void Heroes() {
        gPCData[kHostRow] = vxtest::ReadyHero();
        gPCData[kHostRow].owner = kHostId;
        gPCData[kJoinerRow] = vxtest::ReadyHero(2);
        gPCData[kJoinerRow].owner = kJoinerId;
    }
    static PCRecord RosterSlot2() {
        PCRecord pc{};
        EXPECT_EQ(Roster_ReadHero(&pc, 2), 2);
        return pc;
    }
};

}  // namespace

// The host's own hero is kept in the roster and counted at once; a joiner's is asked of its
// owner; nothing goes out from a joiner, for a row outside the party, or to nobody.
TEST_F(PCFull, TheHostAsksEachOwner) {
    struct Case {
        const char* what;
        void (*role)();
        int row;
        int sent;
        int32_t received;  // the row's flag afterwards
    } cases[] = {
        {"the host's own hero", Host, kHostRow, 0, 1},
        {"the joiner's hero", Host, kJoinerRow, 1, 0},
        {"a joiner's hero without the joiner", LoneHost, kJoinerRow, 0, 0},
        {"a joiner asks nothing", Joiner, kJoinerRow, 0, 0},
        {"a row outside the party", Host, 8, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.role();
        Heroes();
        for (int32_t& f : gPCFullReceived) f = 0;
        NetMsg_PCFULL(c.row);
        ASSERT_EQ(NetSend_Captured().size(), static_cast<size_t>(c.sent));
        if (c.row < kPartySize) {
            EXPECT_EQ(gPCFullReceived[c.row], c.received);
        }
        if (c.sent) {
            const NetSentMessage& m = NetSend_Captured()[0];
            EXPECT_EQ(m.dest, kJoinerId);
            EXPECT_EQ(m.type, Z4sys_pcfull);
            ASSERT_EQ(m.bytes.size(), static_cast<size_t>(kMsgPCFullSize));
            ByteReader r(m.bytes);
            r.skip(4);
            EXPECT_EQ(r.i32(), c.row);
            EXPECT_EQ(r.i32(), kJoinerId);
            EXPECT_EQ(r.i32(), kHostId);
        }
    }
    Host();
    Heroes();
    gPCData[kHostRow].name[0] = 'Q';
    NetMsg_PCFULL(kHostRow);
    EXPECT_EQ(RosterSlot2().name[0], 'Q') << "the host keeps its own whole hero in roster slot 2";
}

// A joiner asked for its own hero keeps it in the roster and answers with the whole record;
// asked for a hero that is not its own, or by a message that names another host, it does
// nothing.
TEST_F(PCFull, AJoinerAnswersOnlyForItsOwnHero) {
    struct Case {
        const char* what;
        int32_t row, owner, host;
        bool answers;
    } cases[] = {
        {"its own hero", kJoinerRow, kJoinerId, kHostId, true},
        {"the host's hero", kHostRow, kHostId, kHostId, false},
        {"its own row under another owner", kJoinerRow, kHostId, kHostId, false},
        {"another host", kJoinerRow, kJoinerId, 0x5555, false},
        {"a row outside the party", 9, kJoinerId, kHostId, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Joiner();
        Heroes();
        gPCData[kJoinerRow].npcMemory[0][0] = 0x5A;
        const auto ask = MsgBuilder(Z4sys_pcfull, c.row).i32(c.owner).i32(c.host).bytes();
        ProcMsg_Dispatch(kHostId, Z4sys_pcfull, ask.data());
        ASSERT_EQ(NetSend_Captured().size(), c.answers ? 1u : 0u);
        if (!c.answers) continue;
        const NetSentMessage& m = NetSend_Captured()[0];
        EXPECT_EQ(m.dest, kHostId);
        EXPECT_EQ(m.type, Z4sys_pcfullack);
        ASSERT_EQ(m.bytes.size(), static_cast<size_t>(kMsgPCFullAckSize));
        EXPECT_EQ(m.bytes, Ack(kJoinerRow, kPCRecordSize, kJoinerId, kJoinerId, gPCData[kJoinerRow]));
        EXPECT_EQ(RosterSlot2().npcMemory[0][0], 0x5A);
        EXPECT_EQ(RosterSlot2().rosterSlot, 2);
    }
}

// The host takes the owner's whole record and counts the row. An owner's answer the host
// refuses (a wrong length, owners that disagree, a record the hero checks refuse) is logged
// and marks the row refused, never received: the save cannot hold that hero as last seen. An
// answer from another player neither counts the row nor changes it.
TEST_F(PCFull, TheHostTakesOnlyTheOwnersWholeRecord) {
    struct Case {
        const char* what;
        int32_t from, row, length, owner, sender, recordOwner;
        int16_t race;  // the record's race (99: none of the table's)
        int32_t received;
        bool taken;
    } cases[] = {
        {"the owner's record", kJoinerId, kJoinerRow, kPCRecordSize, kJoinerId, kJoinerId, kJoinerId, 0, 1, true},
        {"a record of the wrong length", kJoinerId, kJoinerRow, 22206, kJoinerId, kJoinerId, kJoinerId, 0,
         kPCFullRefused, false},
        {"the message names another owner", kJoinerId, kJoinerRow, kPCRecordSize, kHostId, kJoinerId, kJoinerId, 0,
         kPCFullRefused, false},
        {"the record names another owner", kJoinerId, kJoinerRow, kPCRecordSize, kJoinerId, kJoinerId, kHostId, 0,
         kPCFullRefused, false},
        {"the message names another sender", kJoinerId, kJoinerRow, kPCRecordSize, kJoinerId, kHostId, kJoinerId, 0,
         kPCFullRefused, false},
        {"a record the hero checks refuse", kJoinerId, kJoinerRow, kPCRecordSize, kJoinerId, kJoinerId, kJoinerId, 99,
         kPCFullRefused, false},
        {"another player's hero", kJoinerId, kHostRow, kPCRecordSize, kJoinerId, kJoinerId, kJoinerId, 0, 0, false},
        {"a row outside the party", kJoinerId, 8, kPCRecordSize, kJoinerId, kJoinerId, kJoinerId, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Host();
        Heroes();
        for (int32_t& f : gPCFullReceived) f = 0;
        auto whole = std::make_unique<PCRecord>(gPCData[kJoinerRow]);
        whole->npcMemory[0][0] = 0x77;
        whole->owner = c.recordOwner;
        if (c.race) whole->race = c.race;
        const int refusals = NetMsg_RefusalCount();
        ProcMsg_Dispatch(c.from, Z4sys_pcfullack, Ack(c.row, c.length, c.owner, c.sender, *whole).data());
        if (c.row < kPartySize) {
            EXPECT_EQ(gPCFullReceived[c.row], c.received);
        }
        EXPECT_EQ(gPCData[kJoinerRow].npcMemory[0][0] == 0x77, c.taken);
        EXPECT_EQ(gPCData[kHostRow].owner, kHostId);
        EXPECT_EQ(NetMsg_RefusalCount() > refusals, !c.taken);
        EXPECT_TRUE(NetSend_Captured().empty());
    }
    EXPECT_EQ(LogLinesWith("PCFULLACK: PC SIZE MISMATCH! (22206 bytes)"), 1);
}

// Through the receive path the gate already refuses a length word other than a whole record,
// and an answer that reaches a joiner.
TEST_F(PCFull, TheGateRefusesAWrongLengthWord) {
    Host();
    Heroes();
    auto m = Ack(kJoinerRow, 22206, kJoinerId, kJoinerId, gPCData[kJoinerRow]);
    NetMsg_Receive(kJoinerId, Z4sys_pcfullack, m.data(), static_cast<int32_t>(m.size()));
    EXPECT_EQ(gPCFullReceived[kJoinerRow], 0);
    m = Ack(kJoinerRow, kPCRecordSize, kJoinerId, kJoinerId, gPCData[kJoinerRow]);
    NetMsg_Receive(kJoinerId, Z4sys_pcfullack, m.data(), static_cast<int32_t>(m.size()));
    EXPECT_EQ(gPCFullReceived[kJoinerRow], 1);
}
