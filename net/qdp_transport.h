// The network engine: the transport under every multiplayer exchange. It hosts a session,
// finds sessions, joins one, sends payloads to one player or to all, and hands over on the
// game thread what arrived on the peer layer's service thread, through two locked queues
// (game messages and system events). A payload is an opaque block with a 32-bit type.
//
// Every payload travels behind a 12-byte QDPMsgHeader (type, length, sender). The sender
// word is never taken from the sending machine's say-so: the receiving side stamps it from
// the connection the message came in on (see the peer layer).
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/ge_string.h"
#include "platform/peer/peer.h"

using QDPGuid = plat::PeerGuid;

// Results (negative is failure), named as the engine's callers know them.
constexpr int32_t DPN_OK = 0;
constexpr int32_t QDP_E_FAIL = plat::PEERERR_GENERIC;
constexpr int32_t DPNERR_HOSTREJECTEDCONNECTION = plat::PEERERR_HOSTREJECTEDCONNECTION;
constexpr int32_t DPNERR_INVALIDDEVICEADDRESS = plat::PEERERR_INVALIDDEVICEADDRESS;
constexpr int32_t DPNERR_INVALIDPASSWORD = plat::PEERERR_INVALIDPASSWORD;
constexpr int32_t DPNERR_SESSIONFULL = plat::PEERERR_SESSIONFULL;
constexpr int32_t DPNERR_INVALIDAPPLICATION = plat::PEERERR_INVALIDAPPLICATION;
constexpr int32_t DPNERR_INVALIDFLAGS = plat::PEERERR_INVALIDFLAGS;
constexpr int32_t DPNERR_INVALIDHOSTADDRESS = plat::PEERERR_INVALIDHOSTADDRESS;
constexpr int32_t DPNERR_INVALIDINSTANCE = plat::PEERERR_INVALIDINSTANCE;
constexpr int32_t DPNERR_INVALIDINTERFACE = plat::PEERERR_INVALIDINTERFACE;
constexpr int32_t DPNERR_NOCONNECTION = plat::PEERERR_NOCONNECTION;
constexpr int32_t DPNERR_NOTHOST = plat::PEERERR_NOTHOST;
constexpr int32_t DPNERR_SENDTOOLARGE = plat::PEERERR_SENDTOOLARGE;

constexpr uint16_t kQDPDefaultPort = plat::kPeerDefaultPort;  // 2606
constexpr uint32_t kQDPMaxPayload = 65536;                     // payload room of the send and receive records
constexpr uint32_t kQDPHeaderBytes = 12;
constexpr uint32_t kQDPMaxPlayers = 8;                         // players a hosted session admits
constexpr uint32_t kQDPHostStaleMs = 2000;                     // an enumerated host not heard for longer is pruned
constexpr uint32_t kQDPNameChars = 128;                        // names in records and lists, terminator included

// The transport header in front of every payload (little-endian on the wire).
struct QDPMsgHeader {
    int32_t type;    // the game message type (1 to 244) or the front end's 1012 to 1014
    int32_t length;  // payload bytes that follow
    int32_t sender;  // the sending player's id, as the receiving side establishes it
};
static_assert(sizeof(QDPMsgHeader) == 12, "QDPMsgHeader is 12 bytes on the wire");

// The record a taken game message is copied into.
struct QDPReceiveRecord {
    QDPMsgHeader header;
    uint8_t payload[kQDPMaxPayload];
};

// Queue record kinds.
constexpr uint32_t kQDPKindConnectResult = 1;
constexpr uint32_t kQDPKindHostMigrate = 2;
constexpr uint32_t kQDPKindPlayerLeft = 3;
constexpr uint32_t kQDPKindPlayerEntered = 4;
constexpr uint32_t kQDPKindGameMessage = 7;
constexpr uint32_t kQDPQueueMagic = 0x83537932u;

