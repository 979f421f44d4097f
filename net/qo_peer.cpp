// The holder of the one network engine object and the flat functions over it.
#include "net/qo_peer.h"

#include "engine/dx_error_text.h"
#include "engine/ge_log.h"

namespace {

// The state shared by the flat functions. It has no lock, so it relies on them all running on one
// thread.
struct QOPeerHolder {
    int32_t lastResult = 0;
    // Nonzero when Hold must delete `transport` before it stores another object.
    uint8_t owns = 0;
    CQDPPeer* transport = nullptr;
    bool logPending = false;  // the object made at start has not opened the debug log yet
};

// Replaces the held object (deleting an owned one) by `fresh`.
void Hold(QOPeerHolder* h, CQDPPeer* fresh) {
    // The old object goes first, so `fresh` must not be the object already held. The virtual
    // destructor lets a CQDPHost be deleted through the CQDPPeer pointer.
    if (h->owns) delete h->transport;
    h->transport = fresh;
    h->owns = fresh != nullptr;
}

// A new peer object with the engine log opened as the debug log.
CQDPPeer* NewPeer() {
    g_GeLog.Open("QONE_debug.log");
    return new CQDPPeer();
}

// The object made at start opens the debug log at its first initialisation, so that
// nothing is written before the program's entry has run.
QOPeerHolder& Holder() {
    // A function-local static is built at the first call, so another static initialiser may call
    // in before g_QOPeerAtStart is set. The holder is never deleted, and the object it holds at
    // exit is not destroyed either.
    static QOPeerHolder* holder = [] {
        auto* h = new QOPeerHolder();
        Hold(h, new CQDPPeer());
        h->logPending = true;
        return h;
    }();
    return *holder;
}

// The transport exists before the game's entry: made during static initialisation.
[[maybe_unused]] QOPeerHolder& g_QOPeerAtStart = Holder();

constexpr uint32_t kPlayerLog = 1;  // truncate, no milliseconds, no header: the file starts empty

}  // namespace

int32_t qoPeer_LastResult() { return Holder().lastResult; }

// Initialises the object already held, which may be a CQDPHost from an earlier hosting call; a new
// one is made only when there is none.
int32_t qoPeer_InitPeer() {
    QOPeerHolder& h = Holder();
    if (!h.transport) {
        Hold(&h, NewPeer());
    } else if (h.logPending) {
        g_GeLog.Open("QONE_debug.log");
    }
    // Cleared on both paths, so later calls do not open the debug log again for the same object.
    h.logPending = false;
    h.transport->SetPerPlayerSend(false);
    h.transport->SetNatResolverMark(true);
    h.lastResult = h.transport->Initialize();
    return h.lastResult;
}

int32_t qoPeer_InitHostingPeer() {
    int32_t r = qoPeer_InitPeer();
    QOPeerHolder& h = Holder();
    // Must follow qoPeer_InitPeer, which turns per-player sending off. Both marks are set even
    // when the initialisation failed, and `r` still carries that failure.
    h.transport->SetPerPlayerSend(true);
    h.transport->SetNatResolverMark(true);
    return r;
}

int32_t qoPeer_Close() {
    QOPeerHolder& h = Holder();
    // Closing keeps the object held, so it can be initialised again. Without a transport the
    // recorded result becomes 0, which replaces an earlier failure.
    h.lastResult = h.transport ? h.transport->Close() : 0;
    return h.lastResult;
}

void qoPeer_SetPort(uint16_t port) {
    // Sets the remote port alone; hosting sets the remote and local ports to the same value.
    if (CQDPPeer* t = Holder().transport) t->SetRemotePort(port);
}

void qoPeer_SetNatResolver(const char* resolverAddress, const char* resolverUser) {
    CQDPPeer* t = Holder().transport;
    if (!t) return;
    // This setter also turns the resolver mark on.
    t->SetNatResolverAddress(resolverAddress);
    t->SetNatResolverUserString(resolverUser);
}

