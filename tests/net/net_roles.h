// The three roles a game-message test takes in one process: single player, the host of a
// session of two, and the joiner of that session. Each leaves the local player in the world
// and the send capture running.
#pragma once

#include <cstring>

#include "net/net_message.h"
#include "net/net_state.h"

namespace nettest {

constexpr int32_t kHostId = 0x1101;
constexpr int32_t kJoinerId = 0x2202;

inline void ResetRoles() {
    std::memset(&gNetState, 0, sizeof gNetState);
    std::memset(&gNetPlayerTable, 0, sizeof gNetPlayerTable);
    NetSend_StartCapture();
}

inline void SinglePlayer() {
    ResetRoles();
    gNetState.localPlayerId = 1;
    gNetPlayerTable.playerId[0] = 1;
    Multi_SetPlayerLocation(PLOC_WORLD);
}

inline void TwoPlayers(bool host) {
    ResetRoles();
    gNetState.running = 1;
    gNetState.isHost = host ? 1 : 0;
    gNetState.localPlayerId = host ? kHostId : kJoinerId;
    gNetPlayerTable.playerId[0] = kHostId;
    gNetPlayerTable.playerId[1] = kJoinerId;
    gNetPlayerTable.location[0] = gNetPlayerTable.location[1] = PLOC_WORLD;
    gNetState.location = PLOC_WORLD;
}
inline void Host() { TwoPlayers(true); }
inline void Joiner() { TwoPlayers(false); }

// A host alone in its session.
inline void LoneHost() {
    Host();
    gNetPlayerTable.playerId[1] = 0;
}

// The last captured message of `type`, null when none was sent.
inline const NetSentMessage* LastSent(int32_t type) {
    const NetSentMessage* last = nullptr;
    for (const NetSentMessage& m : NetSend_Captured())
        if (m.type == type) last = &m;
    return last;
}

// Keeps the session state of a test that borrows a role for a while, and puts it back (the
// capture stopped) when it goes out of scope.
struct SavedRoles {
    NetState state = gNetState;
    NetPlayerTable table = gNetPlayerTable;
    SavedRoles() = default;
    SavedRoles(const SavedRoles&) = delete;
    SavedRoles& operator=(const SavedRoles&) = delete;
    ~SavedRoles() {
        NetSend_StopCapture();
        gNetState = state;
        gNetPlayerTable = table;
    }
};

}  // namespace nettest
