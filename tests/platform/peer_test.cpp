/*
 * Runs real plat::Peer objects against each other over loopback UDP and checks what their
 * callbacks report. Each peer gets a Recorder as its context and Recorder::Handle as its callback;
 * the callback fills the recorder on the service thread while the test thread polls it with
 * WaitUntil. A peer is initialized first, then hosts, connects or enumerates, and sends only once
 * it is in a session. Each test takes its own TestPort index, so sessions of different tests don't
 * meet on one port.
 */
#include "platform/peer/peer.h"

#include <gtest/gtest.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <mutex>
#include <random>
#include <string>
#include <vector>

#include "tests/support/test_ports.h"
#include "tests/support/wait_until.h"

namespace {

// Owns a copy of the payload, so a test can inspect the bytes after the callback has returned.
struct Received {
    uint32_t from;
    std::vector<uint8_t> data;
};

// Collects what the layer hands over (service thread) for the test thread.
struct Recorder {
    std::mutex lock;
    std::vector<Received> messages;
    // destroyed and reasons grow together, so the same index in both describes one event.
    std::vector<uint32_t> created, destroyed, reasons;
    std::vector<plat::PeerAppDesc> answers;
    std::vector<plat::PeerAddress> answerFrom;
    // What Handle returns for IndicateConnect. Zero admits the joiner; the refusal test sets -1 to
    // turn one away.
    int32_t refuseWith = 0;
    uint32_t localId = 0;

    // Static, because the peer takes a plain function and hands the recorder back through context.
    // The lock is held for the whole switch, so this must not call MessageCount, which takes the
    // same non-recursive mutex.
    static int32_t Handle(void* context, const plat::PeerMsg& msg) {
        auto* r = static_cast<Recorder*>(context);
        std::lock_guard<std::mutex> hold(r->lock);
        switch (msg.id) {
            // The braces build a vector from the pointer range [data, data + size).
            case plat::PeerMsgId::Receive: r->messages.push_back({msg.playerId, {msg.data, msg.data + msg.size}}); break;
            case plat::PeerMsgId::CreatePlayer: r->created.push_back(msg.playerId); break;
            case plat::PeerMsgId::DestroyPlayer:
                r->destroyed.push_back(msg.playerId);
                r->reasons.push_back(msg.reason);
                break;
            case plat::PeerMsgId::EnumHostsResponse:
                r->answers.push_back(*msg.appDesc);
                r->answerFrom.push_back(msg.sender);
                break;
            case plat::PeerMsgId::IndicateConnect: return r->refuseWith;
            case plat::PeerMsgId::ConnectComplete: r->localId = msg.playerId; break;
            default: break;
        }
        return 0;
    }
    // Takes the lock itself, so WaitUntil conditions can call it directly; the ones that look at
    // other fields lock by hand.
    size_t MessageCount() {
        std::lock_guard<std::mutex> hold(lock);
        return messages.size();
    }
};

// Host and joiner both build their description here, so they agree on the application id unless a
// test changes it. The password flag is set whatever the password.
plat::PeerAppDesc Desc(const char* password) {
    plat::PeerAppDesc d;
    d.application.bytes[0] = 0x42;
    d.maxPlayers = 8;
    d.flags = plat::PEER_SESSION_REQUIRE_PASSWORD;
    d.sessionName = "layer test";
    d.password = password;
    return d;
}

plat::PeerAddress Loopback(uint16_t port) {
    plat::PeerAddress a;
    // EXPECT rather than ASSERT, since ASSERT returns without a value and can't be used in a
    // function that returns one.
    EXPECT_TRUE(plat::Peer_ResolveAddress("127.0.0.1", port, &a));
    return a;
}

// Writes the claimed sender into bytes 8 to 11, lowest byte first: 0x01020304 becomes 04 03 02 01.
// The size must be at least 12. The offset matches the SetSenderStampOffset(8) calls.
std::vector<uint8_t> Message(uint32_t forgedSender, uint8_t fill, size_t size = 32) {
    std::vector<uint8_t> m(size, fill);
    for (int i = 0; i < 4; ++i) m[8 + i] = static_cast<uint8_t>(forgedSender >> (8 * i));
    return m;
}

// Reads back what Message wrote. The top byte is widened to uint32_t before the shift, because a
// value of 0x80 or more shifted by 24 would not fit in a signed int.
uint32_t StampedSender(const std::vector<uint8_t>& m) {
    return m[8] | m[9] << 8 | m[10] << 16 | static_cast<uint32_t>(m[11]) << 24;
}

}  // namespace

