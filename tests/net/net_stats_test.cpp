// The session's traffic figures: sends per destination, receipts and gate drops per sender,
// refusals, removals and the largest world pass, and the lines the session's end writes.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "net/msg_gate.h"
#include "net/msg_types.h"
#include "net/net_message.h"
#include "net/net_session.h"
#include "net/net_stats.h"
#include "net/player_table_messages.h"
#include "net/session_events.h"
#include "tests/net/net_msg_build.h"
#include "tests/net/net_roles.h"

namespace {

constexpr int32_t kStranger = 0x7777;

// A chat line as the joiner sends it, for the host to receive.
std::vector<uint8_t> JoinersChatLine() {
    nettest::Joiner();
    NetMsg_NETCHAT(nettest::kJoinerId, 0, "well met");
    return NetSend_Captured().back().bytes;
}

class NetStats : public ::testing::Test {
protected:
    void SetUp() override {
        chat = JoinersChatLine();
        nettest::Host();
        NetStats_Reset();
    }
    void TearDown() override { NetSend_StopCapture(); }
    void Receive(int32_t sender, const std::vector<uint8_t>& bytes) {
        NetMsg_Receive(sender, Z4sys_netchat, bytes.data(), static_cast<int32_t>(bytes.size()));
    }
    std::vector<uint8_t> chat;
};

TEST_F(NetStats, SendsAndReceiptsAreCountedPerPlayer) {
    Multi_SendGuaranteed(nettest::kJoinerId, Z4sys_netchat, chat.data(), static_cast<int32_t>(chat.size()), 1, false);
    Multi_SendNonGuaranteed(nettest::kJoinerId, Z4sys_netchat, chat.data(), static_cast<int32_t>(chat.size()), 1,
                            false);
    NetMsg_NETCHAT(nettest::kHostId, 0, "to everyone");  // a broadcast
    Receive(nettest::kJoinerId, chat);                    // passes the gate
    std::vector<uint8_t> cut(chat.begin(), chat.end() - 1);
    Receive(nettest::kJoinerId, cut);  // no terminating NUL: the gate drops it
    Receive(kStranger, chat);          // not a player of the session: dropped

    const NetStatsTotals t = NetStats_Totals();
    EXPECT_EQ(t.sent, 3u);
    EXPECT_EQ(t.received, 3u);
    EXPECT_EQ(t.gateDrops, 2u);
    struct Want {
        int32_t id;
        uint32_t sent, received, drops;
    };
    for (const Want w : {Want{nettest::kJoinerId, 2, 2, 1}, Want{0, 1, 0, 0}, Want{kStranger, 0, 1, 1}}) {
        const NetStatsPeer* p = NetStats_Peer(w.id);
        ASSERT_NE(p, nullptr) << w.id;
        EXPECT_EQ(p->sent, w.sent) << w.id;
        EXPECT_EQ(p->received, w.received) << w.id;
        EXPECT_EQ(p->gateDrops, w.drops) << w.id;
    }
    EXPECT_EQ(NetStats_Peer(nettest::kHostId), nullptr) << "the local player has no entry of its own";

    NetStats_Reset();
    EXPECT_EQ(NetStats_Totals().sent + NetStats_Totals().received, 0u);
    EXPECT_EQ(NetStats_Peer(nettest::kJoinerId), nullptr);
}

TEST_F(NetStats, PeersBeyondTheTableAddToTheTotalsAlone) {
    for (int32_t id = 1; id <= kNetStatsPeers + 3; ++id) NetStats_Sent(id);
    EXPECT_EQ(NetStats_Totals().sent, static_cast<uint32_t>(kNetStatsPeers + 3));
    EXPECT_NE(NetStats_Peer(kNetStatsPeers), nullptr);
    EXPECT_EQ(NetStats_Peer(kNetStatsPeers + 1), nullptr);
}

TEST_F(NetStats, RefusalsRemovalsAndTheLargestWorldPass) {
    NetMsg_Refuse("a refused message");
    for (int32_t reason : {1, 2, 2, 4}) Multi_OnPlayerRemoved(reason, 0x3030, "Cara");
    for (uint32_t ms : {16u, 240u, 33u}) NetStats_WorldFrame(ms);
    const NetStatsTotals t = NetStats_Totals();
    EXPECT_EQ(t.refusals, 1u);
    EXPECT_EQ(t.removals, 4u);
    EXPECT_EQ(t.lost, 2u);
    EXPECT_EQ(t.largestFrameMs, 240u);
    NetStats_Reset();
    EXPECT_EQ(NetStats_Totals().refusals + NetStats_Totals().removals + NetStats_Totals().largestFrameMs, 0u);
}

// A frame is the wall-clock time from one frame's beginning to the next, whatever ran
// between them; the world's entry, a spoke change and a new session start afresh.
TEST_F(NetStats, AFrameRunsFromOneWorldFrameToTheNext) {
    struct Step {
        const char* what;
        std::vector<int64_t> begins;  // -1: a break
        uint32_t largest;
    } steps[] = {
        {"the first frame has nothing before it", {1000}, 0},
        {"frames of 16 and 240 ms", {1000, 1016, 1256}, 240},
        {"a break: the change's wait is no frame", {1000, 1016, -1, 90000, 90033}, 33},
        {"the clock wraps", {0xFFFFFFF0, 0x10}, 32},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        NetStats_Reset();
        for (int64_t at : step.begins) {
            if (at < 0)
                NetStats_WorldFrameBreak();
            else
                NetStats_WorldFrameBegins(static_cast<uint32_t>(at));
        }
        EXPECT_EQ(NetStats_Totals().largestFrameMs, step.largest);
    }
    NetStats_WorldFrameBegins(100);
    NetStats_Reset();
    NetStats_WorldFrameBegins(50000);
    EXPECT_EQ(NetStats_Totals().largestFrameMs, 0u) << "a new session measures from its own first frame";
}

TEST_F(NetStats, ClosingAnOpenSessionLogsALinePerPlayer) {
    NetMsg_NETCHAT(nettest::kHostId, 0, "to everyone");
    Receive(nettest::kJoinerId, chat);
    NetStats_WorldFrame(41);
    gNetState.sessionOpen = 1;
    Multi_CloseSession();
    EXPECT_EQ(nettest::LogLinesWith("NET STATS: player 0x1101 host 1 sent 1 received 1 gate drops 0 refused 0 "
                                    "removed 0 lost 0 largest frame 41 ms"),
              1);
    // Without a transport the connections have no packet counts.
    EXPECT_EQ(nettest::LogLinesWith("NET STATS: peer 0x0 sent 1 received 0 gate drops 0"), 1);
    EXPECT_EQ(nettest::LogLinesWith("NET STATS: peer 0x2202 sent 0 received 1 gate drops 0"), 1);
    // A closed session writes nothing again.
    Multi_CloseSession();
    EXPECT_EQ(nettest::LogLinesWith("NET STATS: player"), 1);
}

}  // namespace
