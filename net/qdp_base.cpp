// The network engine's common part: sending, the two queues, the host list and the
// connection figures.
#include <cstring>

#include "engine/dx_error_text.h"
#include "net/qdp_transport.h"
#include "platform/sys/sys.h"

namespace {

// The game's application identity: only sessions with the same value are shown and admitted.
constexpr uint8_t kApplicationGuid[16] = {0x5d, 0x1e, 0x7a, 0x42, 0x93, 0x0c, 0x4b, 0x61,
                                          0xa8, 0x27, 0x3f, 0xd4, 0x16, 0xb9, 0x50, 0xe3};

}  // namespace

// Translates the peer layer's result into the engine's own connect codes, which the
// ConnectComplete case in qdp_peer.cpp queues for the game. A result without its own case becomes
// kQDPConnectOther, so a new code needs a line here to be told apart.
int32_t QDP_ConnectCode(int32_t result) {
    switch (result) {
        case DPN_OK: return kQDPConnectOk;
        case DPNERR_HOSTREJECTEDCONNECTION: return kQDPConnectHostRejected;
        case DPNERR_INVALIDDEVICEADDRESS: return kQDPConnectInvalidDeviceAddress;
        case DPNERR_INVALIDPASSWORD: return kQDPConnectInvalidPassword;
        case DPNERR_SESSIONFULL: return kQDPConnectSessionFull;
        case DPNERR_INVALIDAPPLICATION: return kQDPConnectInvalidApplication;
        case DPNERR_INVALIDFLAGS: return kQDPConnectInvalidFlags;
        case DPNERR_INVALIDHOSTADDRESS: return kQDPConnectInvalidHostAddress;
        case DPNERR_INVALIDINSTANCE: return kQDPConnectInvalidInstance;
        case DPNERR_INVALIDINTERFACE: return kQDPConnectInvalidInterface;
        case DPNERR_NOCONNECTION: return kQDPConnectNoConnection;
        case DPNERR_NOTHOST: return kQDPConnectNotHost;
        default: return kQDPConnectOther;
    }
}

// Both buffers are allocated once and reused: m_receive for each message handed to the game,
// m_sendRecord for each one sent, sized for a header and the largest payload. The received header
// starts with sender -1, meaning no player.
CQDPBase::CQDPBase()
    : m_receive(std::make_unique<QDPReceiveRecord>()), m_sendRecord(new uint8_t[kQDPHeaderBytes + kQDPMaxPayload]) {
    std::memcpy(m_applicationGuid.bytes, kApplicationGuid, 16);
    m_receive->header = QDPMsgHeader{0, 0, -1};
    std::memset(m_sendRecord.get(), 0, kQDPHeaderBytes + kQDPMaxPayload);
}

CQDPBase::~CQDPBase() = default;

// A clock set in m_tick takes the place of the platform's milliseconds; host ages are measured
// with it, so both stamps of a comparison come from the same source.
uint32_t CQDPBase::Tick() const { return m_tick ? m_tick() : plat::GetMilliseconds(); }

// Puts the header and payload together in m_sendRecord and passes them to the peer object. An
// empty payload is a success that sends nothing; a payload that is too large, or null with a size
// above zero, is traced and refused before the lock is taken.
int32_t CQDPBase::SendTo(uint32_t destination, int32_t type, const void* payload, uint32_t size, int32_t priority,
                         bool guaranteed, bool synchronous, uint32_t timeoutMs) {
    if (size == 0) return DPN_OK;
    if (size > kQDPMaxPayload || !payload) {
        DxTraceError(DPNERR_SENDTOOLARGE, "Send message", nullptr, 0);
        return DPNERR_SENDTOOLARGE;
    }
    // The lock covers the one shared send buffer as well as m_sendList, which the message handler
    // changes on the service thread.
    std::lock_guard<std::mutex> hold(m_transportLock);
    uint8_t* record = m_sendRecord.get();
    // Three words: type at byte 0, payload size at 4, sender at 8. The receiving side compares the
    // size with the length that arrived and replaces the sender with the connection's own player
    // id.
    int32_t header[3] = {type, static_cast<int32_t>(size), static_cast<int32_t>(m_ownPlayerId.load())};
    std::memcpy(record, header, sizeof(header));
    std::memcpy(record + kQDPHeaderBytes, payload, size);

    // A player does not get its own message back from the peer layer. Priority 2 is high and 0 is
    // low; other values add no flag.
    uint32_t flags = plat::PEER_SEND_NOLOOPBACK;
    if (priority == 2) flags |= plat::PEER_SEND_PRIORITY_HIGH;
    if (priority == 0) flags |= plat::PEER_SEND_PRIORITY_LOW;
    if (synchronous) flags |= plat::PEER_SEND_SYNC;
    if (guaranteed) flags |= plat::PEER_SEND_GUARANTEED;

    plat::Peer* dp = m_directPlay.get();
    if (!dp) return DPN_OK;
    uint32_t total = kQDPHeaderBytes + size;
    int32_t result = DPN_OK;
    // Destination 0 means everyone. In per-player mode the loop carries on after a failure, so one
    // bad connection does not cut off the players behind it; each failure is traced and the
    // returned value is that of the last send.
    if (m_perPlayerSend && destination == 0) {
        for (uint32_t id : m_sendList) {
            result = dp->SendTo(id, record, total, timeoutMs, flags);
            if (result < 0) DxTraceError(result, "Send message", nullptr, 0);
        }
    } else {
        result = dp->SendTo(destination, record, total, timeoutMs, flags);
        if (result < 0) DxTraceError(result, "Send message", nullptr, 0);
    }
    return result;
}

