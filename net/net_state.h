// The network state block: the words the rest of the game reads about the session.
#pragma once

#include <cstdint>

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
};

extern NetState gNetState;