TEST(Peer, EnumerateJoinRelayAndStampTheTrueSender) {
    uint16_t port = TestPort(0);
    // Points the broadcast address at loopback, so enumeration finds the host without going out on
    // the network.
    plat::Peer_SetBroadcastAddress("127.0.0.1");
    Recorder hostRec, aRec, bRec, finder;
    plat::Peer host, a, b, search;
    ASSERT_EQ(host.Initialize(&hostRec, &Recorder::Handle), plat::PEER_OK);
    host.SetSenderStampOffset(8);
    host.SetPeerInfo("host");
    ASSERT_EQ(host.Host(Desc("pw"), port), plat::PEER_OK);
    ASSERT_EQ(hostRec.created.size(), 1u);  // the host's own player, at once
    uint32_t hostId = hostRec.created[0];

    ASSERT_EQ(search.Initialize(&finder, &Recorder::Handle), plat::PEER_OK);
    ASSERT_EQ(search.EnumHosts(Desc(""), "", port), plat::PEER_OK);
    ASSERT_TRUE(WaitUntil([&] {
        std::lock_guard<std::mutex> hold(finder.lock);
        return !finder.answers.empty();
    }));
    EXPECT_EQ(finder.answers[0].sessionName, "layer test");
    // Just the host's own player; a peer that is searching doesn't count as one.
    EXPECT_EQ(finder.answers[0].currentPlayers, 1u);
    EXPECT_EQ(finder.answerFrom[0].port, port);
    search.Close();

    // The joins run one after the other, so a is already in the session when b arrives and should
    // be told of it.
    for (auto* p : {&a, &b}) {
        Recorder* r = p == &a ? &aRec : &bRec;
        ASSERT_EQ(p->Initialize(r, &Recorder::Handle), plat::PEER_OK);
        p->SetSenderStampOffset(8);
        p->SetPeerInfo(p == &a ? "a" : "b");
        ASSERT_EQ(p->Connect(Desc("pw"), Loopback(port), "join", 4), plat::PEER_OK);
    }
    // Read right after Connect returns, so the test relies on ConnectComplete having been
    // delivered by then.
    uint32_t aId = aRec.localId, bId = bRec.localId;
    EXPECT_EQ(aRec.created.front(), hostId);
    EXPECT_NE(aId, bId);
    // Waits until a knows b before sending to it.
    ASSERT_TRUE(WaitUntil([&] {
        std::lock_guard<std::mutex> hold(aRec.lock);
        return aRec.created.size() == 3;  // the host, itself, then b
    }));

    // a claims to be the host; b must see a.
    auto forged = Message(hostId, 0xA1);
    ASSERT_EQ(a.SendTo(bId, forged.data(), static_cast<uint32_t>(forged.size()), 0, plat::PEER_SEND_GUARANTEED),
              plat::PEER_OK);
    ASSERT_TRUE(WaitUntil([&] { return bRec.MessageCount() == 1; }));
    // The true sender must show in both places: the id given to the callback and the four bytes
    // inside the payload, which a had filled with the host's id.
    EXPECT_EQ(bRec.messages[0].from, aId);
    EXPECT_EQ(StampedSender(bRec.messages[0].data), aId);
    EXPECT_EQ(hostRec.MessageCount(), 0u);  // addressed to b only

    // To all: everyone but the sender.
    auto all = Message(0, 0xB2);
    ASSERT_EQ(b.SendTo(0, all.data(), static_cast<uint32_t>(all.size()), 0, 0), plat::PEER_OK);
    ASSERT_TRUE(WaitUntil([&] { return hostRec.MessageCount() == 1 && aRec.MessageCount() == 1; }));
    EXPECT_EQ(StampedSender(hostRec.messages[0].data), bId);
    EXPECT_EQ(aRec.messages[0].from, bId);
    EXPECT_EQ(bRec.MessageCount(), 1u);
    EXPECT_EQ(b.SendTo(bId, all.data(), 8, 0, 0), plat::PEER_OK);  // to oneself: nothing
    // The buffer holds just 32 bytes, so the size has to be refused before any of the data is
    // read.
    EXPECT_EQ(b.SendTo(0, all.data(), plat::kPeerMaxMessageBytes + 1, 0, 0), plat::PEERERR_SENDTOOLARGE);
    plat::PeerConnectionInfo info;
    EXPECT_EQ(host.GetConnectionInfo(aId, &info), plat::PEER_OK);
    // The host has no connection to its own player, so that id is refused although it is in the
    // session.
    EXPECT_EQ(host.GetConnectionInfo(hostId, &info), plat::PEERERR_INVALIDPLAYER);
}

