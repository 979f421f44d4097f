// Peer sessions over UDP (ENet): hosting, finding hosts on the local network or at an
// address, joining with a password and a small join record, players with stable ids,
// guaranteed and non-guaranteed messages to one player or to all.
//
// The session is a star: the host holds one connection per joiner and passes messages
// between joiners on, so only the host must be reachable. The sender of a message is
// always the id of the connection it came in on (on the host) or the id the host names
// (on a joiner, which hears only the host); with a stamp offset set, the layer writes that
// id into every delivered and relayed message at that offset.
//
// Each Peer runs one service thread. The message handler is called on it (and, for the
// host's own player, from Host on the calling thread); it must return quickly and must
// not call back into the same Peer. Every other call is made from one thread, the game's.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace plat {

// ---- Results (COM style: negative is failure) ----
constexpr int32_t PeerErr(uint32_t code) { return static_cast<int32_t>(0x80158000u | code); }
constexpr int32_t PEER_OK = 0;
constexpr int32_t PEERERR_GENERIC = static_cast<int32_t>(0x80004005u);  // E_FAIL
constexpr int32_t PEERERR_INVALIDPARAM = static_cast<int32_t>(0x80070057u);
constexpr int32_t PEERERR_BUFFERTOOSMALL = PeerErr(0x100);
constexpr int32_t PEERERR_CONNECTING = PeerErr(0x110);
constexpr int32_t PEERERR_HOSTREJECTEDCONNECTION = PeerErr(0x120);
constexpr int32_t PEERERR_INVALIDDEVICEADDRESS = PeerErr(0x130);
constexpr int32_t PEERERR_INVALIDPASSWORD = PeerErr(0x140);
constexpr int32_t PEERERR_SESSIONFULL = PeerErr(0x150);
constexpr int32_t PEERERR_INVALIDAPPLICATION = PeerErr(0x160);
constexpr int32_t PEERERR_INVALIDFLAGS = PeerErr(0x170);
constexpr int32_t PEERERR_INVALIDHOSTADDRESS = PeerErr(0x180);
constexpr int32_t PEERERR_INVALIDINSTANCE = PeerErr(0x190);
constexpr int32_t PEERERR_INVALIDINTERFACE = PeerErr(0x1A0);
constexpr int32_t PEERERR_NOCONNECTION = PeerErr(0x1B0);
constexpr int32_t PEERERR_NOTHOST = PeerErr(0x1C0);
constexpr int32_t PEERERR_INVALIDPLAYER = PeerErr(0x1D0);
constexpr int32_t PEERERR_SENDTOOLARGE = PeerErr(0x1E0);
constexpr int32_t PEERERR_NOTREADY = PeerErr(0x1F0);        // not initialised
constexpr int32_t PEERERR_ALREADYCONNECTED = PeerErr(0x200);
constexpr int32_t PEERERR_TIMEDOUT = PeerErr(0x210);
constexpr int32_t PEERERR_CONNECTIONLOST = PeerErr(0x220);
constexpr int32_t PEERERR_NOTALLOWED = PeerErr(0x230);

// ---- Limits ----
constexpr uint16_t kPeerDefaultPort = 2606;
constexpr uint32_t kPeerMaxMessageBytes = 65536 + 12;  // one message as the game hands it over
constexpr uint32_t kPeerMaxPlayers = 64;               // the most a session description may ask for
constexpr uint32_t kPeerMaxNameChars = 127;            // session and player names, cut beyond
constexpr uint32_t kPeerMaxPasswordChars = 127;        // longer passwords are refused
constexpr uint32_t kPeerMaxUserData = 1024;            // join record bytes

struct PeerGuid {
    uint8_t bytes[16] = {};
    bool operator==(const PeerGuid& o) const;
    bool operator!=(const PeerGuid& o) const { return !(*this == o); }
    bool IsZero() const;
};

// Session flags of a description.
constexpr uint32_t PEER_SESSION_MIGRATE_HOST = 0x04;  // kept; this layer never migrates
constexpr uint32_t PEER_SESSION_NO_NAME_SERVER = 0x40;
constexpr uint32_t PEER_SESSION_REQUIRE_PASSWORD = 0x80;

struct PeerAppDesc {
    uint32_t flags = 0;
    PeerGuid instance;     // set by the host; enumeration answers carry it
    PeerGuid application;  // only sessions of the same application are shown and admitted
    uint32_t maxPlayers = 0;      // 0 = no limit of its own (kPeerMaxPlayers)
    uint32_t currentPlayers = 0;  // filled in answers
    std::string sessionName;
    std::string password;
};

// An IPv4 address and port.
struct PeerAddress {
    uint32_t host = 0;  // network byte order
    uint16_t port = 0;
    std::string ToString() const;
};

// Player flags.
constexpr uint32_t PEER_PLAYER_LOCAL = 0x02;
constexpr uint32_t PEER_PLAYER_HOST = 0x04;

