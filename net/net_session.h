// The session services the game flow calls: the front end's message service, closing the
// session, player lookups, and the game-status messages it sends.
#pragma once

#include <cstdint>

#include "net/net_message.h"  // the player table operations

// Handles the network traffic that arrived; once per idle-service pass.
void Multi_CheckForMessages();
// Leaves the lobby, removes every player and closes the session.
void Multi_CloseSession();
// The multiplayer front end's connection page.
class CNetworkConnectionPage {
public:
    // Runs the front end until a session is hosted (1), joined (2) or abandoned (other);
    // -1 when the network cannot start.
    int FirstLoop();
};
extern CNetworkConnectionPage gNetworkConnectionPage;
