// The session services the game flow calls: the per-frame message pump, hosting, joining and
// closing a session, and the multiplayer front end's connection page.
#pragma once

#include <cstdint>

#include "net/net_message.h"  // the player table operations

// Handles the network traffic that arrived: CNetworkConnectionPage::CheckForMessages on the
// one page. Once per idle-service pass (and from the roster screen); 1 when anything was
// handled.
int Multi_CheckForMessages();
// Ends any session: stops the connection-wait timer, leaves the lobby's rooms, removes every
// player of the table (slot order), closes the transport's session and clears the lobby and
// closing flags.
void Multi_CloseSession();
// Joins entry `index` of the enumerated session list (gSessionNames ...) with the player name
// and password text. A name that does not end with the version string adds text 5170 and
// joins nothing. True when the transport took the join (its outcome arrives as a connection
// result).
bool Multi_JoinSession(int32_t index);

// The multiplayer front end's connection page.
class CNetworkConnectionPage {
public:
    // Runs the front end until a session is hosted (1), joined (2) or abandoned (other);
    // -1 when the network cannot start.
    int FirstLoop();
    // Empties the transport's two queues: every system message, then every game message
    // (front-end handshake messages here, the rest through the receive gate). A refusal by
    // the host is acted on after the queue is empty. 1 when at least one message was handled.
    int CheckForMessages();
    // Hosts a local-network session with the page's session name, player name and password
    // on gNetPort, host migration off, and installs the join test. False when the transport
    // fails. On success this machine is the host of an open session.
    bool HostSession();
    // Leaves the session the page is in.
    void LeaveSession();
};
extern CNetworkConnectionPage gNetworkConnectionPage;
