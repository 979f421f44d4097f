/*
 * Runs a star-shaped player session over ENet: one side hosts, the joiners connect to it alone,
 * and the host relays data between them. A service thread in each Peer pumps ENet and the
 * enumeration socket under `lock` and turns what arrives into a list of events. Dispatch then
 * hands these to the handler with `lock` released, and `dispatchLock` keeps them in order. Calls
 * such as SendTo queue frames under `lock` and wake that thread to flush them. Initialize comes
 * first; Close stops the thread before it tears the session down.
 */
#include "platform/peer/peer.h"

#include <enet/enet.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <random>
#include <thread>

#include "platform/peer/peer_local.h"

namespace plat {

using namespace peerwire;

namespace {

constexpr int kServicePollMs = 5;            // the service thread's longest sleep
constexpr uint32_t kQueryIntervalMs = 500;   // enumeration re-queries, well inside the 2 s a host list keeps
constexpr uint32_t kJoinDeadlineMs = 10000;  // a connection that has not asked to join by then is dropped
constexpr uint32_t kConnectWaitMs = 20000;   // the longest a synchronous join waits
constexpr uint32_t kCloseWaitMs = 1000;      // the longest an orderly close waits for goodbyes
constexpr uint32_t kSpareConnections = 8;    // room for joiners that are refused or still joining
// Ids count up from here and are not reused within a session. They must not be 0, which addresses
// everyone.
constexpr uint32_t kFirstPlayerId = 0x00100001u;
// Bounds one pass, so a flood of packets cannot hold `lock` for good.
constexpr int kMaxEventsPerPass = 4096;
constexpr size_t kEnumDatagramBytes = 1500;

std::once_flag g_enetOnce;
bool g_enetReady = false;

std::mutex g_broadcastLock;
std::string g_broadcastAddress;
bool g_broadcastSet = false;

// Wraps after about 49.7 days, so compare times by unsigned difference, not by order: from
// 0xFFFFFFF0 to 0x00000010 gives 32 ms.
uint32_t NowMs() {
    using namespace std::chrono;
    return static_cast<uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

PeerGuid RandomGuid() {
    std::random_device rd;
    PeerGuid g;
    // Four 32-bit draws fill the 16 bytes.
    for (int i = 0; i < 16; i += 4) {
        uint32_t v = rd();
        std::memcpy(g.bytes + i, &v, 4);
    }
    return g;
}

// The result codes a joiner takes over from a refuse frame. Without this filter a host could send
// PEER_OK and make a refused join look successful, or PEERERR_CONNECTING and leave Connect
// waiting.
bool IsRefusalCode(int32_t r) {
    return r == PEERERR_HOSTREJECTEDCONNECTION || r == PEERERR_INVALIDPASSWORD || r == PEERERR_SESSIONFULL ||
           r == PEERERR_INVALIDAPPLICATION || r == PEERERR_INVALIDINSTANCE || r == PEERERR_NOTALLOWED;
}

}  // namespace

bool PeerGuid::operator==(const PeerGuid& o) const { return std::memcmp(bytes, o.bytes, 16) == 0; }
bool PeerGuid::IsZero() const { return *this == PeerGuid(); }

std::string PeerAddress::ToString() const {
    ENetAddress a{host, port};
    char text[64] = "";
    enet_address_get_host_ip(&a, text, sizeof(text));
    return std::string(text) + ":" + std::to_string(port);
}

// An address set by the program wins over the environment variable, which wins over the general
// broadcast address. Returns a copy, since the shared string may change once the lock is gone.
std::string Peer_BroadcastAddress() {
    std::lock_guard<std::mutex> hold(g_broadcastLock);
    if (g_broadcastSet) return g_broadcastAddress;
    const char* env = std::getenv("VORNAK_PEER_BROADCAST");
    return env && env[0] ? env : "255.255.255.255";
}

void Peer_SetBroadcastAddress(const char* address) {
    std::lock_guard<std::mutex> hold(g_broadcastLock);
    g_broadcastAddress = address ? address : "";
    // Null takes the setting back, so the environment variable or the default applies again.
    g_broadcastSet = address != nullptr;
}

bool Peer_ResolveAddress(const char* hostName, uint16_t port, PeerAddress* out) {
    // Shares its once flag with Peer::Initialize, so ENet is initialised once whichever runs
    // first. `out` is written only on success.
    std::call_once(g_enetOnce, [] { g_enetReady = enet_initialize() == 0; });
    if (!g_enetReady || !hostName || !hostName[0]) return false;
    ENetAddress a{};
    if (enet_address_set_host(&a, hostName) != 0) return false;
    out->host = a.host;
    out->port = port;
    return true;
}

// ---------------------------------------------------------------------------------------

struct Peer::Impl {
    // One connection of the host: a joiner, from its first packet to its departure.
    struct Conn {
        // Pending lasts until a valid join frame, Deciding while the handler is being asked.
        // Admitted goes with an entry in `players`. In Closing, frames are dropped until ENet
        // reports the disconnect, which frees the Conn.
        enum State { Pending, Deciding, Admitted, Closing } state = Pending;
        // Tells this connection from a later one in the same ENet peer slot, because ENet reuses
        // its slots.
        uint64_t token = 0;
        uint32_t playerId = 0;
        uint32_t connectedAt = 0;
        PeerConnectionInfo stats;
    };
    struct Player {
        uint32_t id;
        uint32_t flags;
        std::string name;
        // On the joiner side it is null for every player, as the one link there is hostPeer.
        ENetPeer* peer;  // the host's connection to this player (null for the local player)
    };
    // One thing for the handler, prepared under the lock and delivered outside it.
    struct Event {
        // Message goes to the handler as it is. JoinDecision asks the handler and feeds its answer
        // to HostDecide. JoinResolved does not reach the handler; it wakes the thread waiting in
        // Connect.
        enum Kind { Message, JoinDecision, JoinResolved } kind = Message;
        PeerMsg msg;
        std::string name;
        std::vector<uint8_t> data;
        PeerAppDesc desc;
        // By the time the handler has answered, this slot may hold another connection, so
        // HostDecide checks the token before acting on it.
        ENetPeer* joinPeer = nullptr;
        uint64_t token = 0;
        int32_t joinResult = 0;
    };
    enum class Role { None, Host, Joiner };
    enum class JoinState { Idle, Pending, Joined, Failed };

    // Settings and identity.
    void* context = nullptr;
    PeerHandler handler = nullptr;
    bool initialised = false;
    std::string localName;
    std::atomic<int32_t> stampOffset{-1};
    std::atomic<uint32_t> dropped{0};

