// The transport's system messages: the join's outcome, host migration, players leaving and
// arriving, and this machine's refusal by the host.
#include "net/session_events.h"

#include <cstring>

#include "characters/pc_levels.h"
#include "net/front_end_services.h"
#include "net/net_message.h"
#include "net/net_session.h"
#include "net/net_state.h"
#include "net/net_stats.h"
#include "net/player_table_messages.h"
#include "net/qdp_transport.h"
#include "render/string_files.h"
#include "shell/debug_log.h"

namespace {

// Turns the transport's system records into session state, handshakes and status lines.
// Multi_HandleSystemMessage copies a record out of the raw header and calls the handler for its
// kind. The handlers share gNetState and the player table: the host adds and removes players
// there, while a joiner mainly watches for the loss of slot 0 or of itself. Where a session must
// end, the connection page leaves it or sessionEnded is raised.
constexpr int32_t kTextConnected = 5558;        // %d: the local id
constexpr int32_t kTextConnectFailed = 5559;
constexpr int32_t kTextConnectUnknown = 5560;
constexpr int32_t kTextWelcome = 5561;          // %s: the arriving player's name
constexpr int32_t kTextPlayerJoined = 5562;     // %d %s: id and name
constexpr int32_t kTextBecameHost = 5563;       // %d %s: new host id and the transport's text
constexpr int32_t kTextOtherHost = 5564;        // %d %s
constexpr int32_t kTextMigrated = 5565;
constexpr int32_t kTextPlayerQuit = 5567;       // %d %s, by reason
constexpr int32_t kTextSessionClosed = 5568;
constexpr int32_t kTextConnectionLost = 5569;
constexpr int32_t kTextPlayerLeft = 5571;
constexpr int32_t kTextRemovedOther = 5572;
constexpr int32_t kTextHostRefused = 5170;
constexpr char kHostRemovedText[] = "Host removed player (%s)";

// A status line made from a system text (or a fixed text) filled with a number and a word.
void AddFormattedLine(const char* text, int32_t number, const char* word) {
    // The text is the format and the word only an argument, so a percent sign in a player's name
    // is not read as a placeholder.
    char line[512];
    Character_FormatText(text, number, word ? word : "", line, sizeof line);
    FrontEnd_AddStatusLine(line);
}
void AddTextLine(int32_t textId, int32_t number = 0, const char* word = "") {
    AddFormattedLine(SysString(textId), number, word);
}

// A name or text field of a system record, cut at its field's end.
struct FieldText {
    char text[kQDPNameChars];
    explicit FieldText(const char* field) {
        // Copies the full field width, so the source must hold kQDPNameChars bytes. The last byte
        // is then overwritten with the terminator: a name that fills the field loses its final
        // character instead of running on into the next field.
        std::memcpy(text, field, kQDPNameChars);
        text[kQDPNameChars - 1] = '\0';
    }
};

// Admission and refusal carry the same six bytes, the word and its terminator; only the type tells
// the receiver which one it got.
void SendHandshake(int32_t playerId, int32_t type) {
    Multi_SendGuaranteed(playerId, type, kHandshakeWord, sizeof kHandshakeWord, kHandshakePriority, false);
}

}  // namespace

// Each case copies the header into a local record, which avoids alignment trouble with the byte
// pointer. The header must therefore hold the whole record of its kind; no length is passed to
// check it against.
bool Multi_HandleSystemMessage(int32_t kind, const uint8_t* header) {
    switch (kind) {
        case kQDPKindConnectResult: {
            DebugLog("CNetworkConnectionPage::CheckForMessages() CONNECTIONRESULT RECEIVED");
            QDPConnectResultRec rec;
            std::memcpy(&rec, header, sizeof rec);
            Multi_OnConnectResult(rec.code, rec.localPlayerId);
            return true;
        }
        case kQDPKindHostMigrate: {
            DebugLog("CNetworkConnectionPage::CheckForMessages() CONNECTIONRESULT RECEIVED");
            QDPHostMigrateRec rec;
            std::memcpy(&rec, header, sizeof rec);
            // The temporary FieldText lives until this call returns, so the handler may use the
            // text but must not keep the pointer.
            Multi_OnHostMigration(rec.kind, FieldText(rec.text).text, rec.newHostId);
            return true;
        }
        case kQDPKindPlayerLeft: {
            DebugLog("CNetworkConnectionPage::CheckForMessages() PLAYERREMOVED RECEIVED");
            QDPPlayerLeftRec rec;
            std::memcpy(&rec, header, sizeof rec);
            Multi_OnPlayerRemoved(rec.reason, rec.playerId, FieldText(rec.name).text);
            return true;
        }
        case kQDPKindPlayerEntered: {
            QDPPlayerEnteredRec rec;
            std::memcpy(&rec, header, sizeof rec);
            Multi_OnPlayerJoining(rec.playerId, FieldText(rec.name).text, rec.isHost != 0);
            return true;
        }
        default:
            DebugLog("CNetworkConnectionPage::CheckForMessages() UNKNOWN MESSAGE RECEIVED");
            return false;
    }
}

