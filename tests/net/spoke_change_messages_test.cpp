// The segment-load states of a change of spoke on the host and on a joiner, and the load
// position of a loaded network game, through the capture seam.
#include "net/spoke_change_messages.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "net/msg_dispatch.h"
#include "net/msg_gate.h"
#include "net/msg_types.h"
#include "net/net_message.h"
#include "net_msg_build.h"
#include "net_roles.h"
#include "shell/byte_io.h"
#include "shell/debug_log.h"
#include "shell/spoke.h"
#include "shell/stay.h"

namespace {

using namespace nettest;

constexpr int32_t kOtherId = 0x3303;  // a second joiner

struct Sent {
    int32_t dest, type, param, state;
};

Sent SentAt(size_t n) {
    const NetSentMessage& m = NetSend_Captured().at(n);
    ByteReader r(m.bytes);
    Sent s{m.dest, m.type, 0, 0};
    r.skip(4);
    s.param = r.i32();
    s.state = m.bytes.size() >= 12 ? r.i32() : 0;
    return s;
}

std::vector<uint8_t> SegLoad(int32_t sender, int32_t state, int32_t spoke = 0, int32_t flag = 0,
                             float x = 0, float y = 0, float z = 0) {
    return MsgBuilder(Z4sys_segload, sender).i32(state).i32(spoke).i32(flag).f32(x).f32(y).f32(z).bytes();
}

void Receive(int32_t from, const std::vector<uint8_t>& m) {
    ByteReader r(m);
    const int32_t type = r.i32();
    NetMsg_Receive(from, type, m.data(), static_cast<int32_t>(m.size()));
}

class SpokeChange : public ::testing::Test {
protected:
    void SetUp() override {
        DebugLog_Clear();
        NetMsg_GateResetLog();
        gSpokeNumber = 4;
        gSpokeChange = {4, 0, 0, {0, 0, 0}, -1, -1, 0};
        gPartyPosition[0] = 100;
        gPartyPosition[1] = 200;
        gPartyPosition[2] = 300;
    }
    void TearDown() override { NetSend_StopCapture(); }
    static void ThreePlayers(bool host) {
        TwoPlayers(host);
        gNetPlayerTable.playerId[2] = kOtherId;
        gNetPlayerTable.location[2] = PLOC_WORLD;
    }
    static uint8_t Byte(int slot) { return gNetPlayerTable.segmentLoad[slot]; }
};

}  // namespace

