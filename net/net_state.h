// The network state block and the session's player table: the words the rest of the game
// reads about the session (whether a network game runs, whether this machine hosts it, the
// local id) and the eight player slots, slot 0 being the host.
#pragma once

#include <cstdint>

constexpr int kMaxNetPlayers = 8;         // players in one session
constexpr int kNetPlayerNameBytes = 128;  // a player name with its terminating NUL

// Player location states (NetPlayerTable::location).
constexpr int32_t PLOC_TOWN = 0;     // out of the world
constexpr int32_t PLOC_WORLD = 1;    // in the world
constexpr int32_t PLOC_LEAVING = 3;  // leaving, waiting for the host's party removal

struct NetState {
    int32_t running;         // a network game is running (0 in single player)
    int32_t isHost;          // this machine hosts the session
    int32_t controlSlot;     // player-table slot of the host; always 0
    int32_t localPlayerId;   // this machine's transport player id
    int32_t location;        // the local player's location state (a copy of its own entry)
    int32_t sessionEnded;    // the session is over; the world loop leaves
    int32_t connectionLost;
    int32_t hostSilence;     // joiner: ms since the last received game message
    int32_t transferLock;    // terrain-block lock: a terrain map block transfer runs
    int32_t entryWait;       // entry or exit sent, waiting for the host's answer
    int32_t syncFlag;        // initial sync requested, not yet done
    int32_t sessionKind;     // 0 none, 1 hosting, 2 joined
    int32_t sessionOpen;     // a session (hosted or joined) is open
    int32_t netSave;         // the session was started from a savegame
    int32_t connectionType;  // -1 unset, or the kind chosen in the multiplayer menu
    int32_t gameStarted;     // joiner: the host started the game
    int32_t rosterCount;     // entries of the network-save roster
    int32_t packCount;       // records in the pack being built in gNetMsgBuffer
    int32_t pcPackCount;
    int32_t monStreamCount;
    int32_t pushPackCount;
    int32_t objStreamCount;
    int32_t animPackCount;
    int32_t animPackBytes;
    int32_t terrPartySent;
    int32_t terrPartyReplace;
};

// The session's players as parallel arrays by slot 0..7; a player id of 0 is a free slot.
struct NetPlayerTable {
    int32_t playerId[kMaxNetPlayers];
    char name[kMaxNetPlayers][kNetPlayerNameBytes];  // NUL-terminated
    int32_t location[kMaxNetPlayers];                // PLOC_...
    uint8_t ready[kMaxNetPlayers];                   // ready flag on the session page
    uint8_t segmentLoad[kMaxNetPlayers];             // 0 spoke running; 1..3 during a spoke change
    uint8_t partySynced[kMaxNetPlayers];             // received the party positions of the spoke
    uint8_t transferPending[kMaxNetPlayers];         // host: terrain map block not yet acknowledged
};

extern NetState gNetState;
extern NetPlayerTable gNetPlayerTable;

// True when this machine holds the world's authority: no network game runs, or it hosts one.
inline bool Net_HasWorldAuthority() { return !gNetState.running || gNetState.isHost; }
