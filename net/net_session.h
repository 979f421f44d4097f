// The session services the game flow calls: the front end's message service, closing the
// session, player lookups, and the game-status messages it sends.
#pragma once

#include <cstdint>

// Handles the network traffic that arrived; once per idle-service pass.
void Multi_CheckForMessages();
// Leaves the lobby, removes every player and closes the session.
void Multi_CloseSession();
// Slot 0..7 of a player id, or -1.
int Multi_GetPlayerIndex(int32_t playerId);
void Multi_SetPlayerLocation(int32_t state);
// Zeroes the stream and pack counters at start-up.
void NetMsg_Init();
// The host ends a world transfer (terrain map blocks) to joining players.
void NetMsg_TMBEND();
// The multiplayer front end's connection page.
class CNetworkConnectionPage {
public:
    // Runs the front end until a session is hosted (1), joined (2) or abandoned (other);
    // -1 when the network cannot start.
    int FirstLoop();
};
extern CNetworkConnectionPage gNetworkConnectionPage;