    std::mutex lock;          // every ENet object and the tables below
    // Where both are held, this one is taken before `lock`, as in Dispatch and Host. Taking them
    // the other way round could deadlock.
    std::mutex dispatchLock;  // keeps handler calls in order across threads
    ENetHost* host = nullptr;
    Role role = Role::None;
    PeerAppDesc session;      // the hosted session
    std::vector<Player> players;  // in order of arrival, the host first
    uint32_t localId = 0, hostId = 0, nextId = kFirstPlayerId;
    uint64_t nextToken = 1;

    // Joiner side.
    ENetPeer* hostPeer = nullptr;
    JoinState joinState = JoinState::Idle;
    int32_t joinResult = 0;
    // The join request, built by Connect and sent when ENet reports the connection; empty once
    // sent.
    std::vector<uint8_t> joinFrame;
    std::condition_variable joinCv;
    PeerConnectionInfo joinerStats;
    // Set when the joiner's link is finished. ServiceLocked then destroys the ENet host after its
    // event loop, since the loop still uses it.
    bool joinerDone = false;

    // Enumeration.
    ENetSocket enumSocket = ENET_SOCKET_NULL;
    bool enumActive = false;
    ENetAddress enumTarget{};
    PeerAppDesc enumDesc;
    uint32_t lastQueryMs = 0;
    bool queryNow = false;

    // Service thread.
    std::thread thread;
    std::atomic<bool> stop{false};
    int wakeFd = -1;

    // The Impl whose thread is now inside enet_host_service. ENet's intercept callback carries no
    // user pointer, so InterceptThunk finds its object here.
    static thread_local Impl* t_servicing;

    // Makes the eventfd readable and so ends the service thread's poll early. Without it, queued
    // work would wait out the rest of the sleep, up to kServicePollMs.
    void Wake() {
        if (wakeFd >= 0) {
            uint64_t one = 1;
            ssize_t r = ::write(wakeFd, &one, sizeof(one));
            (void)r;
        }
    }

    void StartThread() {
        stop = false;
        thread = std::thread([this] { ServiceLoop(); });
    }
    void StopThread() {
        if (!thread.joinable()) return;
        // The flag is set before the wake, so the loop sees it when poll returns. This must not
        // run on the service thread itself, which cannot join itself.
        stop = true;
        Wake();
        thread.join();
    }

    // Needs `lock`, and the pointer holds only until `players` next changes.
    Player* FindPlayer(uint32_t id) {
        for (auto& p : players)
            if (p.id == id) return &p;
        return nullptr;
    }
    uint32_t AdmittedCount() const { return static_cast<uint32_t>(players.size()); }
    uint32_t SessionLimit() const {
        // A maximum of 0 means no wish of its own and gives kPeerMaxPlayers, which also caps
        // larger values. The host counts as one of the players.
        uint32_t m = session.maxPlayers ? session.maxPlayers : kPeerMaxPlayers;
        return std::min(m, kPeerMaxPlayers);
    }

    // ---- sending (lock held) ----
    void SendFrame(ENetPeer* to, const uint8_t* bytes, size_t size, bool reliable, PeerConnectionInfo* stats) {
        if (!to) return;
        // Without the fragment flag ENet would send an unreliable packet larger than the MTU as
        // reliable fragments.
        ENetPacket* packet = enet_packet_create(
            bytes, size, reliable ? ENET_PACKET_FLAG_RELIABLE : ENET_PACKET_FLAG_UNRELIABLE_FRAGMENT);
        if (!packet) return;
        // Reliable frames use channel 0 and the rest channel 1, so a lost reliable frame does not
        // hold up unreliable ones. ENet owns the packet only when the send succeeds; on failure it
        // has to be destroyed here.
        if (enet_peer_send(to, reliable ? 0 : 1, packet) != 0) {
            enet_packet_destroy(packet);
            if (stats) {
                stats->packetsDropped++;
                stats->bytesDropped += static_cast<uint32_t>(size);
            }
            return;
        }
        if (stats) {
            if (reliable) {
                stats->packetsSentGuaranteed++;
                stats->bytesSentGuaranteed += static_cast<uint32_t>(size);
            } else {
                stats->packetsSentNonGuaranteed++;
                stats->bytesSentNonGuaranteed += static_cast<uint32_t>(size);
            }
        }
    }
    void SendFrame(ENetPeer* to, const Writer& w, bool reliable) {
        SendFrame(to, w.bytes.data(), w.bytes.size(), reliable, nullptr);
    }
    static Conn* ConnOf(ENetPeer* p) { return static_cast<Conn*>(p->data); }

    // Builds the kind byte, four id bytes with the low byte first, then the message. Id 0x00100001
    // becomes 01 00 10 00. From joiner to host the id names the destination, from host to joiner
    // the sender.
    std::vector<uint8_t> DataFrame(uint32_t id, const uint8_t* message, uint32_t size) {
        std::vector<uint8_t> frame(kDataHeaderBytes + size);
        frame[0] = kFrameData;
        for (int i = 0; i < 4; ++i) frame[1 + i] = static_cast<uint8_t>(id >> (8 * i));
        if (size) std::memcpy(frame.data() + kDataHeaderBytes, message, size);
        return frame;
    }

    void Refuse(ENetPeer* p, int32_t result) {
        Writer w;
        w.u8(kFrameRefuse);
        w.u32(static_cast<uint32_t>(result));
        SendFrame(p, w, true);
        // The "later" form lets the queued refuse frame go out first; a plain disconnect would
        // drop it.
        enet_peer_disconnect_later(p, kByeNormal);
        // Closing keeps a second join frame on this connection from being handled.
        if (Conn* c = ConnOf(p)) c->state = Conn::Closing;
    }

    void PushMessage(std::vector<Event>* out, const PeerMsg& msg, const std::string& name = std::string()) {
        Event e;
        e.msg = msg;
        e.name = name;
        out->push_back(std::move(e));
    }
    // Copies the message, because HandleEvent destroys the ENet packet before the event is
    // delivered. The copy is also what StampSender works on.
    void PushReceive(std::vector<Event>* out, uint32_t from, const uint8_t* message, uint32_t size, bool reliable) {
        Event e;
        e.msg.id = PeerMsgId::Receive;
        e.msg.playerId = from;
        e.msg.guaranteed = reliable;
        e.data.assign(message, message + size);
        StampSender(e.data.data(), size, stampOffset, from);
        out->push_back(std::move(e));
    }

    // ---- host side (lock held) ----
    void HostConnect(ENetPeer* p, uint32_t data) {
        // The connector passes this value in enet_host_connect. One without it is reset without a
        // goodbye and gets no Conn, so its slot's data stays null.
        if (data != kConnectMagic) {
            dropped++;
            enet_peer_reset(p);
            return;
        }
        Conn* c = new Conn();
        c->token = nextToken++;
        c->connectedAt = NowMs();
        p->data = c;
    }