void Multi_OnConnectResult(int32_t code, int32_t localPlayerId) {
    if (code == kQDPConnectOk) {
        gNetState.localPlayerId = localPlayerId;
        AddTextLine(kTextConnected, localPlayerId);
    } else if (code == kQDPConnectHostRejected) {
        Multi_OnConnectionRefused();
        // The refusal above has already ended the session; this line adds the host's own reason. A
        // code of 7 takes the next branch, and 13 or a negative code falls through to the unknown
        // text, leaving the session state alone.
        AddTextLine(kTextHostRefused);
    } else if (code >= kQDPConnectInvalidDeviceAddress && code <= kQDPConnectOther) {
        Multi_OnConnectionRefused();
        AddTextLine(kTextConnectFailed);
    } else {
        AddTextLine(kTextConnectUnknown);
    }
}

void Multi_OnHostMigration(int32_t kind, const char* text, int32_t newHostId) {
    gNetState.sessionEnded = 1;
    if (kind == 0 || kind == 1)
        AddTextLine(kind == 0 ? kTextBecameHost : kTextOtherHost, newHostId, text);
    else
        AddTextLine(kTextMigrated);
}

void Multi_OnPlayerRemoved(int32_t reason, int32_t playerId, const char* name) {
    NetStats_PlayerRemoved(reason);
    // The slot is looked up before the host removes the player, and a joiner uses it to see
    // whether the host went: slot 0 is the host's. An id that is not in the table gives -1, which
    // changes no session state but still adds a status line.
    const int slot = Multi_GetPlayerIndex(playerId);
    if (gNetState.isHost) {
        if (slot >= 0) Multi_RemovePlayer(playerId);
    } else if (slot >= 0 && (slot == 0 || playerId == gNetState.localPlayerId)) {
        if (gNetConnectionPage)
            gNetConnectionPage->LeaveSession();
        else
            gNetState.sessionEnded = 1;
    }
    // The removal texts by reason: 0 other, 1 left, 2 connection lost, 3 session closed.
    static constexpr int32_t kRemovalTexts[4] = {kTextPlayerLeft, kTextPlayerQuit, kTextConnectionLost,
                                                 kTextSessionClosed};
    // The range test guards the index into the four texts. Reason 4 uses the fixed text, which
    // takes the name alone.
    if (reason >= 0 && reason < 4)
        AddTextLine(kRemovalTexts[reason], playerId, name);
    else if (reason == 4)
        AddFormattedLine(kHostRemovedText, 0, name);
    else
        AddTextLine(kTextRemovedOther);
}

void Multi_OnPlayerJoining(int32_t playerId, const char* name, bool isHost) {
    (void)isHost;  // the transport's word for the session's host; the table's slot 0 says it here
    if (gNetState.isHost) {
        // Tested before Multi_AddPlayer, so a late arrival gets its refusal without taking a slot
        // in the table. A refused player adds no status line.
        if (gFrontEndClosing) {
            SendHandshake(playerId, kHandshakeRefused);
            return;
        }
        const int slot = Multi_AddPlayer(playerId, name);
        if (slot < 0) {
            SendHandshake(playerId, kHandshakeRefused);
            return;
        }
        // The host's own player arrives through this path too and takes slot 0. It gets its id
        // stored here and no handshake or greeting.
        if (slot == 0) {
            gNetState.localPlayerId = playerId;  // the host's own player
        } else {
            SendHandshake(playerId, kHandshakeAdmitted);
            char line[512];
            Character_FormatText(SysString(kTextWelcome), 0, name, line, sizeof line);
            NetMsg_NETCHAT(gNetState.localPlayerId, playerId, line);
        }
    } else if (gFrontEndClosing) {
        return;
    }
    AddTextLine(kTextPlayerJoined, playerId, name);
}

void Multi_OnConnectionRefused() {
    if (gNetConnectionPage) gNetConnectionPage->LeaveSession();
    gNetState.sessionEnded = 1;
    AddTextLine(kTextConnectFailed);
}
