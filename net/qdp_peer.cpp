// The network engine's peer and host: creating the peer object, joining, hosting, and the
// message handler that the peer layer calls on its service thread.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "engine/ge_log.h"
#include "net/qdp_transport.h"

namespace {

// Cuts the name to kQDPNameChars - 1 characters and always ends it with a zero.
void CopyName(char* to, const std::string& from) {
    std::snprintf(to, kQDPNameChars, "%s", from.c_str());
}

// Reasons outside the peer layer's known range become 0, so the game sees either a known code or
// none.
uint32_t ReasonCode(uint32_t reason) {
    return reason >= plat::PEER_DESTROY_NORMAL && reason <= plat::PEER_DESTROY_HOST_DESTROYED_PLAYER ? reason : 0;
}

}  // namespace

// ---- CQDPPeer ----

CQDPPeer::CQDPPeer() = default;

CQDPPeer::~CQDPPeer() {
    ClearHostList();
    // The class is named because a destructor does not reach overrides in derived classes.
    // Shutdown already drops the peer object; the reset below covers one that was created but
    // never opened a session.
    if (m_sessionOpen) CQDPPeer::Shutdown();
    m_directPlay.reset();  // stops the service thread before the queues go
}

// Does nothing and returns 0 without an open session, so it can be called again.
int32_t CQDPPeer::Close() { return m_sessionOpen ? Shutdown() : 0; }

int32_t CQDPPeer::Initialize() { return CreateDirectPlay(); }

// The peer object is closed and destroyed before the lists are emptied, so its handler cannot add
// a player to them afterwards. It runs without m_transportLock, which the handler also takes.
// CreateDirectPlay must run again before the next search, join or host.
int32_t CQDPPeer::Shutdown() {
    int32_t result = 0;
    if (m_directPlay) {
        result = m_directPlay->Close();
        m_directPlay.reset();
    }
    m_sessionOpen = false;
    ShutdownLists();
    m_hostPlayerId = 0;
    return result;
}

// Keeps a peer object that already exists, so repeated Initialize calls do not end its work;
// CQDPHost replaces this with a fresh one.
int32_t CQDPPeer::CreateDirectPlay() {
    if (m_directPlay) return 0;
    return NewDirectPlay();
}

int32_t CQDPPeer::NewDirectPlay() {
    m_directPlay.reset();
    // The new object is stored only after it initialises. As the old one is already gone, a
    // failure leaves m_directPlay null, which the other methods test for.
    auto dp = std::make_unique<plat::Peer>();
    int32_t r = dp->Initialize(this, &CQDPPeer::HandleMessage);
    if (r < 0) return r;
    dp->SetSenderStampOffset(8);  // the sender word of QDPMsgHeader
    m_directPlay = std::move(dp);
    return r;
}

// Joins a session found by an earlier EnumHosts, whose list supplies the address. A good result
// leaves the session marked open; how the join ended reaches the game as a connect result record,
// queued when ConnectComplete arrives.
int32_t CQDPPeer::Connect(const char* playerName, const QDPGuid& instance, const char* password,
                          uint32_t userDataSize, const void* userData) {
    ClearQueues();
    int32_t r = MakeDeviceAddress(false);
    if (r < 0) return r;
    plat::PeerAppDesc desc = JoinDescription(password);
    desc.instance = instance;
    plat::PeerAddress hostAddress;
    bool found = false;
    {
        // The address is copied out under the lock, since the service thread may change the list.
        // The lock ends with this block, before the peer layer is called.
        std::lock_guard<std::mutex> hold(m_transportLock);
        for (const auto& e : m_hostList) {
            if (e.desc.instance == instance) {
                hostAddress = e.address;
                found = true;
                break;
            }
        }
    }
    // A session that is no longer listed cannot be reached: say so instead of waiting.
    if (!found) return DPNERR_INVALIDINSTANCE;
    if (!m_directPlay) return DPNERR_NOCONNECTION;
    r = m_directPlay->SetPeerInfo(playerName);
    if (r < 0) return r;
    r = m_directPlay->Connect(desc, hostAddress, userData, userDataSize);
    if (r >= 0) m_sessionOpen = true;
    return r;
}