    void HostDisconnect(ENetPeer* p, uint32_t data, std::vector<Event>* out) {
        Conn* c = ConnOf(p);
        // Cleared before the Conn is deleted, since ENet will use the slot again and ConnOf must
        // not find a dead pointer.
        p->data = nullptr;
        if (!c) return;
        // Other states were never announced as players, so they go without a message.
        if (c->state == Conn::Admitted) {
            uint32_t id = c->playerId;
            uint32_t reason = data == kByeNormal ? PEER_DESTROY_NORMAL : PEER_DESTROY_CONNECTION_LOST;
            std::string name;
            if (Player* pl = FindPlayer(id)) name = pl->name;
            // The player leaves the table before the destroy frame is sent round, so nothing is
            // sent to the connection that just ended. The name was copied above for the handler's
            // message.
            players.erase(std::remove_if(players.begin(), players.end(), [id](const Player& x) { return x.id == id; }),
                          players.end());
            Writer w;
            w.u8(kFrameDestroy);
            w.u32(id);
            w.u32(reason);
            for (auto& pl : players) SendFrame(pl.peer, w, true);
            PeerMsg msg;
            msg.id = PeerMsgId::DestroyPlayer;
            msg.playerId = id;
            msg.reason = reason;
            PushMessage(out, msg, name);
        }
        delete c;
    }

    void HostJoinFrame(ENetPeer* p, Conn* c, Reader& r, std::vector<Event>* out) {
        uint8_t version = r.u8();
        PeerGuid application, instance;
        r.guid(&application);
        r.guid(&instance);
        std::string password = r.text(kPeerMaxPasswordChars);
        std::string name = r.text(kPeerMaxNameChars);
        uint16_t userSize = r.u16();
        std::vector<uint8_t> user;
        // The frame must end exactly after the user data, so a short or overlong one fails here
        // before any field is compared.
        if (userSize > kPeerMaxUserData || !r.raw(&user, userSize) || !r.atEnd() || version != kJoinVersion) {
            dropped++;
            // This code is not one IsRefusalCode lets through, so the joiner reports
            // PEERERR_HOSTREJECTEDCONNECTION instead.
            Refuse(p, PEERERR_INVALIDFLAGS);
            return;
        }
        if (application != session.application) return Refuse(p, PEERERR_INVALIDAPPLICATION);
        // A zero instance means the joiner takes whichever session runs here; it need not have
        // enumerated first.
        if (!instance.IsZero() && instance != session.instance) return Refuse(p, PEERERR_INVALIDINSTANCE);
        if ((session.flags & PEER_SESSION_REQUIRE_PASSWORD) && !session.password.empty() &&
            password != session.password)
            return Refuse(p, PEERERR_INVALIDPASSWORD);
        // Refuses early without troubling the handler. HostDecide checks again, since joiners
        // still being decided are not yet counted.
        if (AdmittedCount() >= SessionLimit()) return Refuse(p, PEERERR_SESSIONFULL);
        c->state = Conn::Deciding;
        Event e;
        e.kind = Event::JoinDecision;
        e.name = name;
        e.data = std::move(user);
        e.joinPeer = p;
        e.token = c->token;
        out->push_back(std::move(e));
    }

    // Takes one message from a joiner, delivers it here, relays it, or both. Destination 0 is
    // everyone but the sender, localId is the host alone, and another id is that player alone.
    void HostDataFrame(Conn* c, Reader& r, bool reliable, std::vector<Event>* out) {
        uint32_t destination = r.u32();
        uint32_t size = static_cast<uint32_t>(r.remaining());
        if (!r.ok() || size == 0 || size > kPeerMaxMessageBytes) {
            dropped++;
            return;
        }
        // The sender is the id the host gave this connection, not something read from the frame.
        uint32_t from = c->playerId;
        c->stats.messagesReceived++;
        if (reliable) {
            c->stats.packetsReceivedGuaranteed++;
            c->stats.bytesReceivedGuaranteed += size;
        } else {
            c->stats.packetsReceivedNonGuaranteed++;
            c->stats.bytesReceivedNonGuaranteed += size;
        }
        if (destination == from) return;  // never back to the sender
        // The destination may have left while the message was on its way, so this is not counted
        // as dropped.
        if (destination != 0 && destination != localId && !FindPlayer(destination)) return;
        if (destination == 0 || destination == localId) PushReceive(out, from, r.here(), size, reliable);
        if (destination == localId) return;
        // The relayed frame carries the sender in the place where the incoming one had the
        // destination.
        std::vector<uint8_t> frame = DataFrame(from, r.here(), size);
        StampSender(frame.data() + kDataHeaderBytes, size, stampOffset, from);
        for (auto& pl : players) {
            if (!pl.peer || pl.id == from) continue;
            if (destination != 0 && pl.id != destination) continue;
            // A player with a peer has a Conn as well, because HostDisconnect removes both
            // together, so ConnOf needs no null check here.
            SendFrame(pl.peer, frame.data(), frame.size(), reliable, &ConnOf(pl.peer)->stats);
        }
    }

    void HostReceive(ENetPeer* p, ENetPacket* packet, std::vector<Event>* out) {
        Conn* c = ConnOf(p);
        if (!c || packet->dataLength < 1 || packet->dataLength > kMaxFrameBytes) {
            dropped++;
            return;
        }
        Reader r(packet->data, packet->dataLength);
        uint8_t kind = r.u8();
        bool reliable = (packet->flags & ENET_PACKET_FLAG_RELIABLE) != 0;
        // The state decides which frames count: one join while Pending, data once Admitted.
        // Whatever else arrives, data sent before admission included, is dropped.
        if (kind == kFrameJoin && c->state == Conn::Pending) return HostJoinFrame(p, c, r, out);
        if (kind == kFrameData && c->state == Conn::Admitted) return HostDataFrame(c, r, reliable, out);
        dropped++;
    }

    // Admits or refuses a joiner once the handler has had its say (lock held).
    void HostDecide(const Event& e, bool accepted, std::vector<Event>* out) {
        ENetPeer* p = e.joinPeer;
        Conn* c = ConnOf(p);
        // `lock` was released while the handler ran, so the joiner may have gone, its slot may
        // have a new owner, or the session may have ended. In those cases the decision is simply
        // discarded.
        if (!c || c->token != e.token || c->state != Conn::Deciding || role != Role::Host) return;
        if (!accepted) return Refuse(p, PEERERR_HOSTREJECTEDCONNECTION);
        // With a limit of 4 and 3 players, two joiners can both pass the first check and be asked
        // about. The first makes 4, the second is refused here.
        if (AdmittedCount() >= SessionLimit()) return Refuse(p, PEERERR_SESSIONFULL);
        uint32_t id = nextId++;
        c->state = Conn::Admitted;
        c->playerId = id;
        std::string name = e.name.substr(0, kPeerMaxNameChars);
        Writer create;
        create.u8(kFrameCreate);
        create.u32(id);
        create.text(name, kPeerMaxNameChars);
        // Sent before the newcomer enters the table, so it goes to the others only. The newcomer
        // learns of itself from the welcome, which lists everyone.
        for (auto& pl : players) SendFrame(pl.peer, create, true);
        players.push_back(Player{id, 0, name, p});
        Writer welcome;
        welcome.u8(kFrameWelcome);
        welcome.u32(id);
        welcome.u32(localId);
        // The count travels in one byte, so the session limit must stay at 255 or less.
        welcome.u8(static_cast<uint8_t>(players.size()));
        for (auto& pl : players) {
            welcome.u32(pl.id);
            // Only the host bit goes out; which player is local differs on each machine, so the
            // joiner sets that bit itself.
            welcome.u32(pl.flags & PEER_PLAYER_HOST);
            welcome.text(pl.name, kPeerMaxNameChars);
        }
        SendFrame(p, welcome, true);
        PeerMsg msg;
        msg.id = PeerMsgId::CreatePlayer;
        msg.playerId = id;
        PushMessage(out, msg, name);
    }