// Reasons a player left.
constexpr uint32_t PEER_DESTROY_NORMAL = 1;
constexpr uint32_t PEER_DESTROY_CONNECTION_LOST = 2;
constexpr uint32_t PEER_DESTROY_SESSION_TERMINATED = 3;
constexpr uint32_t PEER_DESTROY_HOST_DESTROYED_PLAYER = 4;

// Send flags.
constexpr uint32_t PEER_SEND_GUARANTEED = 0x08;
constexpr uint32_t PEER_SEND_NOLOOPBACK = 0x20;   // always the case here
constexpr uint32_t PEER_SEND_PRIORITY_LOW = 0x40;
constexpr uint32_t PEER_SEND_PRIORITY_HIGH = 0x80;
constexpr uint32_t PEER_SEND_SYNC = 0x80000000u;

enum class PeerMsgId {
    ConnectComplete,    // result, playerId = the local id (0 on failure)
    CreatePlayer,       // playerId, playerFlags, name
    DestroyPlayer,      // playerId, reason, name
    EnumHostsResponse,  // appDesc, sender
    HostMigrate,        // never sent by this layer
    IndicateConnect,    // data/size = the joiner's record, name; a negative return refuses
    Receive,            // playerId = sender, data/size
    TerminateSession,   // reason: the session is over for this peer
};

struct PeerMsg {
    PeerMsgId id = PeerMsgId::Receive;
    int32_t result = 0;
    uint32_t playerId = 0;
    uint32_t playerFlags = 0;
    uint32_t reason = 0;
    const char* name = "";
    const uint8_t* data = nullptr;
    uint32_t size = 0;
    bool guaranteed = false;
    const PeerAppDesc* appDesc = nullptr;
    PeerAddress sender;
};

using PeerHandler = int32_t (*)(void* context, const PeerMsg& msg);

struct PeerConnectionInfo {
    uint32_t roundTripLatencyMs = 0;
    uint32_t throughputBps = 0;
    uint32_t bytesSentGuaranteed = 0, packetsSentGuaranteed = 0;
    uint32_t bytesSentNonGuaranteed = 0, packetsSentNonGuaranteed = 0;
    uint32_t bytesRetried = 0, packetsRetried = 0;
    uint32_t bytesDropped = 0, packetsDropped = 0;
    uint32_t bytesReceivedGuaranteed = 0, packetsReceivedGuaranteed = 0;
    uint32_t bytesReceivedNonGuaranteed = 0, packetsReceivedNonGuaranteed = 0;
    uint32_t messagesReceived = 0;
};

class Peer {
public:
    Peer();
    ~Peer();
    Peer(const Peer&) = delete;
    Peer& operator=(const Peer&) = delete;

    // Starts the layer for this peer; the handler may be called from here on.
    int32_t Initialize(void* context, PeerHandler handler);
    // Ends any session (joiners are told the session terminated, the host that we left),
    // stops enumeration and the service thread. The peer can be initialised again.
    int32_t Close();
    // The local player's name for the next host or join (cut to kPeerMaxNameChars).
    int32_t SetPeerInfo(const char* name);

    // Hosts a session on `port` (all interfaces). The local player is created at once,
    // before any joiner. The description's instance is chosen here.
    int32_t Host(const PeerAppDesc& desc, uint16_t port);
    // Joins the host at `address`; synchronous: returns once admitted or refused (or the
    // connection failed). The handler also gets ConnectComplete, then CreatePlayer for
    // every player (host first, the local player last).
    int32_t Connect(const PeerAppDesc& desc, const PeerAddress& address, const void* userData, uint32_t userSize);
    // Looks for sessions of the description's application until cancelled: at `hostName`
    // (a name or dotted address) or, when empty, at the broadcast address setting.
    int32_t EnumHosts(const PeerAppDesc& desc, const char* hostName, uint16_t port);
    int32_t CancelEnumHosts();

    // Sends one message to a player or to all others (0). Never to oneself.
    int32_t SendTo(uint32_t destination, const void* data, uint32_t size, uint32_t timeoutMs, uint32_t flags);
    int32_t GetPlayerInfo(uint32_t playerId, std::string* name, uint32_t* flags);
    int32_t GetConnectionInfo(uint32_t playerId, PeerConnectionInfo* out);

    // Where the layer writes each message's true sender id (4 bytes, little-endian); -1: nowhere.
    void SetSenderStampOffset(int32_t offset);
    // Datagrams the layer dropped because they were malformed, truncated or too large.
    uint32_t DroppedDatagrams() const;
    // The local port of the hosted session (for tests on port 0); 0 when not hosting.
    uint16_t BoundPort() const;

    struct Impl;

private:
    std::unique_ptr<Impl> m;
};

// Resolves a host name or dotted address; false when it cannot be resolved.
bool Peer_ResolveAddress(const char* hostName, uint16_t port, PeerAddress* out);
// The address enumeration broadcasts to: VORNAK_PEER_BROADCAST, or 255.255.255.255; a
// test or the game can change it.
std::string Peer_BroadcastAddress();
void Peer_SetBroadcastAddress(const char* address);

}  // namespace plat