int32_t CQDPPeer::ConnectByName(const char* playerName, const char* sessionName, const char* password,
                                uint32_t userDataSize, const void* userData) {
    return Connect(playerName, FindHostByName(sessionName), password, userDataSize, userData);
}

// The peer layer takes a plain function, so this static one turns the context, the object given to
// Initialize, back into a CQDPPeer.
int32_t CQDPPeer::HandleMessage(void* context, const plat::PeerMsg& msg) {
    return static_cast<CQDPPeer*>(context)->OnMessage(msg);
}

// Runs on the peer layer's service thread. It turns each event into a record on one of two queues,
// which the game empties with GetNextMessage and TakeSystemMessage, so game code does not run here
// apart from the join callback. Returning anything but 0 matters for IndicateConnect, where it
// refuses the join.
int32_t CQDPPeer::OnMessage(const plat::PeerMsg& msg) {
    switch (msg.id) {
        case plat::PeerMsgId::ConnectComplete: {
            QDPConnectResultRec rec{QDP_ConnectCode(msg.result), static_cast<int32_t>(msg.playerId)};
            m_systemQueue.Push(kQDPKindConnectResult, &rec, sizeof(rec), nullptr, 0);
            return 0;
        }
        case plat::PeerMsgId::CreatePlayer: {
            QDPPlayerEnteredRec rec{};
            rec.playerId = static_cast<int32_t>(msg.playerId);
            std::string name = std::string(msg.name ? msg.name : "").substr(0, kQDPNameChars - 1);
            CopyName(rec.name, name);
            bool reused;
            {
                std::lock_guard<std::mutex> hold(m_transportLock);
                // The own id must be stored before the send list test below compares against it,
                // otherwise the local player would be added to its own broadcasts.
                if (msg.playerFlags & plat::PEER_PLAYER_LOCAL) {
                    m_announcedName.Assign(name.c_str());
                    m_ownPlayerId = msg.playerId;
                }
                if (msg.playerFlags & plat::PEER_PLAYER_HOST) {
                    m_hostPlayerId = msg.playerId;
                    rec.isHost = 1;
                }
                reused = m_players.AddPlayer(msg.playerId, name);
                // A player announced again keeps its one place: a broadcast reaches it once.
                if (m_perPlayerSend && msg.playerId != m_ownPlayerId &&
                    std::find(m_sendList.begin(), m_sendList.end(), msg.playerId) == m_sendList.end())
                    m_sendList.push_back(msg.playerId);
            }
            if (reused)
                g_GeLog.Printf("QONE_lib: WARNING - AddPLayerToGame is reusing an existing spnidPlayerID *0x%x)",
                               msg.playerId);
            // Pushed after the lock is released and the tables are updated, so a game that reads
            // this record already finds the player by id.
            m_systemQueue.Push(kQDPKindPlayerEntered, &rec, sizeof(rec), nullptr, 0);
            return 0;
        }
        case plat::PeerMsgId::DestroyPlayer: {
            QDPPlayerLeftRec rec{};
            rec.reason = static_cast<int32_t>(ReasonCode(msg.reason));
            rec.playerId = static_cast<int32_t>(msg.playerId);
            {
                std::lock_guard<std::mutex> hold(m_transportLock);
                // The name is taken before RemovePlayer, which drops the entry it comes from.
                CopyName(rec.name, m_players.PlayerName(msg.playerId));
                m_players.RemovePlayer(msg.playerId);
                std::erase(m_sendList, msg.playerId);
            }
            // Counted after the lists are updated. The release order lets a thread that reads the
            // new count with acquire order also see the player gone from them.
            m_departures.fetch_add(1, std::memory_order_release);
            m_systemQueue.Push(kQDPKindPlayerLeft, &rec, sizeof(rec), nullptr, 0);
            return 0;
        }
        case plat::PeerMsgId::EnumHostsResponse:
            if (msg.appDesc) OnEnumAnswer(*msg.appDesc, msg.sender);
            return 0;
        case plat::PeerMsgId::HostMigrate: {
            QDPHostMigrateRec rec{};
            bool self = msg.playerId == m_ownPlayerId;
            rec.kind = self ? 0 : 1;
            CopyName(rec.text, self ? "I am the host" : "other host");
            rec.newHostId = static_cast<int32_t>(msg.playerId);
            m_systemQueue.Push(kQDPKindHostMigrate, &rec, sizeof(rec), nullptr, 0);
            return 0;
        }
        case plat::PeerMsgId::IndicateConnect: {
            // Copied once, so the null test and the call use the same function. Without a callback
            // the join is let in.
            QDPJoinCallback test = m_joinCallback;
            if (!test) return 0;
            // The callback answers nonzero to refuse. It gets a null pointer when the joiner sent
            // no data, so it must check the size first.
            return test(msg.size, msg.size ? msg.data : nullptr) ? DPNERR_HOSTREJECTEDCONNECTION : 0;
        }
        case plat::PeerMsgId::Receive: {
            // The length word can be read only once a full header is known to be there. The
            // message must then be exactly header plus length: a length of 10 with 9 or 11 payload
            // bytes is dropped without a record.
            if (msg.size < kQDPHeaderBytes) return 0;
            int32_t length;
            std::memcpy(&length, msg.data + 4, 4);
            if (length < 0 || static_cast<uint32_t>(length) > kQDPMaxPayload ||
                msg.size != static_cast<uint32_t>(length) + kQDPHeaderBytes)
                return 0;
            // The sender is the one the connection establishes, whatever the message says.
            int32_t sender = static_cast<int32_t>(msg.playerId);
            uint8_t header[kQDPHeaderBytes];
            // The header is changed in a local copy, leaving the peer layer's buffer as it was;
            // the payload is queued straight from that buffer.
            std::memcpy(header, msg.data, kQDPHeaderBytes);
            std::memcpy(header + 8, &sender, 4);
            m_gameQueue.Push(kQDPKindGameMessage, header, kQDPHeaderBytes, msg.data + kQDPHeaderBytes,
                             static_cast<uint32_t>(length));
            return 0;
        }
        default:
            return 0;
    }
}