// System record headers (in memory, handed to the session pump).
struct QDPConnectResultRec {
    int32_t code;  // 0 success, 1 refused by the host, 2 to 12 other failures
    int32_t localPlayerId;
};
static_assert(sizeof(QDPConnectResultRec) == 8, "kind 1 header");
struct QDPHostMigrateRec {
    int32_t kind;  // 0 this machine is the new host, 1 another
    char text[kQDPNameChars];
    int32_t newHostId;
};
static_assert(sizeof(QDPHostMigrateRec) == 136, "kind 2 header");
struct QDPPlayerLeftRec {
    int32_t reason;  // 1 normal, 2 connection lost, 3 session terminated, 4 removed by the host, 0 other
    int32_t playerId;
    char name[kQDPNameChars];
};
static_assert(sizeof(QDPPlayerLeftRec) == 136, "kind 3 header");
struct QDPPlayerEnteredRec {
    int32_t playerId;
    char name[kQDPNameChars];
    uint8_t isHost;
    uint8_t pad[3];
};
static_assert(sizeof(QDPPlayerEnteredRec) == 136, "kind 4 header");
constexpr uint32_t kQDPSystemHeaderMax = 136;

// Connection result codes of kind 1.
enum QDPConnectCode : int32_t {
    kQDPConnectOk = 0,
    kQDPConnectHostRejected = 1,
    kQDPConnectInvalidDeviceAddress = 2,
    kQDPConnectInvalidPassword = 3,
    kQDPConnectSessionFull = 4,
    kQDPConnectInvalidApplication = 5,
    kQDPConnectInvalidFlags = 6,
    kQDPConnectInvalidHostAddress = 7,
    kQDPConnectInvalidInstance = 8,
    kQDPConnectInvalidInterface = 9,
    kQDPConnectNoConnection = 10,
    kQDPConnectNotHost = 11,
    kQDPConnectOther = 12,
};
int32_t QDP_ConnectCode(int32_t result);

struct QDPConnectionInfo {
    uint32_t roundTripLatencyMs;
    uint32_t throughputBps;
    uint32_t bytesSentGuaranteed, packetsSentGuaranteed;
    uint32_t bytesSentNonGuaranteed, packetsSentNonGuaranteed;
    uint32_t bytesRetried, packetsRetried;
    uint32_t bytesDropped, packetsDropped;
    uint32_t bytesReceivedGuaranteed, packetsReceivedGuaranteed;
    uint32_t bytesReceivedNonGuaranteed, packetsReceivedNonGuaranteed;
    uint32_t messagesReceived;
    uint32_t playerId;
};
static_assert(sizeof(QDPConnectionInfo) == 64, "sixteen words");

// The host's join test: nonzero refuses the joiner.
using QDPJoinCallback = uint32_t (*)(uint32_t userDataSize, const void* userData);

// One session found by enumeration.
struct QDPHostEntry {
    plat::PeerAppDesc desc;
    plat::PeerAddress address;
    std::string sessionName;
    uint32_t lastHeard;
};

// A locked queue of records packed back to back in one buffer. Pushes come from the
// service thread, takes from the game thread.
class CQDPMsgQueue {
public:
    static constexpr size_t kInitialBytes = 65536;
    static constexpr size_t kGrowStep = 8388608;
    static constexpr size_t kMaxBytes = 64u << 20;  // a flooding peer cannot take more; later records are dropped

    CQDPMsgQueue() = default;
    virtual ~CQDPMsgQueue();

    // False when the record was dropped because the queue is full.
    bool Push(uint32_t kind, const void* header, uint32_t headerSize, const void* payload, uint32_t payloadSize);
    // A received buffer: its 12 header bytes and the payload of the length they give.
    bool PushReceived(const uint8_t* buffer);
    // Copies the oldest game record into `out`; false when the queue is empty.
    bool Pop(QDPReceiveRecord* out);
    // The oldest system record's kind and header (copied), or -1 when empty.
    int32_t PopSystem(uint8_t* header, uint32_t capacity, uint32_t* headerSize);
    void Clear();
    // Read without the lock: a record pushed at the same moment is seen at the next test.
    uint32_t Count() const { return m_count.load(std::memory_order_acquire); }
    size_t CapacityBytes();
    uint32_t DroppedRecords() const { return m_dropped; }

private:
    bool Reserve(size_t bytes);