// The returned record belongs to this object and is filled again by the next call, so the caller
// must finish with it, or copy it, before asking for another message.
QDPReceiveRecord* CQDPBase::GetNextMessage() {
    m_gameQueue.Pop(m_receive.get());
    return m_receive.get();
}

int32_t CQDPBase::TakeSystemMessage(const uint8_t** header) {
    // Zeroed first, so a short record is not followed by bytes of an earlier, longer one. The
    // header pointer given out refers to this copy and holds until the next call.
    std::memset(m_systemCopy, 0, sizeof(m_systemCopy));
    int32_t kind = m_systemQueue.PopSystem(m_systemCopy, sizeof(m_systemCopy), nullptr);
    if (header) *header = m_systemCopy;
    return kind;
}

int32_t CQDPBase::MakeDeviceAddress(bool hosting) {
    // The peer layer binds and resolves by itself; the resolver strings are kept for the
    // callers that set them but are not needed to reach a host directly.
    m_devicePort = hosting ? m_localPort : 0;
    return DPN_OK;
}

// The password flag is set only for a non-empty password, and the text is cut to the peer layer's
// limit. Host searches pass null, so they ask without one.
plat::PeerAppDesc CQDPBase::JoinDescription(const char* password) const {
    plat::PeerAppDesc desc;
    desc.application = m_applicationGuid;
    if (password && password[0]) {
        desc.password = std::string(password).substr(0, plat::kPeerMaxPasswordChars);
        desc.flags |= plat::PEER_SESSION_REQUIRE_PASSWORD;
    }
    return desc;
}

int32_t CQDPBase::EnumHosts(const char* address) {
    // Answers from an earlier search are dropped first, so the list holds only hosts that answered
    // since this call.
    ClearHostList();
    int32_t r = MakeDeviceAddress(false);
    if (r < 0) return r;
    if (!m_directPlay) return QDP_E_FAIL;
    std::string text = address ? std::string(address).substr(0, 127) : std::string();
    return m_directPlay->EnumHosts(JoinDescription(nullptr), text.c_str(), m_remotePort);
}

int32_t CQDPBase::CancelEnumHosts() {
    if (!m_directPlay) return QDP_E_FAIL;
    return m_directPlay->CancelEnumHosts();
}

// A host is recognised by its instance id, not its name. An answer from a known host always renews
// its time stamp, but only a new name or player count marks the list as changed, so repeated
// answers do not cause needless redraws.
void CQDPBase::OnEnumAnswer(const plat::PeerAppDesc& desc, const plat::PeerAddress& from) {
    std::string name = desc.sessionName.substr(0, kQDPNameChars - 1);
    std::lock_guard<std::mutex> hold(m_transportLock);
    for (auto& e : m_hostList) {
        if (e.desc.instance != desc.instance) continue;
        e.lastHeard = Tick();
        if (e.sessionName != name) {
            e.sessionName = name;
            m_hostListChanged = true;
        }
        if (e.desc.currentPlayers != desc.currentPlayers) {
            e.desc.currentPlayers = desc.currentPlayers;
            m_hostListChanged = true;
        }
        return;
    }
    m_hostList.push_back(QDPHostEntry{desc, from, name, Tick()});
    m_hostListChanged = true;
}