    void HostExpirePending() {
        uint32_t now = NowMs();
        for (size_t i = 0; i < host->peerCount; ++i) {
            ENetPeer* p = &host->peers[i];
            Conn* c = ConnOf(p);
            // Deciding is left alone, since there the handler is the one taking its time. The Conn
            // is freed later, when the disconnect event arrives.
            if (c && c->state == Conn::Pending && now - c->connectedAt > kJoinDeadlineMs) {
                c->state = Conn::Closing;
                enet_peer_disconnect(p, kByeLost);
            }
        }
    }

    // ---- joiner side (lock held) ----
    void JoinerFail(int32_t result, std::vector<Event>* out) {
        // A join is resolved once; a refusal followed by the disconnect must not report failure
        // twice.
        if (joinState != JoinState::Pending) return;
        PeerMsg msg;
        msg.id = PeerMsgId::ConnectComplete;
        msg.result = result;
        PushMessage(out, msg);
        // Queued after the ConnectComplete message, so the handler has seen the result before
        // Connect returns.
        Event done;
        done.kind = Event::JoinResolved;
        done.joinResult = result;
        out->push_back(std::move(done));
        joinState = JoinState::Failed;
    }

    void JoinerWelcome(Reader& r, std::vector<Event>* out) {
        uint32_t yourId = r.u32();
        uint32_t theHost = r.u32();
        uint32_t count = r.u8();
        // The whole frame is read into a separate list first, so a malformed one leaves the
        // session tables as they were.
        std::vector<Player> list;
        for (uint32_t i = 0; i < count && r.ok(); ++i) {
            uint32_t id = r.u32();
            uint32_t flags = r.u32() & PEER_PLAYER_HOST;
            std::string name = r.text(kPeerMaxNameChars);
            list.push_back(Player{id, flags, name, nullptr});
        }
        bool valid = r.atEnd() && yourId != 0 && theHost != 0 && count > 0;
        for (auto& pl : list) valid = valid && pl.id != 0;
        if (!valid) {
            dropped++;
            JoinerFail(PEERERR_NOCONNECTION, out);
            // The disconnect event that follows reaches JoinerLost, which sets joinerDone and so
            // gets the ENet host destroyed.
            enet_peer_disconnect(hostPeer, kByeLost);
            return;
        }
        localId = yourId;
        hostId = theHost;
        players.clear();
        PeerMsg done;
        done.id = PeerMsgId::ConnectComplete;
        done.result = PEER_OK;
        done.playerId = localId;
        PushMessage(out, done);
        // The host first, then the others in order of arrival, the local player last.
        std::stable_sort(list.begin(), list.end(), [&](const Player& a, const Player& b) {
            // Ranks are 0 for the host, 2 for the local player and 1 for the others; the stable
            // sort keeps these in the order the host sent.
            auto rank = [&](const Player& p) { return p.id == hostId ? 0 : (p.id == localId ? 2 : 1); };
            return rank(a) < rank(b);
        });
        for (auto& pl : list) {
            if (pl.id == hostId) pl.flags |= PEER_PLAYER_HOST;
            if (pl.id == localId) pl.flags |= PEER_PLAYER_LOCAL;
            players.push_back(pl);
            PeerMsg msg;
            msg.id = PeerMsgId::CreatePlayer;
            msg.playerId = pl.id;
            msg.playerFlags = pl.flags;
            PushMessage(out, msg, pl.name);
        }
        // Comes last, so Connect returns only after the handler has been told of the result and
        // all players in the welcome.
        Event resolved;
        resolved.kind = Event::JoinResolved;
        resolved.joinResult = PEER_OK;
        out->push_back(std::move(resolved));
        joinState = JoinState::Joined;
    }

    void JoinerReceive(ENetPacket* packet, std::vector<Event>* out) {
        if (packet->dataLength < 1 || packet->dataLength > kMaxFrameBytes) {
            dropped++;
            return;
        }
        Reader r(packet->data, packet->dataLength);
        uint8_t kind = r.u8();
        bool reliable = (packet->flags & ENET_PACKET_FLAG_RELIABLE) != 0;
        // Before the welcome no player is known, so data is dropped. The host's create and destroy
        // frames travel reliably on the welcome's channel and cannot overtake it.
        if (joinState == JoinState::Pending) {
            if (kind == kFrameWelcome) return JoinerWelcome(r, out);
            if (kind == kFrameRefuse) {
                int32_t code = static_cast<int32_t>(r.u32());
                if (!r.atEnd() || !IsRefusalCode(code)) code = PEERERR_HOSTREJECTEDCONNECTION;
                return JoinerFail(code, out);
            }
            dropped++;
            return;
        }
        if (joinState != JoinState::Joined) {
            dropped++;
            return;
        }
        if (kind == kFrameData) {
            uint32_t from = r.u32();
            uint32_t size = static_cast<uint32_t>(r.remaining());
            // A sender that is not in the table is dropped. That can happen to unreliable data,
            // which uses another channel and may overtake the create frame of its sender.
            if (!r.ok() || size == 0 || from == 0 || from == localId || !FindPlayer(from)) {
                dropped++;
                return;
            }
            joinerStats.messagesReceived++;
            if (reliable) {
                joinerStats.packetsReceivedGuaranteed++;
                joinerStats.bytesReceivedGuaranteed += size;
            } else {
                joinerStats.packetsReceivedNonGuaranteed++;
                joinerStats.bytesReceivedNonGuaranteed += size;
            }
            PushReceive(out, from, r.here(), size, reliable);
        } else if (kind == kFrameCreate) {
            uint32_t id = r.u32();
            std::string name = r.text(kPeerMaxNameChars);
            if (!r.atEnd() || id == 0 || id == localId) {
                dropped++;
                return;
            }
            // A repeated id renames the player instead of adding a second entry, so an id stays
            // unique in the table.
            if (Player* existing = FindPlayer(id)) existing->name = name;
            else players.push_back(Player{id, 0, name, nullptr});
            PeerMsg msg;
            msg.id = PeerMsgId::CreatePlayer;
            msg.playerId = id;
            PushMessage(out, msg, name);
        } else if (kind == kFrameDestroy) {
            uint32_t id = r.u32();
            uint32_t reason = r.u32();
            Player* pl = FindPlayer(id);
            // The host and the local player cannot be removed this way; their leaving is told by
            // JoinerLost when the link ends.
            if (!r.atEnd() || !pl || id == hostId || id == localId) {
                dropped++;
                return;
            }
            std::string name = pl->name;
            players.erase(std::remove_if(players.begin(), players.end(), [id](const Player& x) { return x.id == id; }),
                          players.end());
            PeerMsg msg;
            msg.id = PeerMsgId::DestroyPlayer;
            msg.playerId = id;
            // Reasons beyond the last known value are passed on as 0.
            msg.reason = reason <= PEER_DESTROY_HOST_DESTROYED_PLAYER ? reason : 0;
            PushMessage(out, msg, name);
        } else {
            dropped++;
        }
    }

