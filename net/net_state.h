// The network state block and the session's player table: the words the rest of the game
// reads about the session.
#pragma once

#include <cstdint>

constexpr int kMaxNetPlayers = 8;  // players in one session

struct NetState {
    int32_t running;         // a network game is running
    int32_t isHost;          // this machine hosts the session
    int32_t controlSlot;     // the controlled player slot
    int32_t localPlayerId;   // the local player's id in the session
    int32_t location;        // the local player's location state (1 while in the world)
    int32_t sessionEnded;
    int32_t connectionLost;
    int32_t hostSilence;     // cleared whenever host traffic arrives
    int32_t transferLock;    // set while the world is being sent to a joining player
    int32_t entryWait;
    int32_t syncFlag;
    int32_t sessionKind;     // 0 none, 1 hosting, 2 joined
    int32_t sessionOpen;     // a session (hosted or joined) is open
    int32_t netSave;         // a saved network game is being resumed
    int32_t connectionType;  // -1 unset, or the kind chosen in the multiplayer menu
};

struct NetPlayerTable {
    int32_t playerId[kMaxNetPlayers];
    int32_t location[kMaxNetPlayers];
    uint8_t ready[kMaxNetPlayers];
    uint8_t segmentLoad[kMaxNetPlayers];     // 1 while that player is changing spoke
    uint8_t transferPending[kMaxNetPlayers]; // the world is still being sent to that player
};

extern NetState gNetState;
extern NetPlayerTable gNetPlayers;

// True when this machine holds the world's authority: no network game runs, or it hosts one.
inline bool Net_HasWorldAuthority() { return !gNetState.running || gNetState.isHost; }