void CQDPBase::ClearHostList() {
    std::lock_guard<std::mutex> hold(m_transportLock);
    m_hostList.clear();
    m_hostListChanged = true;
}

bool CQDPBase::PruneHosts() {
    std::lock_guard<std::mutex> hold(m_transportLock);
    uint32_t now = Tick();
    for (size_t i = 0; i < m_hostList.size();) {
        // The subtraction is unsigned, so it stays right when the clock wraps: heard at 0xFFFFFFF0
        // and now 0x10 gives an age of 32.
        int32_t age = static_cast<int32_t>(now - m_hostList[i].lastHeard);  // a stamp later than now stays
        if (age > static_cast<int32_t>(kQDPHostStaleMs)) {
            // The index stays put after an erase, because the next entry has moved into this
            // place.
            m_hostList.erase(m_hostList.begin() + static_cast<std::ptrdiff_t>(i));
            m_hostListChanged = true;
        } else {
            ++i;
        }
    }
    // Also true for changes made by OnEnumAnswer or ClearHostList; pruning does not reset the
    // flag.
    return m_hostListChanged;
}

// The three lists run in parallel: index i is the same host in each, since they are filled under
// one lock. A null list is skipped, and the result is the number of hosts.
int32_t CQDPBase::GetHostList(std::vector<std::string>* names, std::vector<QDPGuid>* instances,
                              std::vector<int32_t>* playerCounts) {
    std::lock_guard<std::mutex> hold(m_transportLock);
    if (names) names->clear();
    if (instances) instances->clear();
    if (playerCounts) playerCounts->clear();
    for (const auto& e : m_hostList) {
        if (names) names->push_back(e.sessionName);
        if (instances) instances->push_back(e.desc.instance);
        if (playerCounts) playerCounts->push_back(static_cast<int32_t>(e.desc.currentPlayers));
    }
    return static_cast<int32_t>(m_hostList.size());
}

// With two sessions of the same name the one listed first wins. A null or unlisted name gives a
// default id, so callers that must tell hosts apart should use the instance.
QDPGuid CQDPBase::FindHostByName(const char* name) {
    std::lock_guard<std::mutex> hold(m_transportLock);
    for (const auto& e : m_hostList)
        if (name && e.sessionName == name) return e.desc.instance;
    return QDPGuid();
}

int32_t CQDPBase::GetConnectionInfo(uint32_t playerId, QDPConnectionInfo* out) {
    if (!out) return QDP_E_FAIL;
    // Written before the query, so the record names its player even without a peer object or after
    // a failed call; the other figures then keep whatever the caller had in them.
    out->playerId = playerId;
    if (!m_directPlay) return DPN_OK;
    plat::PeerConnectionInfo info;
    int32_t r = m_directPlay->GetConnectionInfo(playerId, &info);
    if (r < 0) return r;
    *out = QDPConnectionInfo{info.roundTripLatencyMs,       info.throughputBps,
                             info.bytesSentGuaranteed,      info.packetsSentGuaranteed,
                             info.bytesSentNonGuaranteed,   info.packetsSentNonGuaranteed,
                             info.bytesRetried,             info.packetsRetried,
                             info.bytesDropped,             info.packetsDropped,
                             info.bytesReceivedGuaranteed,  info.packetsReceivedGuaranteed,
                             info.bytesReceivedNonGuaranteed, info.packetsReceivedNonGuaranteed,
                             info.messagesReceived,         playerId};
    return r;
}

// Returns a copy made under the lock, because the service thread may remove the player as soon as
// the lock is released.
std::string CQDPBase::PlayerName(uint32_t id) {
    std::lock_guard<std::mutex> hold(m_transportLock);
    return m_players.PlayerName(id);
}

std::vector<uint32_t> CQDPBase::SendList() {
    std::lock_guard<std::mutex> hold(m_transportLock);
    return m_sendList;
}

// Connect and Host call this first, so messages left from an earlier session are not read as part
// of the new one.
void CQDPBase::ClearQueues() {
    m_gameQueue.Clear();
    m_systemQueue.Clear();
}

void CQDPBase::ShutdownLists() {
    {
        // The inner block releases the lock before ClearHostList takes it again; a std::mutex must
        // not be locked twice by the same thread.
        std::lock_guard<std::mutex> hold(m_transportLock);
        m_players.RemoveAll();
        m_sendList.clear();
    }
    ClearHostList();
}