    // The host went away: every player leaves with the reason, the host first, the local player last.
    void JoinerLost(uint32_t data, std::vector<Event>* out) {
        // ENet has finished with this peer, so the pointer must not be used again; SendTo and
        // GetConnectionInfo check it for null.
        hostPeer = nullptr;
        joinerDone = true;
        if (joinState == JoinState::Pending) return JoinerFail(PEERERR_NOCONNECTION, out);
        // After a failed join the handler already has its ConnectComplete and no players were
        // announced, so only the cleanup remains.
        if (joinState != JoinState::Joined) return;
        uint32_t reason = data == kByeTerminated ? PEER_DESTROY_SESSION_TERMINATED
                          : data == kByeNormal   ? PEER_DESTROY_NORMAL
                                                 : PEER_DESTROY_CONNECTION_LOST;
        for (auto& pl : players) {  // already in that order
            PeerMsg msg;
            msg.id = PeerMsgId::DestroyPlayer;
            msg.playerId = pl.id;
            msg.reason = reason;
            PushMessage(out, msg, pl.name);
        }
        PeerMsg end;
        end.id = PeerMsgId::TerminateSession;
        end.reason = reason;
        PushMessage(out, end);
        players.clear();
        joinState = JoinState::Idle;
    }

    // ---- enumeration (lock held) ----
    void EnumService(std::vector<Event>* out) {
        // CancelEnumHosts just clears the flag. The socket is closed here because this thread may
        // have been polling it.
        if (!enumActive) {
            if (enumSocket != ENET_SOCKET_NULL) {
                enet_socket_destroy(enumSocket);
                enumSocket = ENET_SOCKET_NULL;
            }
            return;
        }
        uint32_t now = NowMs();
        // queryNow sends the first query at once; later ones follow every kQueryIntervalMs, so
        // hosts that start late or answers that got lost are still found.
        if (queryNow || now - lastQueryMs >= kQueryIntervalMs) {
            queryNow = false;
            lastQueryMs = now;
            uint8_t query[kQueryBytes] = {};
            std::memcpy(query, kQueryMagic, 4);
            std::memcpy(query + 4, enumDesc.application.bytes, 16);
            ENetBuffer b{query, sizeof(query)};
            enet_socket_send(enumSocket, &enumTarget, &b, 1);
        }
        // At most 64 answers in one pass; the remainder waits in the socket for the next.
        for (int i = 0; i < 64; ++i) {
            uint8_t data[kEnumDatagramBytes];
            ENetBuffer b{data, sizeof(data)};
            ENetAddress from{};
            int n = enet_socket_receive(enumSocket, &from, &b, 1);
            // Zero means that nothing is waiting on the non-blocking socket.
            if (n == 0) break;
            if (n < 0) {  // truncated or failed: one datagram lost
                dropped++;
                continue;
            }
            Reader r(data, static_cast<size_t>(n));
            // Braced initialisers are evaluated left to right, so the four reads take the bytes in
            // order. The fields that follow match the order in which Intercept writes them.
            char magic[4] = {static_cast<char>(r.u8()), static_cast<char>(r.u8()), static_cast<char>(r.u8()),
                             static_cast<char>(r.u8())};
            Event e;
            e.desc = PeerAppDesc();
            r.guid(&e.desc.instance);
            r.guid(&e.desc.application);
            e.desc.flags = r.u32();
            e.desc.maxPlayers = r.u32();
            e.desc.currentPlayers = r.u32();
            e.desc.sessionName = r.text(kPeerMaxNameChars);
            // Answers for another application are dropped, and so is a zero instance, which in a
            // join request would mean any session.
            if (!r.atEnd() || std::memcmp(magic, kAnswerMagic, 4) != 0 ||
                e.desc.application != enumDesc.application || e.desc.instance.IsZero()) {
                dropped++;
                continue;
            }
            e.msg.id = PeerMsgId::EnumHostsResponse;
            e.msg.sender = PeerAddress{from.host, from.port};
            out->push_back(std::move(e));
        }
    }

    // Answers an enumeration query that reached the host's port (service thread, lock held).
    int Intercept(ENetHost* h) {
        const uint8_t* data = h->receivedData;
        size_t size = h->receivedDataLength;
        // Returning 0 leaves the datagram to ENet, returning 1 tells ENet that it has been dealt
        // with. Queries share the game port this way.
        if (size < 4 || std::memcmp(data, kQueryMagic, 4) != 0) return 0;
        if (size != kQueryBytes || role != Role::Host) {
            dropped++;
            return 1;
        }
        PeerGuid application;
        std::memcpy(application.bytes, data + 4, 16);
        if (application != session.application) return 1;
        Writer w;
        w.raw(kAnswerMagic, 4);
        w.guid(session.instance);
        w.guid(session.application);
        w.u32(session.flags);
        // The effective limit is sent, so a session with maxPlayers 0 still shows a real number.
        w.u32(SessionLimit());
        w.u32(AdmittedCount());
        w.text(session.sessionName, kPeerMaxNameChars);
        ENetBuffer b{w.bytes.data(), w.bytes.size()};
        enet_socket_send(h->socket, &h->receivedAddress, &b, 1);
        return 1;
    }

    static int ENET_CALLBACK InterceptThunk(ENetHost* h, ENetEvent*) {
        // ENet calls this from within enet_host_service on the same thread, so the thread-local
        // set around that call names the right object.
        return t_servicing ? t_servicing->Intercept(h) : 0;
    }