// Sending: nothing without a second player; a joiner keeps its own state and tells the host;
// the host tells every joiner and clears every state first when it sends 0.
TEST_F(SpokeChange, TheStatesReachTheRightMachines) {
    struct Case {
        const char* what;
        void (*role)();
        int32_t state;
        int sent;       // messages captured
        int32_t dest;   // of the message
        uint8_t own;    // the local player's byte afterwards
        uint8_t other;  // the other slot's byte afterwards (set to 3 before)
    } cases[] = {
        {"single player", SinglePlayer, SEGLOAD_READY, 0, 0, 0, 3},
        {"host alone", LoneHost, SEGLOAD_READY, 0, 0, 0, 3},
        {"host announces the change", Host, SEGLOAD_READY, 1, 0, 0, 3},
        {"host lets everyone run again", Host, SEGLOAD_RUNNING, 1, 0, 0, 0},
        {"joiner has loaded", Joiner, SEGLOAD_LOADED, 1, kHostId, 3, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.role();
        const int own = Multi_GetPlayerIndex(gNetState.localPlayerId);
        gNetPlayerTable.segmentLoad[own == 0 ? 1 : 0] = 3;
        NetMsg_SEGLOAD(c.state, 0, 0, nullptr);
        ASSERT_EQ(NetSend_Captured().size(), static_cast<size_t>(c.sent));
        if (c.sent) {
            const Sent s = SentAt(0);
            EXPECT_EQ(s.dest, c.dest);
            EXPECT_EQ(s.type, Z4sys_segload);
            EXPECT_EQ(s.param, gNetState.localPlayerId);
            EXPECT_EQ(s.state, c.state);
            EXPECT_EQ(NetSend_Captured()[0].bytes.size(), static_cast<size_t>(kMsgSegLoadSize));
        }
        EXPECT_EQ(Byte(own), c.own);
        EXPECT_EQ(Byte(own == 0 ? 1 : 0), c.other);
    }
}

// The host stores each joiner's own report; a report about another player, from a player the
// table does not know or with a state outside 0..3 changes nothing.
TEST_F(SpokeChange, TheHostStoresWhatEachJoinerSaysOfItself) {
    struct Case {
        const char* what;
        int32_t from, param, state;
        uint8_t joiner, other;
    } cases[] = {
        {"the joiner is ready", kJoinerId, kJoinerId, SEGLOAD_READY, 1, 0},
        {"the joiner has loaded", kJoinerId, kJoinerId, SEGLOAD_LOADED, 3, 0},
        {"the other joiner has loaded", kOtherId, kOtherId, SEGLOAD_LOADED, 0, 3},
        {"one joiner speaks for another", kJoinerId, kOtherId, SEGLOAD_LOADED, 0, 0},
        {"a stranger", 0x7777, 0x7777, SEGLOAD_LOADED, 0, 0},
        {"a state outside the four", kJoinerId, kJoinerId, 9, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ThreePlayers(true);
        ProcMsg_Dispatch(c.from, Z4sys_segload, SegLoad(c.param, c.state).data());
        EXPECT_EQ(Byte(1), c.joiner);
        EXPECT_EQ(Byte(2), c.other);
        EXPECT_EQ(Byte(0), 0);
        EXPECT_TRUE(NetSend_Captured().empty());
    }
}

// A joiner takes its states from the host only: 1 stops it and is answered, 2 asks for the
// carried spoke at the carried position, 0 lets it run; a bad spoke or position, a state from
// another joiner or a state outside 0..3 changes nothing.
TEST_F(SpokeChange, AJoinerFollowsTheHostThroughTheChange) {
    struct Case {
        const char* what;
        int32_t from, state, spoke, flag;
        float x;
        uint8_t own;      // its byte afterwards (1 before, except for state 1: 0)
        int32_t answer;   // the state answered to the host, -1 none
        int32_t pending;  // the requested spoke afterwards
    } cases[] = {
        {"the host is about to unload", kHostId, SEGLOAD_READY, 0, 0, 0, 1, SEGLOAD_READY, 4},
        {"the new spoke is known", kHostId, SEGLOAD_KNOWN, 7, 1, 4000.0f, 2, -1, 7},
        {"a terrain spoke from a point", kHostId, SEGLOAD_KNOWN, 1, 1, 70000.0f, 2, -1, 1},
        {"everyone runs again", kHostId, SEGLOAD_RUNNING, 0, 0, 0, 0, -1, 4},
        {"a spoke outside the table", kHostId, SEGLOAD_KNOWN, 99, 0, 0, 1, -1, 4},
        {"a negative spoke", kHostId, SEGLOAD_KNOWN, -1, 0, 0, 1, -1, 4},
        {"a flag other than 0 or 1", kHostId, SEGLOAD_KNOWN, 7, 2, 0, 1, -1, 4},
        {"a terrain point outside the world", kHostId, SEGLOAD_KNOWN, 1, 1, -1.0e9f, 1, -1, 4},
        {"a position that is no number", kHostId, SEGLOAD_KNOWN, 7, 0, std::nanf(""), 1, -1, 4},
        {"from the other joiner", kOtherId, SEGLOAD_RUNNING, 0, 0, 0, 1, -1, 4},
        {"a state outside the four", kHostId, 4, 0, 0, 0, 1, -1, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ThreePlayers(false);
        gSpokeChange.spoke = gSpokeNumber;
        gNetPlayerTable.segmentLoad[1] = c.state == SEGLOAD_READY ? 0 : 1;
        gNetPlayerTable.partySynced[1] = 1;
        ProcMsg_Dispatch(c.from, Z4sys_segload, SegLoad(c.from, c.state, c.spoke, c.flag, c.x, 5.0f, 6.0f).data());
        EXPECT_EQ(Byte(1), c.own);
        EXPECT_EQ(gSpokeChange.spoke, c.pending);
        EXPECT_EQ(Spoke_ChangePending(), c.pending != gSpokeNumber);
        if (c.pending != gSpokeNumber) {
            EXPECT_EQ(gSpokeChange.exactEntry, c.flag);
            EXPECT_FLOAT_EQ(gSpokeChange.point[0], c.x);
            EXPECT_FLOAT_EQ(gSpokeChange.point[2], 6.0f);
        }
        EXPECT_EQ(gNetPlayerTable.partySynced[1], c.answer == SEGLOAD_READY ? 0 : 1);
        if (c.answer < 0) {
            EXPECT_TRUE(NetSend_Captured().empty());
            continue;
        }
        ASSERT_EQ(NetSend_Captured().size(), 1u);
        const Sent s = SentAt(0);
        EXPECT_EQ(s.dest, kHostId);
        EXPECT_EQ(s.param, kJoinerId);
        EXPECT_EQ(s.state, c.answer);
        ByteReader r(NetSend_Captured()[0].bytes);
        r.skip(20);
        EXPECT_FLOAT_EQ(r.f32(), 100.0f) << "the answer carries where the party stands";
    }
}

// Through the receive path: the gate takes a joiner's report only about itself, and a state
// from one joiner never reaches another.
TEST_F(SpokeChange, TheGateLetsOnlyTheRightSidesThrough) {
    ThreePlayers(true);
    Receive(kJoinerId, SegLoad(kJoinerId, SEGLOAD_READY));
    EXPECT_EQ(Byte(1), 1);
    Receive(kJoinerId, SegLoad(kOtherId, SEGLOAD_READY));
    EXPECT_EQ(Byte(2), 0);
    ThreePlayers(false);
    gNetPlayerTable.segmentLoad[1] = 1;
    Receive(kOtherId, SegLoad(kOtherId, SEGLOAD_RUNNING));
    EXPECT_EQ(Byte(1), 1);
    Receive(kHostId, SegLoad(kHostId, SEGLOAD_RUNNING));
    EXPECT_EQ(Byte(1), 0);
}

// The load position: single player and the host answer themselves at once; a joiner asks the
// host, which answers it with the spoke, the entry point and the load position.
TEST_F(SpokeChange, SinglePlayerTakesTheLoadPositionAtOnce) {
    SinglePlayer();
    gEntryNumber = 12;
    gLoadAtPosition = 1;
    gLoadPosition[0] = 7.0f;
    gLoadPositionAnswer = -1;
    NetMsg_MPLOADPOS();
    EXPECT_TRUE(NetSend_Captured().empty());
    EXPECT_NE(gLoadPositionAnswer, -1);
    EXPECT_EQ(gSpokeNumber, 4);
    EXPECT_EQ(gSpokeChange.entry, 12);
    EXPECT_EQ(gSpokeChange.exactEntry, 1);
    EXPECT_FLOAT_EQ(gSpokeChange.point[0], 7.0f);
    EXPECT_FALSE(Spoke_ChangePending());
}

TEST_F(SpokeChange, AJoinerAsksTheHostWhereTheLoadedGameStands) {
    Joiner();
    gLoadPositionAnswer = -1;
    NetMsg_MPLOADPOS();
    ASSERT_EQ(NetSend_Captured().size(), 1u);
    EXPECT_EQ(SentAt(0).dest, kHostId);
    EXPECT_EQ(SentAt(0).type, Z4sys_mploadpos);
    EXPECT_EQ(SentAt(0).param, kJoinerId);
    const std::vector<uint8_t> ask = NetSend_Captured()[0].bytes;
    EXPECT_EQ(gLoadPositionAnswer, -1);

    Host();
    gSpokeNumber = 2;
    gEntryNumber = 3;
    gLoadAtPosition = 1;
    const float at[3] = {200000.0f, 0.0f, 300000.0f};
    std::memcpy(gLoadPosition, at, sizeof at);
    Receive(kJoinerId, ask);
    ASSERT_EQ(NetSend_Captured().size(), 1u);
    const NetSentMessage answer = NetSend_Captured()[0];
    EXPECT_EQ(answer.dest, kJoinerId);
    EXPECT_EQ(answer.type, Z4sys_mploadposack);
    ASSERT_EQ(answer.bytes.size(), static_cast<size_t>(kMsgMpLoadPosAckSize));
    EXPECT_EQ(LogLinesWith("ProcMsg_MPLOADPOS HOST SENDING POSITION MPLOADPOSACK SPOKE: 2"), 1);
    // The host ignores an answer that reaches it.
    Receive(kHostId, answer.bytes);
    ProcMsg_Dispatch(kJoinerId, Z4sys_mploadposack, answer.bytes.data());
    EXPECT_EQ(LogLinesWith("ProcMsg_MPLOADPOSACK HOST RECEIVED POSITION MPLOADPOSACK (IGNORING SPOKE: 2)"), 1);

    Joiner();
    gSpokeNumber = gSpokeChange.spoke = 4;
    gLoadPosition[0] = 0.0f;
    Receive(kHostId, answer.bytes);
    EXPECT_EQ(gLoadPositionAnswer, 2);
    EXPECT_EQ(gSpokeNumber, 2);
    EXPECT_EQ(gEntryNumber, 3);
    EXPECT_EQ(gLoadAtPosition, 1);
    EXPECT_FLOAT_EQ(gLoadPosition[0], at[0]);
    EXPECT_FLOAT_EQ(gSpokeChange.point[2], at[2]);
    EXPECT_FALSE(Spoke_ChangePending()) << "the answer is where the joiner enters, not a change";
}

// A joiner refuses an answer with a spoke or a terrain position it cannot use, and one that
// does not come from the host; the host answers only a player of its session.
TEST_F(SpokeChange, BadLoadPositionsAndStrangersAreRefused) {
    struct Case {
        const char* what;
        int32_t from, spoke, flag;
        float x;
    } cases[] = {
        {"a spoke outside the table", kHostId, 51, 0, 0},
        {"a terrain point outside the world", kHostId, 0, 1, 9.0e8f},
        {"a flag other than 0 or 1", kHostId, 4, 3, 0},
        {"from the other joiner", kOtherId, 4, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TwoPlayers(false);
        gNetPlayerTable.playerId[2] = kOtherId;
        gLoadPositionAnswer = -1;
        gSpokeNumber = 4;
        const auto m = MsgBuilder(Z4sys_mploadposack, c.spoke).i32(0).i32(c.flag).f32(c.x).f32(0).f32(0).bytes();
        ProcMsg_Dispatch(c.from, Z4sys_mploadposack, m.data());
        EXPECT_EQ(gLoadPositionAnswer, -1);
        EXPECT_EQ(gSpokeNumber, 4);
    }
    Host();
    const auto ask = MsgBuilder(Z4sys_mploadpos, 0x7777).bytes();
    ProcMsg_Dispatch(0x7777, Z4sys_mploadpos, ask.data());
    EXPECT_TRUE(NetSend_Captured().empty());
}
