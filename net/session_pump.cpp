// The per-frame session pump: empties the transport's system queue and game queue, answers
// the front-end handshake and hands every game message to the receive gate.
//
// The handshake payloads bypass the gate, so the pump checks their direction itself: an
// admission (1012) or a refusal (1014) counts only on a joiner and only from the session's
// host as the transport knows it, the joiner's mode (1013) only on the host. Anything else is
// dropped with one log line per sender and type, so a joiner cannot push another one out.
#include <cstring>

#include "net/front_end_services.h"
#include "net/msg_gate.h"
#include "net/net_session.h"
#include "net/net_state.h"
#include "net/qo_peer.h"
#include "net/session_events.h"
#include "shell/debug_log.h"

namespace {

// Whether this machine hosts the session: the game's word, or the transport's own ids.
bool LocalIsHost() {
    if (gNetState.isHost) return true;
    const uint32_t local = qoPeer_GetLocalPlayerId();
    return local != 0 && local == qoPeer_GetHostPlayerId();
}

// True when a handshake message from `sender` may act on this machine.
bool HandshakeAccepted(int32_t type, int32_t sender) {
    if (type == kHandshakeMode) return LocalIsHost();
    const uint32_t host = qoPeer_GetHostPlayerId();
    return !LocalIsHost() && host != 0 && static_cast<uint32_t>(sender) == host;
}

// One line per sender and handshake type for the refused ones (the table holds few senders;
// further senders are counted silently).
void LogRefusedHandshake(int32_t type, int32_t sender) {
    struct Logged {
        int32_t sender;
        uint8_t types;
    };
    static Logged logged[16];
    const uint8_t bit = static_cast<uint8_t>(1u << (type - kHandshakeAdmitted));
    for (Logged& e : logged) {
        if (e.types != 0 && e.sender != sender) continue;
        if (e.types & bit) return;
        e.sender = sender;
        e.types |= bit;
        DebugLog("NET: dropped handshake message %d from player 0x%x: not accepted from this sender on this machine",
                 type, static_cast<unsigned>(sender));
        return;
    }
}

void AnswerAdmission() {
    const bool lobby = gNetSessionRole == 4 || gNetSessionRole == 5;
    const char* mode = lobby ? "GameSpy" : "NonGameSpy";
    Multi_SendGuaranteed(static_cast<int32_t>(qoPeer_GetHostPlayerId()), kHandshakeMode, mode,
                         static_cast<int32_t>(std::strlen(mode) + 1), kHandshakePriority, false);
}

// Handles one taken game record; true when it was the host's refusal of this machine.
bool HandleGameRecord(const QDPReceiveRecord& record) {
    const int32_t type = record.header.type;
    const int32_t sender = record.header.sender;
    int32_t length = record.header.length;
    if (length < 0 || length > static_cast<int32_t>(kQDPMaxPayload)) length = 0;
    if (type < kHandshakeAdmitted || type > kHandshakeRefused) {
        NetMsg_Receive(sender, type, record.payload, length);
        return false;
    }
    if (!HandshakeAccepted(type, sender)) {
        LogRefusedHandshake(type, sender);
        return false;
    }
    switch (type) {
        case kHandshakeAdmitted:
            AnswerAdmission();
            return false;
        case kHandshakeMode:
            return false;  // the joiner's connection mode: nothing depends on it
        default:
            DebugLog("NET CHECKMSG GAMEMSG: PLAYER REJECT RECEIVED");
            return true;
    }
}

}  // namespace

int CNetworkConnectionPage::CheckForMessages() {
    int handled = 0;
    while (qoPeer_HasSystemMessage()) {
        const uint8_t* header = nullptr;
        const int32_t kind = qoPeer_GetSystemMessage(&header);
        if (!header) break;
        if (Multi_HandleSystemMessage(kind, header)) handled = 1;
    }
    bool refused = false;
    while (qoPeer_HasMessage()) {
        const QDPReceiveRecord* record = qoPeer_GetMessage();
        if (!record) break;
        handled = 1;
        if (HandleGameRecord(*record)) refused = true;
    }
    if (refused) Multi_OnConnectionRefused();
    return handled;
}

int Multi_CheckForMessages() { return gNetworkConnectionPage.CheckForMessages(); }