    // ---- the service pass ----
    void ServiceLocked(std::vector<Event>* out) {
        if (host) {
            t_servicing = this;
            for (int i = 0; i < kMaxEventsPerPass; ++i) {
                ENetEvent ev{};
                int r = enet_host_service(host, &ev, 0);
                if (r < 0) {  // a datagram ENet could not take (larger than its buffer): dropped
                    dropped++;
                    // Goes on rather than stopping, because the failure concerns one datagram and
                    // good ones may wait behind it.
                    continue;
                }
                if (r == 0) break;
                HandleEvent(ev, out);
            }
            t_servicing = nullptr;
            if (role == Role::Host) HostExpirePending();
            // Destroyed here, on the service thread and outside the loop, so neither the loop nor
            // a poll is left with a closed socket. With the role back to None, Host and Connect
            // work again.
            if (joinerDone && role == Role::Joiner) {
                enet_host_destroy(host);
                host = nullptr;
                role = Role::None;
                joinerDone = false;
            }
        }
        if (enumActive || enumSocket != ENET_SOCKET_NULL) EnumService(out);
    }

    void HandleEvent(ENetEvent& ev, std::vector<Event>* out) {
        switch (ev.type) {
            case ENET_EVENT_TYPE_CONNECT:
                if (role == Role::Host) {
                    HostConnect(ev.peer, ev.data);
                } else if (role == Role::Joiner && ev.peer == hostPeer && !joinFrame.empty()) {
                    // Sent on the connect event, as ENet refuses packets for a peer that is not
                    // connected yet. Clearing the frame makes sure it goes out once.
                    SendFrame(hostPeer, joinFrame.data(), joinFrame.size(), true, nullptr);
                    joinFrame.clear();
                }
                break;
            case ENET_EVENT_TYPE_RECEIVE:
                if (role == Role::Host) HostReceive(ev.peer, ev.packet, out);
                else if (role == Role::Joiner && ev.peer == hostPeer) JoinerReceive(ev.packet, out);
                else dropped++;
                // ENet hands the packet over with the event, so it is freed here for every path;
                // the receivers keep copies.
                enet_packet_destroy(ev.packet);
                break;
            case ENET_EVENT_TYPE_DISCONNECT:
                if (role == Role::Host) HostDisconnect(ev.peer, ev.data, out);
                else if (role == Role::Joiner && ev.peer == hostPeer) JoinerLost(ev.data, out);
                break;
            default: break;
        }
    }

    // Calls the handler with `dispatchLock` held but not `lock`, so a handler may call SendTo or
    // GetPlayerInfo. It must not call Host, which takes `dispatchLock` again.
    void Dispatch(std::vector<Event>& events) {
        std::lock_guard<std::mutex> order(dispatchLock);
        for (auto& e : events) {
            if (e.kind == Event::JoinDecision) {
                PeerMsg ask;
                ask.id = PeerMsgId::IndicateConnect;
                ask.data = e.data.data();
                ask.size = static_cast<uint32_t>(e.data.size());
                ask.name = e.name.c_str();
                // A negative answer refuses the joiner; without a handler everybody is accepted.
                int32_t answer = handler ? handler(context, ask) : 0;
                std::vector<Event> admitted;
                {
                    std::lock_guard<std::mutex> hold(lock);
                    if (host) HostDecide(e, answer >= 0, &admitted);
                }
                Wake();  // the welcome goes out on the next pass
                // Delivered at once, ahead of the remaining events, so the new player is announced
                // before anything that follows.
                for (auto& a : admitted) Deliver(a);
            } else if (e.kind == Event::JoinResolved) {
                // Connect tests joinResult under `lock`, so it has to be written under it too, or
                // the wake could be missed.
                std::lock_guard<std::mutex> hold(lock);
                joinResult = e.joinResult;
                joinCv.notify_all();
            } else {
                Deliver(e);
            }
        }
    }

    // The pointers set here lead into the event, so a handler that needs the name, data or
    // description after it returns has to copy them.
    void Deliver(Event& e) {
        if (!handler) return;
        e.msg.name = e.name.c_str();
        if (e.msg.id == PeerMsgId::Receive) {
            e.msg.data = e.data.data();
            e.msg.size = static_cast<uint32_t>(e.data.size());
        }
        if (e.msg.id == PeerMsgId::EnumHostsResponse) e.msg.appDesc = &e.desc;
        handler(context, e.msg);
    }

    void ServiceLoop() {
        std::vector<Event> events;
        while (!stop) {
            pollfd fds[3];
            int n = 0;
            {
                std::lock_guard<std::mutex> hold(lock);
                // The sockets are collected under `lock`, but poll runs without it so that other
                // calls are not held up. For that reason a published socket is closed only on this
                // thread or after it has stopped.
                if (host) fds[n++] = pollfd{host->socket, POLLIN, 0};
                if (enumSocket != ENET_SOCKET_NULL) fds[n++] = pollfd{enumSocket, POLLIN, 0};
            }
            fds[n++] = pollfd{wakeFd, POLLIN, 0};
            ::poll(fds, static_cast<nfds_t>(n), kServicePollMs);
            uint64_t drained;
            // The descriptor is non-blocking, so the loop ends when the counter is empty;
            // otherwise it would stay readable and poll would not sleep.
            while (::read(wakeFd, &drained, sizeof(drained)) > 0) {
            }
            events.clear();
            {
                std::lock_guard<std::mutex> hold(lock);
                ServiceLocked(&events);
            }
            if (!events.empty()) Dispatch(events);
        }
    }