int32_t qoPeer_EnumAvailableHost(const char* address, int32_t unused) {
    (void)unused;
    QOPeerHolder& h = Holder();
    if (!h.transport) return 0;
    // A failed start shows only in lastResult, because the return value comes from the host list.
    h.lastResult = h.transport->EnumHosts(address);
    return h.transport->GetHostList(nullptr, nullptr, nullptr);
}

bool qoPeer_CancelEnumHosts() {
    CQDPPeer* t = Holder().transport;
    return t && t->CancelEnumHosts() == 0;
}

bool qoPeer_UpdateHostList() {
    CQDPPeer* t = Holder().transport;
    if (!t) return false;
    // The mark has to be read before the next line clears it; the following call then reports only
    // later changes.
    bool changed = t->PruneHosts();
    t->ClearHostListChanged();
    return changed;
}

void qoPeer_ClearHostListChanged() {
    if (CQDPPeer* t = Holder().transport) t->ClearHostListChanged();
}

int32_t qoPeer_ClearHostList() {
    if (CQDPPeer* t = Holder().transport) t->ClearHostList();
    return 0;
}

int32_t qoPeer_GetHostList(std::vector<std::string>* names, std::vector<QDPGuid>* instances,
                           std::vector<int32_t>* playerCounts) {
    CQDPPeer* t = Holder().transport;
    return t ? t->GetHostList(names, instances, playerCounts) : 0;
}

bool qoPeer_Connect(const char* playerName, const char* password, const QDPGuid& instance, uint32_t userDataSize,
                    const void* userData) {
    QOPeerHolder& h = Holder();
    // The log is switched even when there is no transport; in that case lastResult keeps its
    // earlier value.
    g_GeLog.SwitchTo("QONE_player.log", kPlayerLog, true);
    if (!h.transport) return false;
    h.lastResult = h.transport->Connect(playerName, instance, password, userDataSize, userData);
    return h.lastResult >= 0;
}

namespace {

int32_t HostCommon(const char* sessionName, const char* playerName, const char* password, uint16_t port,
                   bool hostMigration, bool perPlayerSend, bool nat, const char* resolverAddress,
                   const char* resolverUser) {
    QOPeerHolder& h = Holder();
    // A reused host skips Initialize, so without this reset the test below would stop on a failure
    // left by an earlier call.
    h.lastResult = 0;
    g_GeLog.SwitchTo("QONE_host.log", kPlayerLog, true);
    // Gives null for a plain peer as well as for no object, and either is then replaced by a host.
    // Ports, resolver strings and other settings made on the replaced peer do not carry over.
    CQDPHost* host = dynamic_cast<CQDPHost*>(h.transport);
    if (!host) {
        host = new CQDPHost();
        Hold(&h, host);
        // The log has already been switched above, so a later qoPeer_InitPeer must not open the
        // debug log in its place.
        h.logPending = false;
        h.lastResult = host->Initialize();
    }
    host->SetPerPlayerSend(perPlayerSend);
    host->SetNatResolverMark(true);
    if (h.lastResult < 0) return h.lastResult;
    host->SetOwnPlayerName(playerName);
    host->SetSessionName(sessionName);
    host->SetRemotePort(port);
    host->SetLocalPort(port);
    host->SetHostMigration(hostMigration);
    // With `nat` false the resolver strings stay as they were, and the null arguments from
    // qoPeer_HostSession are not used. The resolver mark is on either way.
    if (nat) {
        host->SetNatResolverAddress(resolverAddress);
        host->SetNatResolverUserString(resolverUser);
    }
    h.lastResult = host->Host(nullptr, password);
    return h.lastResult;
}

}  // namespace

int32_t qoPeer_HostSession(const char* sessionName, const char* playerName, const char* password, uint16_t port,
                           bool hostMigration) {
    return HostCommon(sessionName, playerName, password, port, hostMigration, false, false, nullptr, nullptr);
}