    std::mutex m_lock;
    std::atomic<uint32_t> m_count{0};
    std::unique_ptr<uint8_t[]> m_buffer;
    size_t m_write = 0, m_read = 0, m_capacity = 0;
    std::atomic<uint32_t> m_dropped{0};
};

// The player map: id to name, one entry per announced player.
class CQDPSession {
public:
    virtual ~CQDPSession() = default;
    // True when the id was there already (its name is replaced).
    bool AddPlayer(uint32_t id, const std::string& name);
    bool RemovePlayer(uint32_t id);
    std::string PlayerName(uint32_t id) const;
    void RemoveAll() { m_players.clear(); }
    size_t Count() const { return m_players.size(); }

private:
    std::vector<std::pair<uint32_t, std::string>> m_players;
};

class CQDPBase {
public:
    CQDPBase();
    virtual ~CQDPBase();
    CQDPBase(const CQDPBase&) = delete;
    CQDPBase& operator=(const CQDPBase&) = delete;

    virtual int32_t Close() = 0;
    virtual int32_t Initialize() = 0;
    virtual int32_t Shutdown() { return 0; }
    virtual int32_t CreateDirectPlay() = 0;

    // Sends one payload (0 = all players). Size 0 sends nothing and returns 0; without a
    // peer object the result is 0; a payload above kQDPMaxPayload is refused.
    int32_t SendTo(uint32_t destination, int32_t type, const void* payload, uint32_t size, int32_t priority,
                   bool guaranteed, bool synchronous, uint32_t timeoutMs);
    // Copies the oldest game message into the receive record; with an empty queue the
    // record keeps its previous content.
    QDPReceiveRecord* GetNextMessage();
    // The oldest system record: its kind (1 to 4) and a copy of its header that stays
    // valid until the next take; -1 when there is none.
    int32_t TakeSystemMessage(const uint8_t** header);

    int32_t EnumHosts(const char* address);
    int32_t CancelEnumHosts();
    void ClearHostList();
    // Removes hosts not heard for more than 2,000 ms; returns the changed mark.
    bool PruneHosts();
    int32_t GetHostList(std::vector<std::string>* names, std::vector<QDPGuid>* instances,
                        std::vector<int32_t>* playerCounts);
    QDPGuid FindHostByName(const char* name);
    int32_t GetConnectionInfo(uint32_t playerId, QDPConnectionInfo* out);

    // Field access for the peer API.
    void SetRemotePort(uint16_t port) { m_remotePort = port; }
    void SetLocalPort(uint16_t port) { m_localPort = port; }
    uint16_t RemotePort() const { return m_remotePort; }
    uint16_t LocalPort() const { return m_localPort; }
    void SetOwnPlayerName(const char* name) { m_ownName.Assign(name); }
    void SetPerPlayerSend(bool on) { m_perPlayerSend = on; }
    bool PerPlayerSend() const { return m_perPlayerSend; }
    void SetNatResolverMark(bool on) { m_natResolver = on; }
    bool NatResolverMark() const { return m_natResolver; }
    void SetNatResolverAddress(const char* address) {
        m_natResolverAddress.Assign(address);
        m_natResolver = true;
    }
    void SetNatResolverUserString(const char* text) { m_natResolverUser.Assign(text); }
    bool HostListChanged() const { return m_hostListChanged; }
    void ClearHostListChanged() { m_hostListChanged = false; }
    uint32_t OwnPlayerId() const { return m_ownPlayerId; }
    uint32_t GameQueueCount() const { return m_gameQueue.Count(); }
    uint32_t SystemQueueCount() const { return m_systemQueue.Count(); }
    std::string PlayerName(uint32_t id);
    bool SessionOpen() const { return m_sessionOpen; }
    const QDPGuid& ApplicationGuid() const { return m_applicationGuid; }
    std::vector<uint32_t> SendList();
    plat::Peer* DirectPlay() { return m_directPlay.get(); }