TEST(Peer, RefusalsCarryTheirResults) {
    uint16_t port = TestPort(1);
    Recorder hostRec, rec;
    plat::Peer host;
    ASSERT_EQ(host.Initialize(&hostRec, &Recorder::Handle), plat::PEER_OK);
    plat::PeerAppDesc desc = Desc("secret");
    // The limit includes the host's own player, which leaves room for one joiner.
    desc.maxPlayers = 2;
    ASSERT_EQ(host.Host(desc, port), plat::PEER_OK);

    // The order matters. The first three are refused and must not use up the free place, the
    // fourth takes it, and the fifth then finds the session full.
    struct Case {
        const char* password;
        uint8_t application;
        int32_t refuseWith;
        int32_t expected;
    } cases[] = {
        {"wrong", 0x42, 0, plat::PEERERR_INVALIDPASSWORD},
        {"secret", 0x43, 0, plat::PEERERR_INVALIDAPPLICATION},
        {"secret", 0x42, -1, plat::PEERERR_HOSTREJECTEDCONNECTION},
        {"secret", 0x42, 0, plat::PEER_OK},
        {"secret", 0x42, 0, plat::PEERERR_SESSIONFULL},
    };
    std::vector<std::unique_ptr<plat::Peer>> joiners;
    for (const auto& c : cases) {
        hostRec.refuseWith = c.refuseWith;
        auto p = std::make_unique<plat::Peer>();
        ASSERT_EQ(p->Initialize(&rec, &Recorder::Handle), plat::PEER_OK);
        plat::PeerAppDesc d = Desc(c.password);
        d.application.bytes[0] = c.application;
        EXPECT_EQ(p->Connect(d, Loopback(port), nullptr, 0), c.expected) << c.password;
        // Keeps each peer alive to the end of the test; the fourth must still occupy its place
        // when the fifth tries.
        joiners.push_back(std::move(p));
    }
    // The host's own player and the one accepted joiner: refused attempts create no player.
    EXPECT_EQ(hostRec.created.size(), 2u);
}

TEST(Peer, GarbageAndOversizedDatagramsAreDroppedAndServiceGoesOn) {
    uint16_t port = TestPort(2);
    Recorder hostRec, aRec;
    plat::Peer host, a;
    ASSERT_EQ(host.Initialize(&hostRec, &Recorder::Handle), plat::PEER_OK);
    ASSERT_EQ(host.Host(Desc(""), port), plat::PEER_OK);
    ASSERT_EQ(a.Initialize(&aRec, &Recorder::Handle), plat::PEER_OK);
    ASSERT_EQ(a.Connect(Desc(""), Loopback(port), nullptr, 0), plat::PEER_OK);

    // A bare socket outside the session, so the bytes reach the host's port without the peer layer
    // having formed them.
    int s = ::socket(AF_INET, SOCK_DGRAM, 0);
    ASSERT_GE(s, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // A fixed seed makes the same sizes and bytes come up on each run.
    std::mt19937 rng(1234);
    std::vector<uint8_t> buffer(60000);
    for (int i = 0; i < 400; ++i) {
        // Oversized datagrams are 5000 to 59999 bytes, which just fits the buffer; the others are
        // 0 to 1399, so empty ones can occur too.
        size_t size = i % 10 == 0 ? 5000 + rng() % 55000 : rng() % 1400;  // every tenth above the MTU
        for (size_t k = 0; k < size; ++k) buffer[k] = static_cast<uint8_t>(rng());
        if (i % 7 == 0 && size >= 4) std::memcpy(buffer.data(), "VXq1", 4);  // bad enumeration queries
        ::sendto(s, buffer.data(), size, 0, reinterpret_cast<sockaddr*>(&to), sizeof(to));
    }
    ::close(s);
    ASSERT_TRUE(WaitUntil([&] { return host.DroppedDatagrams() > 0; }));

    // The connection made before the noise must still deliver. At 3000 bytes each message is also
    // larger than a usual Ethernet packet of 1500.
    auto m = Message(0, 0x77, 3000);
    for (int i = 0; i < 20; ++i)
        ASSERT_EQ(a.SendTo(0, m.data(), static_cast<uint32_t>(m.size()), 0, plat::PEER_SEND_GUARANTEED), plat::PEER_OK);
    ASSERT_TRUE(WaitUntil([&] { return hostRec.MessageCount() == 20; }));
}

TEST(Peer, HostCloseEndsTheSessionForJoiners) {
    uint16_t port = TestPort(3);
    Recorder hostRec, aRec;
    // On the heap, though it is closed explicitly below; the joiner a stays alive to observe the
    // end.
    auto host = std::make_unique<plat::Peer>();
    plat::Peer a;
    ASSERT_EQ(host->Initialize(&hostRec, &Recorder::Handle), plat::PEER_OK);
    ASSERT_EQ(host->Host(Desc(""), port), plat::PEER_OK);
    ASSERT_EQ(a.Initialize(&aRec, &Recorder::Handle), plat::PEER_OK);
    ASSERT_EQ(a.Connect(Desc(""), Loopback(port), nullptr, 0), plat::PEER_OK);
    // The joiner hears of the host's player first, as the first test also checks.
    uint32_t hostId = aRec.created[0];
    host->Close();
    ASSERT_TRUE(WaitUntil([&] {
        std::lock_guard<std::mutex> hold(aRec.lock);
        // Both players of the session go, the host's and a's own, with the host's reported first.
        return aRec.destroyed.size() == 2;
    }));
    EXPECT_EQ(aRec.destroyed[0], hostId);
    EXPECT_EQ(aRec.reasons[0], plat::PEER_DESTROY_SESSION_TERMINATED);
    uint8_t one = 1;
    // The peer object still exists but has no session left, so sending reports an error instead of
    // being silently ignored.
    EXPECT_EQ(a.SendTo(0, &one, 1, 0, 0), plat::PEERERR_NOCONNECTION);
}