// ---- CQDPHost ----

CQDPHost::CQDPHost() = default;

// Closes an open session here, which clears m_sessionOpen, so the base destructor does not shut
// down a second time.
CQDPHost::~CQDPHost() { CQDPPeer::Close(); }

// The host always makes a fresh peer object.
int32_t CQDPHost::CreateDirectPlay() { return NewDirectPlay(); }

// Opens a session under the stored session name, player limit and own name, which must be set
// beforehand, as must the peer object made by Initialize. The first parameter has no effect.
int32_t CQDPHost::Host(const char* unused, const char* password) {
    (void)unused;
    ClearQueues();
    int32_t r = MakeDeviceAddress(true);
    if (r < 0) return r;
    plat::PeerAppDesc desc;
    desc.application = m_applicationGuid;
    desc.sessionName = std::string(m_sessionName.Text()).substr(0, kQDPNameChars);
    desc.password = std::string(password ? password : "").substr(0, plat::kPeerMaxPasswordChars);
    desc.maxPlayers = m_maxPlayers;
    desc.flags = plat::PEER_SESSION_NO_NAME_SERVER | plat::PEER_SESSION_REQUIRE_PASSWORD;
    if (m_hostMigration) desc.flags |= plat::PEER_SESSION_MIGRATE_HOST;
    // Replaces the port MakeDeviceAddress chose from m_localPort: the host listens on
    // m_remotePort, the same member EnumHosts passes when searching.
    m_devicePort = m_remotePort;
    if (!m_directPlay) return DPNERR_NOCONNECTION;
    r = m_directPlay->SetPeerInfo(m_ownName.Text());
    if (r < 0) return r;
    r = m_directPlay->Host(desc, m_devicePort);
    // Set only on success, so Close after a failed start does not try to shut a session down.
    if (r >= 0) m_sessionOpen = true;
    return r;
}
