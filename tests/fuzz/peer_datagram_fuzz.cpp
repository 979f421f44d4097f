// The peer layer's receive path, over loopback to a hosted session: the first byte picks
// what the rest is.
//   0  a raw UDP datagram to the host's port (the transport library's packets and the
//      layer's enumeration queries arrive there)
//   1  a frame over a fresh connection that has not joined yet
//   2  a frame over a fresh connection that has joined
// Bit 2 of the first byte sends the frame unreliable. After each input the target waits
// until the host has dealt with it (an enumeration answer, or a frame sent after it), so
// a saved input replays on its own.
#include <enet/enet.h>

#include <atomic>
#include <chrono>
#include <cstring>

#include "platform/peer/peer.h"
#include "platform/peer/peer_local.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

using namespace plat::peerwire;
using Clock = std::chrono::steady_clock;
constexpr auto kWaitLimit = std::chrono::milliseconds(1000);

std::atomic<uint32_t> s_syncSeen{0};

int32_t Handle(void*, const plat::PeerMsg& msg) {
    if (msg.id == plat::PeerMsgId::Receive && msg.size == 8 && std::memcmp(msg.data, "SYNC", 4) == 0) {
        uint32_t n;
        std::memcpy(&n, msg.data + 4, 4);
        s_syncSeen = n;
    }
    return 0;  // every joiner is let in
}

struct Session {
    plat::Peer host;
    plat::PeerAppDesc desc;
    ENetAddress address{};
    ENetSocket raw = ENET_SOCKET_NULL;
    uint32_t hostId = 0;
    uint32_t sync = 0;

    Session() {
        desc.application.bytes[0] = 0x5A;
        desc.maxPlayers = 8;
        desc.sessionName = "fuzz";
        host.Initialize(nullptr, &Handle);
        host.SetPeerInfo("host");
        if (host.Host(desc, 0) != plat::PEER_OK) std::abort();
        std::string name;
        uint32_t flags = 0;
        for (uint32_t id = 1; id < 64 && !hostId; ++id)
            if (host.GetPlayerInfo(id, &name, &flags) == plat::PEER_OK && (flags & plat::PEER_PLAYER_HOST)) hostId = id;
        enet_address_set_host(&address, "127.0.0.1");
        address.port = host.BoundPort();
        raw = enet_socket_create(ENET_SOCKET_TYPE_DATAGRAM);
        ENetAddress any{};
        any.host = ENET_HOST_ANY;
        enet_socket_bind(raw, &any);
        enet_socket_set_option(raw, ENET_SOCKOPT_NONBLOCK, 1);
    }

    void Query() {
        uint8_t query[kQueryBytes] = {};
        std::memcpy(query, kQueryMagic, 4);
        std::memcpy(query + 4, desc.application.bytes, 16);
        ENetBuffer b{query, sizeof query};
        enet_socket_send(raw, &address, &b, 1);
    }

    // Sends the datagram, then a query, and waits for the query's answer.
    void Datagram(const uint8_t* data, size_t size) {
        uint8_t stale[1500];
        ENetBuffer drain{stale, sizeof stale};
        ENetAddress from{};
        while (enet_socket_receive(raw, &from, &drain, 1) > 0) {
        }
        ENetBuffer b{const_cast<uint8_t*>(data), size};
        enet_socket_send(raw, &address, &b, 1);
        Query();
        const auto end = Clock::now() + kWaitLimit;
        while (Clock::now() < end) {
            uint32_t wait = ENET_SOCKET_WAIT_RECEIVE;
            enet_socket_wait(raw, &wait, 20);
            ENetBuffer in{stale, sizeof stale};
            int n = enet_socket_receive(raw, &from, &in, 1);
            if (n >= 4 && std::memcmp(stale, kAnswerMagic, 4) == 0) return;
        }
    }

    // Services the client until `done` says so, the connection ends or the time is up.
    template <class Done>
    bool Service(ENetHost* client, Done&& done) {
        const auto end = Clock::now() + kWaitLimit;
        while (Clock::now() < end) {
            ENetEvent ev{};
            if (done(nullptr)) return true;
            if (enet_host_service(client, &ev, 5) <= 0) continue;
            if (ev.type == ENET_EVENT_TYPE_DISCONNECT) return false;
            bool finished = done(&ev);
            if (ev.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(ev.packet);
            if (finished) return true;
        }
        return false;
    }

    void Send(ENetPeer* to, const uint8_t* data, size_t size, bool reliable) {
        ENetPacket* p =
            enet_packet_create(data, size, reliable ? ENET_PACKET_FLAG_RELIABLE : ENET_PACKET_FLAG_UNRELIABLE_FRAGMENT);
        if (p && enet_peer_send(to, reliable ? 0 : 1, p) != 0) enet_packet_destroy(p);
    }

    std::vector<uint8_t> JoinFrame() const {
        Writer w;
        w.u8(kFrameJoin);
        w.u8(kJoinVersion);
        w.guid(desc.application);
        w.guid(plat::PeerGuid());
        w.text("", plat::kPeerMaxPasswordChars);
        w.text("fuzzer", plat::kPeerMaxNameChars);
        w.u16(0);
        return w.bytes;
    }

    void Frame(const uint8_t* data, size_t size, bool joined, bool reliable) {
        ENetHost* client = enet_host_create(nullptr, 1, 2, 0, 0);
        if (!client) return;
        ENetPeer* peer = enet_host_connect(client, &address, 2, kConnectMagic);
        auto isConnect = [](ENetEvent* ev) { return ev && ev->type == ENET_EVENT_TYPE_CONNECT; };
        auto isFrame = [](ENetEvent* ev) { return ev && ev->type == ENET_EVENT_TYPE_RECEIVE; };
        const std::vector<uint8_t> join = JoinFrame();
        bool up = peer && Service(client, isConnect);
        if (up && joined) {
            Send(peer, join.data(), join.size(), true);
            up = Service(client, isFrame);
        }
        if (up) {
            Send(peer, data, size, reliable);
            if (joined) {
                // A message to the host after the input: once it is handed over, so was the input.
                const uint32_t n = ++sync;
                Writer w;
                w.u8(kFrameData);
                w.u32(hostId);
                w.raw("SYNC", 4);
                w.u32(n);
                Send(peer, w.bytes.data(), w.bytes.size(), true);
                Service(client, [n](ENetEvent*) { return s_syncSeen.load() == n; });
            } else {
                // A join after the input: the host's answer comes once the input was read.
                Send(peer, join.data(), join.size(), true);
                Service(client, isFrame);
            }
        }
        if (peer) enet_peer_disconnect_now(peer, kByeNormal);
        enet_host_flush(client);
        enet_host_destroy(client);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Start({});
    static Session* session = new Session();
    if (size < 1) return 0;
    return fuzz::RunInput(
        [&] {
            switch (data[0] % 3) {
                case 0: session->Datagram(data + 1, size - 1); break;
                case 1: session->Frame(data + 1, size - 1, false, !(data[0] & 4)); break;
                default: session->Frame(data + 1, size - 1, true, !(data[0] & 4)); break;
            }
        },
        [] {});
}