int32_t qoPeer_HostSessionNat(const char* sessionName, const char* playerName, const char* password, uint16_t port,
                              bool hostMigration, bool nat, const char* resolverAddress, const char* resolverUser) {
    // Per-player sending is on here even when `nat` is false; qoPeer_HostSession turns it off.
    return HostCommon(sessionName, playerName, password, port, hostMigration, true, nat, resolverAddress,
                      resolverUser);
}

void qoPeer_SetJoinCallback(QDPJoinCallback callback) {
    // Works only while the held object is a CQDPHost, so a call made while a plain peer is held
    // changes nothing.
    if (CQDPHost* host = dynamic_cast<CQDPHost*>(Holder().transport)) host->SetJoinCallback(callback);
}

bool qoPeer_HasSystemMessage() {
    CQDPPeer* t = Holder().transport;
    return t && t->SystemQueueCount() > 0;
}

int32_t qoPeer_GetSystemMessage(const uint8_t** header) {
    CQDPPeer* t = Holder().transport;
    if (!t) return 0;
    int32_t kind = t->TakeSystemMessage(header);
    // Turns the queue's -1 for empty into 0, which no system record kind uses. Without a transport
    // `header` is not written.
    return kind < 0 ? 0 : kind;
}

bool qoPeer_HasMessage() {
    CQDPPeer* t = Holder().transport;
    return t && t->GameQueueCount() > 0;
}

QDPReceiveRecord* qoPeer_GetMessage() {
    CQDPPeer* t = Holder().transport;
    // With an empty queue the record still shows the previous message, so test qoPeer_HasMessage
    // first.
    return t ? t->GetNextMessage() : nullptr;
}

int32_t qoPeer_SendGuaranteed(uint32_t destination, int32_t type, const void* payload, uint32_t size,
                              int32_t priority, bool synchronous, uint32_t timeoutMs) {
    QOPeerHolder& h = Holder();
    h.lastResult = h.transport ? h.transport->SendTo(destination, type, payload, size, priority, true, synchronous,
                                                     timeoutMs)
                               : 0;
    return h.lastResult;
}

int32_t qoPeer_SendNonGuaranteed(uint32_t destination, int32_t type, const void* payload, uint32_t size,
                                 int32_t priority, bool synchronous, uint32_t timeoutMs) {
    QOPeerHolder& h = Holder();
    h.lastResult = h.transport ? h.transport->SendTo(destination, type, payload, size, priority, false,
                                                     synchronous, timeoutMs)
                               : 0;
    return h.lastResult;
}

int32_t qoPeer_GetConnectionInfo(uint32_t playerId, QDPConnectionInfo* out) {
    // Returns before lastResult is touched, so an earlier failure stays available to
    // qoPeer_GetLastErrorText.
    if (playerId == 0) return 1;
    QOPeerHolder& h = Holder();
    h.lastResult = h.transport ? h.transport->GetConnectionInfo(playerId, out) : 0;
    return h.lastResult;
}

std::string qoPeer_GetPlayerName(uint32_t playerId) {
    CQDPPeer* t = Holder().transport;
    return t ? t->PlayerName(playerId) : std::string();
}

uint32_t qoPeer_GetLocalPlayerId() {
    CQDPPeer* t = Holder().transport;
    return t ? t->OwnPlayerId() : 0;
}

uint32_t qoPeer_GetHostPlayerId() {
    CQDPPeer* t = Holder().transport;
    return t ? t->HostPlayerId() : 0;
}

const char* qoPeer_GetLastErrorText() {
    // Only the latest recorded result is kept: ask right after the failing call, since a later
    // recorded success makes this null.
    int32_t r = Holder().lastResult;
    return r < 0 ? DxErrorText(r) : nullptr;
}

// The holder keeps ownership. The pointer dies when a hosting call replaces a plain peer, so fetch
// it again after hosting.
CQDPPeer* qoPeer_GetTransport() { return Holder().transport; }