    // Says goodbye to every connection and waits (bounded) until they are gone. Game thread,
    // service thread stopped.
    void CloseSession() {
        std::lock_guard<std::mutex> hold(lock);
        if (host) {
            uint32_t bye = role == Role::Host ? kByeTerminated : kByeNormal;
            for (size_t i = 0; i < host->peerCount; ++i) {
                ENetPeer* p = &host->peers[i];
                // Connected peers get their queued packets and the goodbye. Those in another state
                // have nothing to wait for and are reset at once, so they cannot use up the
                // waiting time.
                if (p->state == ENET_PEER_STATE_CONNECTED) enet_peer_disconnect_later(p, bye);
                else if (p->state != ENET_PEER_STATE_DISCONNECTED) enet_peer_reset(p);
            }
            t_servicing = this;
            uint32_t start = NowMs();
            // Ends as soon as all peers are gone, or after kCloseWaitMs if some do not answer.
            // Packets that still arrive are freed unread, and the handler is told nothing.
            while (NowMs() - start < kCloseWaitMs) {
                bool anyConnected = false;
                for (size_t i = 0; i < host->peerCount; ++i)
                    if (host->peers[i].state != ENET_PEER_STATE_DISCONNECTED) anyConnected = true;
                if (!anyConnected) break;
                ENetEvent ev{};
                int r = enet_host_service(host, &ev, 10);
                if (r > 0 && ev.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(ev.packet);
            }
            t_servicing = nullptr;
            for (size_t i = 0; i < host->peerCount; ++i) {
                // Disconnect events in the loop above do not pass through HostDisconnect, so the
                // Conns are still attached and are freed here, before the slots go with the ENet
                // host.
                delete ConnOf(&host->peers[i]);
                host->peers[i].data = nullptr;
            }
            enet_host_destroy(host);
            host = nullptr;
        }
        if (enumSocket != ENET_SOCKET_NULL) {
            enet_socket_destroy(enumSocket);
            enumSocket = ENET_SOCKET_NULL;
        }
        enumActive = false;
        role = Role::None;
        hostPeer = nullptr;
        players.clear();
        localId = hostId = 0;
        joinState = JoinState::Idle;
        joinerDone = false;
    }
};

thread_local Peer::Impl* Peer::Impl::t_servicing = nullptr;

// ---------------------------------------------------------------------------------------

Peer::Peer() : m(std::make_unique<Impl>()) {}

// Stops the service thread, which uses the Impl, before the Impl is destroyed.
Peer::~Peer() { Close(); }

int32_t Peer::Initialize(void* context, PeerHandler handler) {
    std::call_once(g_enetOnce, [] { g_enetReady = enet_initialize() == 0; });
    if (!g_enetReady) return PEERERR_INVALIDINTERFACE;
    if (m->initialised) return PEERERR_ALREADYCONNECTED;
    // Set before the thread starts, since the thread reads both without a lock.
    m->context = context;
    m->handler = handler;
    m->wakeFd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (m->wakeFd < 0) return PEERERR_GENERIC;
    m->initialised = true;
    m->StartThread();
    return PEER_OK;
}

// The thread goes first, then the session, then the eventfd the thread was polling. It must not be
// called from the handler on the service thread, and it returns PEER_OK when there is nothing to
// close.
int32_t Peer::Close() {
    if (!m->initialised) return PEER_OK;
    m->StopThread();
    m->CloseSession();
    ::close(m->wakeFd);
    m->wakeFd = -1;
    m->initialised = false;
    return PEER_OK;
}

// The name is read when Host or Connect is called; a later change does not rename a player already
// in a session.
int32_t Peer::SetPeerInfo(const char* name) {
    std::lock_guard<std::mutex> hold(m->lock);
    m->localName = std::string(name ? name : "").substr(0, kPeerMaxNameChars);
    return PEER_OK;
}

int32_t Peer::Host(const PeerAppDesc& desc, uint16_t port) {
    if (!m->initialised) return PEERERR_NOTREADY;
    if (desc.password.size() > kPeerMaxPasswordChars) return PEERERR_INVALIDPARAM;
    // Held until the host's own CreatePlayer has been delivered below, so the service thread
    // cannot announce a joiner before it.
    std::lock_guard<std::mutex> order(m->dispatchLock);
    std::string name;
    uint32_t id;
    {
        std::lock_guard<std::mutex> hold(m->lock);
        if (m->host || m->role != Impl::Role::None) return PEERERR_ALREADYCONNECTED;
        m->session = desc;
        // A fresh instance for each hosting, so a join request meant for an earlier session on
        // this port is refused.
        m->session.instance = RandomGuid();
        m->session.sessionName = desc.sessionName.substr(0, kPeerMaxNameChars);
        uint32_t limit = m->SessionLimit();
        ENetAddress address{ENET_HOST_ANY, port};
        // The host itself needs no connection: a limit of 4 gives 3 + 8 = 11 slots. Without the
        // spare ones, a joiner to a full session would not get as far as its refusal. The 2 is the
        // channel count SendFrame relies on.
        m->host = enet_host_create(&address, limit - 1 + kSpareConnections, 2, 0, 0);
        if (!m->host) return PEERERR_INVALIDDEVICEADDRESS;
        m->host->maximumPacketSize = kMaxFrameBytes;
        m->host->intercept = &Impl::InterceptThunk;
        m->role = Impl::Role::Host;
        m->nextId = kFirstPlayerId;
        id = m->nextId++;
        m->localId = m->hostId = id;
        m->players.clear();
        m->players.push_back(Impl::Player{id, PEER_PLAYER_HOST | PEER_PLAYER_LOCAL, m->localName, nullptr});
        name = m->localName;
    }
    // Called on the caller's thread with `lock` already released, so the handler may use the other
    // calls that take it.
    if (m->handler) {
        PeerMsg msg;
        msg.id = PeerMsgId::CreatePlayer;
        msg.playerId = id;
        msg.playerFlags = PEER_PLAYER_HOST | PEER_PLAYER_LOCAL;
        msg.name = name.c_str();
        m->handler(m->context, msg);
    }
    return PEER_OK;
}

// Blocks until the join is resolved, for at most kConnectWaitMs. It must not be called from the
// handler on the service thread, which is the thread that has to resolve it.
int32_t Peer::Connect(const PeerAppDesc& desc, const PeerAddress& address, const void* userData, uint32_t userSize) {
    if (!m->initialised) return PEERERR_NOTREADY;
    if (userSize > kPeerMaxUserData || (userSize && !userData)) return PEERERR_INVALIDPARAM;
    if (desc.password.size() > kPeerMaxPasswordChars) return PEERERR_INVALIDPASSWORD;
    if (address.host == 0 || address.port == 0) return PEERERR_INVALIDHOSTADDRESS;
    std::unique_lock<std::mutex> hold(m->lock);
    if (m->host || m->role != Impl::Role::None) return PEERERR_ALREADYCONNECTED;
    // A null address makes an ENet host that takes no incoming connections; it has one peer slot
    // and two channels.
    m->host = enet_host_create(nullptr, 1, 2, 0, 0);
    if (!m->host) return PEERERR_INVALIDDEVICEADDRESS;
    m->host->maximumPacketSize = kMaxFrameBytes;
    ENetAddress a{address.host, address.port};
    m->hostPeer = enet_host_connect(m->host, &a, 2, kConnectMagic);
    if (!m->hostPeer) {
        enet_host_destroy(m->host);
        m->host = nullptr;
        return PEERERR_NOCONNECTION;
    }
    Writer w;
    w.u8(kFrameJoin);
    w.u8(kJoinVersion);
    w.guid(desc.application);
    w.guid(desc.instance);
    w.text(desc.password, kPeerMaxPasswordChars);
    w.text(m->localName, kPeerMaxNameChars);
    w.u16(static_cast<uint16_t>(userSize));
    if (userSize) w.raw(userData, userSize);
    m->joinFrame = std::move(w.bytes);
    m->role = Impl::Role::Joiner;
    m->joinState = Impl::JoinState::Pending;
    // PEERERR_CONNECTING marks an open attempt, and the wait below ends when Dispatch puts another
    // value here.
    m->joinResult = PEERERR_CONNECTING;
    m->joinerStats = PeerConnectionInfo();
    m->Wake();
    // Waiting releases `lock`, which the service thread needs to make progress on the connection.
    bool resolved = m->joinCv.wait_for(hold, std::chrono::milliseconds(kConnectWaitMs),
                                       [&] { return m->joinResult != PEERERR_CONNECTING; });
    if (!resolved) {
        // Gave up: the service thread resolves nothing more for this attempt.
        m->joinState = Impl::JoinState::Failed;
        // The ENet host is left to the next service pass, because the service thread may be
        // polling its socket. Until then Host and Connect return PEERERR_ALREADYCONNECTED.
        m->joinerDone = true;
        if (m->hostPeer) enet_peer_reset(m->hostPeer);
        m->hostPeer = nullptr;
        return PEERERR_TIMEDOUT;
    }
    return m->joinResult;
}

int32_t Peer::EnumHosts(const PeerAppDesc& desc, const char* hostName, uint16_t port) {
    if (!m->initialised) return PEERERR_NOTREADY;
    std::string target = hostName && hostName[0] ? hostName : Peer_BroadcastAddress();
    ENetAddress a{};
    // Looked up before `lock` is taken, since a name lookup can take long and would stall the
    // service thread.
    if (enet_address_set_host(&a, target.c_str()) != 0) return PEERERR_INVALIDHOSTADDRESS;
    a.port = port ? port : kPeerDefaultPort;
    std::lock_guard<std::mutex> hold(m->lock);
    // A second call during an enumeration keeps the socket and just changes target and
    // description. The same happens when a cancel has not been carried out yet.
    if (m->enumSocket == ENET_SOCKET_NULL) {
        ENetSocket s = enet_socket_create(ENET_SOCKET_TYPE_DATAGRAM);
        if (s == ENET_SOCKET_NULL) return PEERERR_INVALIDDEVICEADDRESS;
        enet_socket_set_option(s, ENET_SOCKOPT_NONBLOCK, 1);
        // Without this option the system refuses to send to a broadcast address.
        enet_socket_set_option(s, ENET_SOCKOPT_BROADCAST, 1);
        if (enet_socket_bind(s, nullptr) != 0) {
            enet_socket_destroy(s);
            return PEERERR_INVALIDDEVICEADDRESS;
        }
        m->enumSocket = s;
    }
    m->enumTarget = a;
    m->enumDesc = desc;
    m->enumActive = true;
    m->queryNow = true;
    m->Wake();
    return PEER_OK;
}

int32_t Peer::CancelEnumHosts() {
    if (!m->initialised) return PEERERR_NOTREADY;
    std::lock_guard<std::mutex> hold(m->lock);
    m->enumActive = false;  // the service thread closes the socket
    m->Wake();
    return PEER_OK;
}

// Queues one message and returns without waiting for delivery. Destination 0 reaches everyone but
// the sender, and an unknown id gives PEERERR_INVALIDPLAYER.
int32_t Peer::SendTo(uint32_t destination, const void* data, uint32_t size, uint32_t timeoutMs, uint32_t flags) {
    if (!m->initialised) return PEERERR_NOTREADY;
    if (size == 0 || !data) return PEERERR_INVALIDPARAM;
    if (size > kPeerMaxMessageBytes) return PEERERR_SENDTOOLARGE;
    bool reliable = (flags & PEER_SEND_GUARANTEED) != 0;
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    std::lock_guard<std::mutex> hold(m->lock);
    if (m->role == Impl::Role::Host) {
        // Nothing comes back to the sender: a message to oneself succeeds and is not delivered.
        if (destination == m->localId) return PEER_OK;
        if (destination != 0 && !m->FindPlayer(destination)) return PEERERR_INVALIDPLAYER;
        // The host puts its own id in the frame as the sender and sends to the players directly.
        std::vector<uint8_t> frame = m->DataFrame(m->localId, bytes, size);
        StampSender(frame.data() + kDataHeaderBytes, size, m->stampOffset, m->localId);
        for (auto& pl : m->players) {
            if (!pl.peer || (destination != 0 && pl.id != destination)) continue;
            m->SendFrame(pl.peer, frame.data(), frame.size(), reliable, &Impl::ConnOf(pl.peer)->stats);
        }
    } else if (m->role == Impl::Role::Joiner && m->joinState == Impl::JoinState::Joined && m->hostPeer) {
        if (destination == m->localId) return PEER_OK;
        if (destination != 0 && !m->FindPlayer(destination)) return PEERERR_INVALIDPLAYER;
        // A joiner puts the destination in the frame instead; everything goes to the host, which
        // swaps in the sender's id and relays it.
        std::vector<uint8_t> frame = m->DataFrame(destination, bytes, size);
        StampSender(frame.data() + kDataHeaderBytes, size, m->stampOffset, m->localId);
        m->SendFrame(m->hostPeer, frame.data(), frame.size(), reliable, &m->joinerStats);
    } else {
        return PEERERR_NOCONNECTION;
    }
    m->Wake();
    return PEER_OK;
}

int32_t Peer::GetPlayerInfo(uint32_t playerId, std::string* name, uint32_t* flags) {
    std::lock_guard<std::mutex> hold(m->lock);
    Impl::Player* p = m->FindPlayer(playerId);
    if (!p) return PEERERR_INVALIDPLAYER;
    if (name) *name = p->name;
    if (flags) *flags = p->flags;
    return PEER_OK;
}

int32_t Peer::GetConnectionInfo(uint32_t playerId, PeerConnectionInfo* out) {
    if (!out) return PEERERR_INVALIDPARAM;
    std::lock_guard<std::mutex> hold(m->lock);
    Impl::Player* p = m->FindPlayer(playerId);
    if (!p || playerId == m->localId) return PEERERR_INVALIDPLAYER;
    // A joiner has one link, so asking about any other player gives the figures of the link to the
    // host.
    ENetPeer* link = m->role == Impl::Role::Host ? p->peer : m->hostPeer;
    if (!link) return PEERERR_NOCONNECTION;
    *out = m->role == Impl::Role::Host ? Impl::ConnOf(link)->stats : m->joinerStats;
    // These two come from ENet's own record of the link and replace what the copied statistics
    // held.
    out->roundTripLatencyMs = link->roundTripTime;
    out->packetsDropped = link->packetsLost;
    return PEER_OK;
}

// The offset is atomic, so it needs no lock; messages stamped from now on use it.
void Peer::SetSenderStampOffset(int32_t offset) { m->stampOffset = offset; }

uint32_t Peer::DroppedDatagrams() const { return m->dropped; }

uint16_t Peer::BoundPort() const {
    std::lock_guard<std::mutex> hold(m->lock);
    // Gives 0 unless this side is hosting; a joiner's local port is not reported.
    return m->role == Impl::Role::Host && m->host ? m->host->address.port : 0;
}

}  // namespace plat