    // The answer step of the host list (called by the message handler).
    void OnEnumAnswer(const plat::PeerAppDesc& desc, const plat::PeerAddress& from);
    // Test hook: the millisecond tick the host list stamps and prunes with.
    void SetTickSourceForTest(uint32_t (*tick)()) { m_tick = tick; }

protected:
    uint32_t Tick() const;
    // The device address: the resolver strings when set, and for hosting the local port.
    int32_t MakeDeviceAddress(bool hosting);
    void ClearQueues();
    void ShutdownLists();
    plat::PeerAppDesc JoinDescription(const char* password) const;

    bool m_sessionOpen = false;
    uint16_t m_remotePort = kQDPDefaultPort;
    uint16_t m_localPort = kQDPDefaultPort;
    QDPGuid m_applicationGuid;
    CGeString m_ownName;
    std::atomic<uint32_t> m_ownPlayerId{0};
    CGeString m_announcedName;
    CQDPSession m_players;
    CQDPMsgQueue m_gameQueue;
    CQDPMsgQueue m_systemQueue;
    std::unique_ptr<QDPReceiveRecord> m_receive;
    std::unique_ptr<uint8_t[]> m_sendRecord;  // header + kQDPMaxPayload bytes
    uint8_t m_systemCopy[kQDPSystemHeaderMax] = {};
    bool m_natResolver = false;
    CGeString m_natResolverUser;
    CGeString m_natResolverAddress;
    uint16_t m_devicePort = 0;
    std::vector<uint32_t> m_sendList;
    std::mutex m_transportLock;
    std::vector<QDPHostEntry> m_hostList;
    bool m_hostListChanged = false;
    std::atomic<bool> m_perPlayerSend{false};
    std::unique_ptr<plat::Peer> m_directPlay;
    uint32_t (*m_tick)() = nullptr;
};

class CQDPPeer : public CQDPBase {
public:
    CQDPPeer();
    ~CQDPPeer() override;

    int32_t Close() override;
    int32_t Initialize() override;
    int32_t Shutdown() override;
    int32_t CreateDirectPlay() override;
    virtual void SetSessionName(const char* name) { (void)name; }
    // Joins the enumerated session `instance`; synchronous. An instance that is not in the
    // host list joins nothing and returns DPNERR_INVALIDINSTANCE.
    virtual int32_t Connect(const char* playerName, const QDPGuid& instance, const char* password,
                            uint32_t userDataSize, const void* userData);
    virtual int32_t ConnectByName(const char* playerName, const char* sessionName, const char* password,
                                  uint32_t userDataSize, const void* userData);

    // The peer layer's message handler (service thread).
    static int32_t HandleMessage(void* context, const plat::PeerMsg& msg);

    uint32_t HostPlayerId() const { return m_hostPlayerId; }
    void SetJoinCallback(QDPJoinCallback callback) { m_joinCallback = callback; }
    // The players' departures this object has noted (its kind 3 records, whether the game has
    // taken them or not): a count that only grows, for a caller that compares it with an
    // earlier reading. Read without the lock.
    uint32_t DepartureCount() const { return m_departures.load(std::memory_order_acquire); }

protected:
    int32_t OnMessage(const plat::PeerMsg& msg);
    // Replaces any peer object by a new, initialised one.
    int32_t NewDirectPlay();

    std::atomic<uint32_t> m_hostPlayerId{0};
    std::atomic<QDPJoinCallback> m_joinCallback{nullptr};
    std::atomic<uint32_t> m_departures{0};
};

class CQDPHost : public CQDPPeer {
public:
    CQDPHost();
    ~CQDPHost() override;

    int32_t CreateDirectPlay() override;
    void SetSessionName(const char* name) override { m_sessionName.Assign(name); }
    // Hosts the session named by SetSessionName; the first argument is not used.
    virtual int32_t Host(const char* unused, const char* password);

    void SetHostMigration(bool on) { m_hostMigration = on ? 1 : 0; }
    uint32_t MaxPlayers() const { return m_maxPlayers; }

private:
    uint32_t m_maxPlayers = kQDPMaxPlayers;
    uint8_t m_hostMigration = 1;
    CGeString m_sessionName;
};
