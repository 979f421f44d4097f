/*
 * Tests the peer-to-peer transport at two levels. The queue, host list and player event tests feed
 * messages and answers straight into the objects, with no second peer, so sizes, times and ids can
 * be chosen exactly. The session tests run a real host and real joiners over loopback. In both,
 * connection and player events come out as system records and game data through a separate game
 * queue. Over loopback, events from other peers arrive some time after the call that causes them,
 * so the tests poll for them with a deadline helper instead of reading once.
 */
#include "net/qdp_transport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <vector>

#include "engine/ge_log.h"
#include "tests/net/loopback_session.h"
#include "tests/support/test_ports.h"
#include "tests/support/wait_until.h"

namespace {

// A copy of one system record. Kind 1 is a connect result: word 0 the code, word 1 the own id on
// success. Kind 3 is a player leaving: reason, id, name. Kind 4 is a player arriving: id, name,
// host flag.
struct SysRec {
    int32_t kind;
    std::vector<uint8_t> header;
    // Reads by word index, so Word(1) is bytes 4 to 7. The copy avoids reading an int through a
    // byte pointer.
    int32_t Word(int i) const {
        int32_t v;
        std::memcpy(&v, header.data() + 4 * i, 4);
        return v;
    }
    std::string Name() const {  // kinds 3 and 4
        // Kind 3 has two words before the name, reason and id; kind 4 has only the id.
        const char* p = reinterpret_cast<const char*>(header.data()) + (kind == 3 ? 8 : 4);
        // The length is bounded because a name that fills its field may have no terminator.
        return std::string(p, strnlen(p, kQDPNameChars));
    }
    // Holds a meaning only for kind 4, where the flag follows the name.
    uint8_t IsHost() const { return header[132]; }
};

// Moves all waiting system records to the end of out, in order. The bytes are copied at once, so a
// record stays valid whatever the transport does with its own storage later.
void Drain(CQDPBase* t, std::vector<SysRec>* out) {
    while (t->SystemQueueCount() > 0) {
        const uint8_t* h = nullptr;
        int32_t kind = t->TakeSystemMessage(&h);
        out->push_back(SysRec{kind, std::vector<uint8_t>(h, h + kQDPSystemHeaderMax)});
    }
}

// Waits until `t` has produced at least `n` system records in all.
bool DrainUntil(CQDPBase* t, std::vector<SysRec>* out, size_t n) {
    // Each poll also empties the queue, so n is compared with everything collected so far, not
    // with what is new. To wait for one more record, pass the present size plus one.
    return WaitUntil([&] {
        Drain(t, out);
        return out->size() >= n;
    });
}

// Builds a 12-byte header followed by filler. The length in the header and the real size are given
// separately so that they can disagree.
std::vector<uint8_t> Buffer(int32_t type, int32_t length, int32_t sender, size_t actualSize) {
    std::vector<uint8_t> b(actualSize, 0x5A);
    int32_t h[3] = {type, length, sender};
    // Copies less than a whole header when the buffer is shorter than 12 bytes, as in the 11-byte
    // case.
    std::memcpy(b.data(), h, std::min<size_t>(12, actualSize));
    return b;
}

// The message only points into b, so b must outlive the call that handles it. The from id stands
// for what the connection knows, apart from any sender written in the buffer.
plat::PeerMsg ReceiveMsg(uint32_t from, const std::vector<uint8_t>& b) {
    plat::PeerMsg m;
    m.id = plat::PeerMsgId::Receive;
    m.playerId = from;
    m.data = b.data();
    m.size = static_cast<uint32_t>(b.size());
    return m;
}

// A clock the test moves by hand, so that the age limits of the host list can be hit to the
// millisecond.
uint32_t g_fakeTick = 0;
uint32_t FakeTick() { return g_fakeTick; }

std::string ReadFile(const char* name) {
    std::ifstream f(name);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

constexpr uint8_t kJoinRecord[8] = {1, 2, 3, 4, 5, 6, 7, 8};

uint32_t RefuseAll(uint32_t, const void*) { return 1; }

// Starts a host that is ready for joiners. Names, ports and migration are set before Host is
// called. The checks are EXPECT because gtest's ASSERT macros cannot be used in a function that
// returns a value.
std::unique_ptr<CQDPHost> StartHost(uint16_t port, const char* password) {
    auto host = std::make_unique<CQDPHost>();
    EXPECT_EQ(host->Initialize(), 0);
    host->SetOwnPlayerName("Host");
    host->SetSessionName("Test session VX5150 1.60K");
    host->SetRemotePort(port);
    host->SetLocalPort(port);
    // With migration off, the host's departure ends the session, which the end of the loopback
    // test relies on.
    host->SetHostMigration(false);
    EXPECT_EQ(host->Host(nullptr, password), 0);
    return host;
}

}  // namespace

TEST(QdpQueue, ReceivedBuffersAreCheckedAndStampedWithTheConnectionSender) {
    CQDPPeer peer;
    // A buffer is queued only if its length is from 0 to 65536 and its size is exactly 12 more. So
    // 5 with 17 bytes passes and 5 with 16 fails. The sizes for -1 (11) and 65537 (65549) add up,
    // yet both are refused for the length itself.
    struct Case {
        int32_t length;
        size_t actual;
        bool queued;
    } cases[] = {
        {0, 12, true}, {0, 13, false}, {5, 17, true}, {5, 16, false}, {-1, 11, false}, {65537, 65549, false},
        {65536, 65548, true},
    };
    uint32_t expected = 0;
    for (const auto& c : cases) {
        auto b = Buffer(44, c.length, 0x777, c.actual);
        CQDPPeer::HandleMessage(&peer, ReceiveMsg(0x100005, b));
        if (c.queued) ++expected;
        EXPECT_EQ(peer.GameQueueCount(), expected) << c.length << "/" << c.actual;
    }
    QDPReceiveRecord* r = peer.GetNextMessage();
    EXPECT_EQ(r->header.type, 44);
    EXPECT_EQ(r->header.length, 0);
    EXPECT_EQ(r->header.sender, 0x100005);  // not the 0x777 the buffer claimed
    r = peer.GetNextMessage();
    EXPECT_EQ(r->header.length, 5);
    EXPECT_EQ(r->payload[4], 0x5A);
    peer.GetNextMessage();
    EXPECT_EQ(peer.GameQueueCount(), 0u);
    // An empty queue still gives a usable pointer, so a caller must look at GameQueueCount to tell
    // a new message from the old one.
    r = peer.GetNextMessage();  // empty: the record keeps its content
    EXPECT_EQ(r->header.length, 65536);
}

TEST(QdpQueue, APopCopiesNoMoreThanTheReceiveRecordHolds) {
    // Records pushed with sizes the receive record cannot take, or with a header whose length
    // disagrees with the payload: each pop stays inside the record, and the header's length says
    // what it holds. The records behind still come out whole.
    CQDPMsgQueue q;
    std::vector<uint8_t> oversized(kQDPMaxPayload + 100, 3);
    // Claims 10 bytes while the payload is 100 over the maximum, so neither the claim nor the
    // stored size is the right number to report.
    const QDPMsgHeader claimsLittle{9, 10, 4};
    ASSERT_TRUE(q.Push(kQDPKindGameMessage, &claimsLittle, 12, oversized.data(), static_cast<uint32_t>(oversized.size())));
    // Only the type is present; length and sender must be filled in by the pop, not picked up from
    // the bytes that follow.
    const uint8_t shortHeader[4] = {8, 0, 0, 0};
    const uint8_t five[5] = {1, 2, 3, 4, 5};
    ASSERT_TRUE(q.Push(kQDPKindGameMessage, shortHeader, 4, five, 5));
    const QDPMsgHeader plain{7, 2, 5};
    ASSERT_TRUE(q.Push(kQDPKindGameMessage, &plain, 12, five, 2));

    // The record has room for a full kQDPMaxPayload, so it is kept off the stack.
    auto record = std::make_unique<QDPReceiveRecord>();
    ASSERT_TRUE(q.Pop(record.get()));
    EXPECT_EQ(record->header.type, 9);
    EXPECT_EQ(record->header.length, static_cast<int32_t>(kQDPMaxPayload));
    EXPECT_EQ(record->payload[kQDPMaxPayload - 1], 3);
    // The pop before this one had to step over the whole stored record, including the 100 bytes it
    // did not copy, or this header would be read from the wrong place.
    ASSERT_TRUE(q.Pop(record.get()));
    EXPECT_EQ(record->header.type, 8);
    EXPECT_EQ(record->header.sender, 0);  // not read from the payload behind the short header
    EXPECT_EQ(record->header.length, 5);
    EXPECT_EQ(record->payload[4], 5);
    ASSERT_TRUE(q.Pop(record.get()));
    EXPECT_EQ(record->header.type, 7);
    EXPECT_EQ(record->header.length, 2);
    EXPECT_EQ(record->header.sender, 5);
    EXPECT_FALSE(q.Pop(record.get()));
}

TEST(QdpQueue, GrowsInStepsReusesSpaceAndClears) {
    CQDPMsgQueue q;
    std::vector<uint8_t> payload(40000, 1);
    QDPMsgHeader h{7, 40000, 3};
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(q.Push(kQDPKindGameMessage, &h, 12, payload.data(), 40000));
    // Three records of 40,000 bytes need a little over 120,000 bytes, and exactly one growth step
    // covers them.
    EXPECT_EQ(q.CapacityBytes(), CQDPMsgQueue::kInitialBytes + CQDPMsgQueue::kGrowStep);
    auto record = std::make_unique<QDPReceiveRecord>();
    for (int round = 0; round < 400; ++round) {  // 16 MB through the queue, one record at a time
        while (q.Pop(record.get())) {
        }
        ASSERT_TRUE(q.Push(kQDPKindGameMessage, &h, 12, payload.data(), 40000));
    }
    // Unchanged after 16 MB, which shows that popped space is used again instead of the buffer
    // growing with the total traffic.
    EXPECT_EQ(q.CapacityBytes(), CQDPMsgQueue::kInitialBytes + CQDPMsgQueue::kGrowStep);
    q.Clear();
    EXPECT_EQ(q.Count(), 0u);
    EXPECT_EQ(q.CapacityBytes(), 0u);  // records were pending: the buffer went
    uint8_t sys[kQDPSystemHeaderMax];
    EXPECT_EQ(q.PopSystem(sys, sizeof(sys), nullptr), -1);
    // A flood stops at the cap instead of taking all memory.
    std::vector<uint8_t> big(kQDPMaxPayload, 2);
    // Also shows that the queue works again after Clear, starting from no buffer at all.
    QDPMsgHeader bh{7, static_cast<int32_t>(kQDPMaxPayload), 3};
    int pushed = 0;
    while (q.Push(kQDPKindGameMessage, &bh, 12, big.data(), kQDPMaxPayload)) ++pushed;
    EXPECT_LT(static_cast<size_t>(pushed) * kQDPMaxPayload, CQDPMsgQueue::kMaxBytes);
    // The loop ends at the first refused push, so exactly one record counts as dropped.
    EXPECT_EQ(q.DroppedRecords(), 1u);
}

TEST(QdpHostList, AnswersRefreshPruneAndLookUp) {
    CQDPPeer peer;
    peer.SetTickSourceForTest(&FakeTick);
    plat::PeerAppDesc a, b;
    a.instance.bytes[0] = 1;
    a.sessionName = "Alpha";
    a.currentPlayers = 1;
    b.instance.bytes[0] = 2;
    b.sessionName = "Beta";
    plat::PeerAddress from{0x0100007f, 2606};

    g_fakeTick = 1000;
    peer.OnEnumAnswer(a, from);
    EXPECT_TRUE(peer.HostListChanged());
    peer.ClearHostListChanged();
    g_fakeTick = 1500;
    peer.OnEnumAnswer(a, from);  // same name and count: only the stamp changes
    EXPECT_FALSE(peer.HostListChanged());
    // A new player count is a visible change, so it raises the flag even though the session is
    // already listed.
    a.currentPlayers = 2;
    peer.OnEnumAnswer(a, from);
    EXPECT_TRUE(peer.HostListChanged());
    peer.ClearHostListChanged();
    // One millisecond after Alpha's last answer, so that the prune below can drop Alpha and still
    // keep Beta.
    g_fakeTick = 1501;
    peer.OnEnumAnswer(b, from);

    std::vector<std::string> names;
    std::vector<QDPGuid> guids;
    std::vector<int32_t> counts;
    ASSERT_EQ(peer.GetHostList(&names, &guids, &counts), 2);
    EXPECT_EQ(names[0], "Alpha");
    EXPECT_EQ(counts[0], 2);
    EXPECT_EQ(peer.FindHostByName("Beta"), b.instance);
    // Names are matched with case, and a name that is not found gives the zero id.
    EXPECT_TRUE(peer.FindHostByName("beta").IsZero());

    peer.ClearHostListChanged();
    g_fakeTick = 3500;  // Alpha heard 2,000 ms ago stays
    EXPECT_FALSE(peer.PruneHosts());
    g_fakeTick = 3501;  // now 2,001 ms
    // Alpha is 3501 - 1500 = 2001 ms old and goes. Beta is 3501 - 1501 = 2000 ms old and stays, as
    // the limit itself is still allowed.
    EXPECT_TRUE(peer.PruneHosts());
    ASSERT_EQ(peer.GetHostList(&names, nullptr, nullptr), 1);
    EXPECT_EQ(names[0], "Beta");
    // In unsigned arithmetic 0 - 1501 wraps to 4294965795, which would look very old, so a plain
    // subtraction is not enough to judge the age.
    g_fakeTick = 0;  // a stamp later than now stays
    EXPECT_EQ(peer.GetHostList(nullptr, nullptr, nullptr), 1);
    peer.PruneHosts();
    EXPECT_EQ(peer.GetHostList(nullptr, nullptr, nullptr), 1);

    // Joining a session that is not in the list joins nothing and says so.
    EXPECT_EQ(peer.ConnectByName("me", "Gamma", "", 0, nullptr), DPNERR_INVALIDINSTANCE);
    // The failure is told by the return value alone; no connect result record is queued.
    EXPECT_EQ(peer.SystemQueueCount(), 0u);
}

TEST(QdpPeer, PlayerEventsSendListAndTheReusedIdWarning) {
    std::remove("Default.log");
    CQDPPeer peer;
    peer.SetPerPlayerSend(true);
    // Passes a player event through HandleMessage, the same entry the received buffers use.
    auto create = [&](uint32_t id, uint32_t flags, const char* name) {
        plat::PeerMsg m;
        m.id = plat::PeerMsgId::CreatePlayer;
        m.playerId = id;
        m.playerFlags = flags;
        m.name = name;
        CQDPPeer::HandleMessage(&peer, m);
    };
    // The local flag sets the own id and the host flag the host id; here one player has both. A
    // local player does not go on the send list.
    create(0x11, plat::PEER_PLAYER_LOCAL | plat::PEER_PLAYER_HOST, "me");
    create(0x22, 0, "you");
    create(0x22, 0, "you again");
    EXPECT_EQ(peer.OwnPlayerId(), 0x11u);
    EXPECT_EQ(peer.HostPlayerId(), 0x11u);
    EXPECT_EQ(peer.PlayerName(0x22), "you again");
    EXPECT_EQ(peer.SendList(), (std::vector<uint32_t>{0x22}));  // announced twice, listed once
    std::string log = ReadFile("Default.log");
    size_t at = log.find("QONE_lib: WARNING - AddPLayerToGame is reusing an existing spnidPlayerID *0x22)");
    EXPECT_NE(at, std::string::npos) << log;
    // Looks for a second match after the first: of the three creations only the repeated id may
    // log the warning.
    EXPECT_EQ(log.find("AddPLayerToGame", log.find("AddPLayerToGame") + 1), std::string::npos);

    plat::PeerMsg gone;
    gone.id = plat::PeerMsgId::DestroyPlayer;
    gone.playerId = 0x22;
    gone.reason = 9;  // unknown reasons become 0
    CQDPPeer::HandleMessage(&peer, gone);
    EXPECT_EQ(peer.PlayerName(0x22), "");
    EXPECT_TRUE(peer.SendList().empty());  // a departed player is sent nothing more

    std::vector<SysRec> recs;
    Drain(&peer, &recs);
    // Three arrivals, the repeated one included, and one departure.
    ASSERT_EQ(recs.size(), 4u);
    EXPECT_EQ(recs[0].kind, 4);
    EXPECT_EQ(recs[0].IsHost(), 1);
    EXPECT_EQ(recs[1].IsHost(), 0);
    EXPECT_EQ(recs[3].kind, 3);
    EXPECT_EQ(recs[3].Word(0), 0);
    EXPECT_EQ(recs[3].Word(1), 0x22);
    // The record must take the name before the player's entry is dropped, since PlayerName already
    // returns an empty string for this id.
    EXPECT_EQ(recs[3].Name(), "you again");

    // Sending: nothing for size 0; an empty per-player list sends nothing either.
    uint8_t byte = 1;
    // This peer was never initialized, so size 0 has to be answered before the connection is
    // needed.
    EXPECT_EQ(peer.SendTo(0, 5, &byte, 0, 1, true, false, 0), 0);
    CQDPPeer alone;
    ASSERT_EQ(alone.Initialize(), 0);
    alone.SetPerPlayerSend(true);
    EXPECT_EQ(alone.SendTo(0, 5, &byte, 1, 1, true, false, 0), 0);
    std::vector<uint8_t> huge(kQDPMaxPayload + 1);
    // The send list is still empty, yet the result is an error: the size limit is checked before
    // the recipients are looked at.
    EXPECT_EQ(alone.SendTo(0, 5, huge.data(), kQDPMaxPayload + 1, 1, true, false, 0), DPNERR_SENDTOOLARGE);
}

TEST(QdpSession, EightPlayersOverLoopback) {
    // The two session tests ask for different port indexes, to keep their sessions apart.
    uint16_t port = TestPort(0);
    auto host = StartHost(port, "qerb");
    std::vector<SysRec> hostRecs;
    Drain(host.get(), &hostRecs);
    ASSERT_EQ(hostRecs.size(), 1u);  // the host's own player comes first
    EXPECT_EQ(hostRecs[0].kind, 4);
    EXPECT_EQ(hostRecs[0].IsHost(), 1);
    uint32_t hostId = host->OwnPlayerId();
    EXPECT_EQ(static_cast<uint32_t>(hostRecs[0].Word(0)), hostId);
    EXPECT_EQ(host->HostPlayerId(), hostId);

    QDPGuid instance;
    // A wrong password is refused with code 3.
    auto wrong = nettest::FindLoopbackSession(port, &instance);
    EXPECT_EQ(wrong->Connect("Wrong", instance, "nope", 8, kJoinRecord), DPNERR_INVALIDPASSWORD);
    std::vector<SysRec> wrongRecs;
    Drain(wrong.get(), &wrongRecs);
    // A refused joiner gets the connect result and nothing about the players in the session.
    ASSERT_EQ(wrongRecs.size(), 1u);
    EXPECT_EQ(wrongRecs[0].kind, 1);
    EXPECT_EQ(wrongRecs[0].Word(0), kQDPConnectInvalidPassword);
    wrong.reset();

    std::vector<std::unique_ptr<CQDPPeer>> joiners;
    std::vector<std::vector<SysRec>> recs(7);
    std::vector<uint32_t> ids;
    for (int i = 0; i < 7; ++i) {
        auto j = nettest::FindLoopbackSession(port, &instance);
        std::string name = "Joiner" + std::to_string(i);
        ASSERT_EQ(j->Connect(name.c_str(), instance, "qerb", 8, kJoinRecord), 0) << i;
        Drain(j.get(), &recs[i]);
        // Joiner i has one connect result, the host, i earlier joiners and itself. For i = 2 that
        // is 1 + 1 + 2 + 1 = 5, and its own record is at index 4.
        ASSERT_GE(recs[i].size(), static_cast<size_t>(i + 3));
        EXPECT_EQ(recs[i][0].kind, 1);
        EXPECT_EQ(recs[i][0].Word(0), kQDPConnectOk);
        EXPECT_EQ(static_cast<uint32_t>(recs[i][0].Word(1)), j->OwnPlayerId());
        EXPECT_EQ(recs[i][1].kind, 4);  // the host first
        EXPECT_EQ(recs[i][1].IsHost(), 1);
        EXPECT_EQ(recs[i][1].Name(), "Host");
        EXPECT_EQ(recs[i][i + 2].Name(), name);  // itself last
        EXPECT_EQ(j->HostPlayerId(), hostId);
        ids.push_back(j->OwnPlayerId());
        joiners.push_back(std::move(j));
    }
    ASSERT_TRUE(DrainUntil(host.get(), &hostRecs, 8));
    for (int i = 0; i < 7; ++i) EXPECT_EQ(host->PlayerName(ids[i]), "Joiner" + std::to_string(i));
    // Everyone learns of everyone.
    for (int i = 0; i < 7; ++i) ASSERT_TRUE(DrainUntil(joiners[i].get(), &recs[i], 9)) << i;
    // Joiner0 connected long before Joiner6, so it can know this name only from a later
    // announcement.
    EXPECT_EQ(joiners[0]->PlayerName(ids[6]), "Joiner6");

    // A ninth player: session full, code 4.
    auto ninth = nettest::FindLoopbackSession(port, &instance);
    // The password is right and the host plus seven joiners make eight, so only the player limit
    // can refuse this one.
    EXPECT_EQ(ninth->Connect("Ninth", instance, "qerb", 8, kJoinRecord), DPNERR_SESSIONFULL);
    std::vector<SysRec> ninthRecs;
    Drain(ninth.get(), &ninthRecs);
    ASSERT_EQ(ninthRecs.size(), 1u);
    EXPECT_EQ(ninthRecs[0].Word(0), kQDPConnectSessionFull);
    ninth.reset();

    // Guaranteed messages arrive whole and in order.
    constexpr int kCount = 300;
    for (int i = 0; i < kCount; ++i) {
        // The size varies so that records do not line up in the buffers: i = 1 gives 38 bytes, i =
        // 135 gives 4996, and i = 136 wraps to 33. Only i = 0 is too short for the whole sequence
        // number.
        std::vector<uint8_t> payload(1 + (i * 37) % 5000, static_cast<uint8_t>(i));
        std::memcpy(payload.data(), &i, std::min<size_t>(4, payload.size()));
        ASSERT_EQ(joiners[0]->SendTo(hostId, 10, payload.data(), static_cast<uint32_t>(payload.size()), 1, true,
                                     false, 0),
                  0);
    }
    int next = 0;
    // The counter next lives outside the lambda, so each poll goes on where the last one stopped.
    // Size and content are worked out again from it, which makes a lost, doubled or swapped
    // message fail.
    ASSERT_TRUE(WaitUntil([&] {
        while (host->GameQueueCount() > 0) {
            QDPReceiveRecord* r = host->GetNextMessage();
            size_t expectedSize = 1 + (next * 37) % 5000;
            EXPECT_EQ(r->header.type, 10);
            EXPECT_EQ(static_cast<size_t>(r->header.length), expectedSize);
            EXPECT_EQ(static_cast<uint32_t>(r->header.sender), ids[0]);
            if (expectedSize >= 4) {
                int seq;
                std::memcpy(&seq, r->payload, 4);
                EXPECT_EQ(seq, next);
            }
            EXPECT_EQ(r->payload[expectedSize - 1], static_cast<uint8_t>(next));
            ++next;
        }
        return next == kCount;
    }));

    // A joiner's message to another joiner carries the true sender, even when it claims the host's id.
    uint8_t forged[12 + 4] = {};
    int32_t header[3] = {20, 4, static_cast<int32_t>(hostId)};
    std::memcpy(forged, header, 12);
    // Goes through the lower layer because the transport's own SendTo has no argument for a
    // sender, so a false one can only be written into raw bytes.
    ASSERT_EQ(joiners[1]->DirectPlay()->SendTo(ids[2], forged, sizeof(forged), 0, plat::PEER_SEND_GUARANTEED), 0);
    ASSERT_TRUE(WaitUntil([&] { return joiners[2]->GameQueueCount() == 1; }));
    QDPReceiveRecord* got = joiners[2]->GetNextMessage();
    EXPECT_EQ(got->header.type, 20);
    EXPECT_EQ(static_cast<uint32_t>(got->header.sender), ids[1]);
    // The message was meant for one joiner, so it must not turn up in the host's game queue.
    EXPECT_EQ(host->GameQueueCount(), 0u);

    // Latency for the ping.
    QDPConnectionInfo info{};
    EXPECT_EQ(host->GetConnectionInfo(ids[0], &info), 0);
    EXPECT_EQ(info.playerId, ids[0]);
    // Above zero because this joiner has just sent 300 guaranteed messages to the host.
    EXPECT_GT(info.packetsReceivedGuaranteed, 0u);

    // A leaving player is announced to all, with the normal reason.
    size_t before = hostRecs.size();
    joiners[6]->Close();
    ASSERT_TRUE(DrainUntil(host.get(), &hostRecs, before + 1));
    EXPECT_EQ(hostRecs.back().kind, 3);
    EXPECT_EQ(hostRecs.back().Word(0), 1);
    EXPECT_EQ(static_cast<uint32_t>(hostRecs.back().Word(1)), ids[6]);
    EXPECT_EQ(hostRecs.back().Name(), "Joiner6");
    for (int i = 0; i < 6; ++i) {
        // The size is taken before the wait. A record that has already arrived is still in the
        // transport's queue, so it counts as the new one.
        size_t had = recs[i].size();
        ASSERT_TRUE(DrainUntil(joiners[i].get(), &recs[i], had + 1)) << i;
        EXPECT_EQ(recs[i].back().kind, 3);
        EXPECT_EQ(static_cast<uint32_t>(recs[i].back().Word(1)), ids[6]);
    }
    EXPECT_EQ(host->PlayerName(ids[6]), "");

    // The host leaving ends the session: every joiner hears the host go, session terminated.
    host->Close();
    for (int i = 0; i < 6; ++i) {
        size_t had = recs[i].size();
        ASSERT_TRUE(DrainUntil(joiners[i].get(), &recs[i], had + 1)) << i;
        EXPECT_EQ(recs[i][had].kind, 3);
        // Read at index had and not from the back, as other records may follow the host's
        // departure. Reason 3 marks the end of the session, against 1 for a player who simply
        // left.
        EXPECT_EQ(recs[i][had].Word(0), 3);
        EXPECT_EQ(static_cast<uint32_t>(recs[i][had].Word(1)), hostId);
    }
}

TEST(QdpSession, JoinTestRefusesWithCodeOne) {
    uint16_t port = TestPort(1);
    auto host = StartHost(port, "");
    // Set after hosting has begun but before the joiner connects, which is when the callback is
    // needed.
    host->SetJoinCallback(&RefuseAll);
    QDPGuid instance;
    auto j = nettest::FindLoopbackSession(port, &instance);
    EXPECT_EQ(j->Connect("Refused", instance, "", 8, kJoinRecord), DPNERR_HOSTREJECTEDCONNECTION);
    std::vector<SysRec> recs;
    Drain(j.get(), &recs);
    ASSERT_EQ(recs.size(), 1u);
    EXPECT_EQ(recs[0].Word(0), kQDPConnectHostRejected);
    std::vector<SysRec> hostRecs;
    Drain(host.get(), &hostRecs);
    EXPECT_EQ(hostRecs.size(), 1u);  // only the host's own player: nothing recorded for the refused one
}
