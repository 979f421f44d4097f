// What the session layer shares with the multiplayer front end: the front end's flags and
// session texts, and the calls the session pump and the session close make into the front
// end and the lobby. The calls that only notify (status line, leaving through the page, the
// lobby's rooms) belong to the multiplayer front end and the lobby client; until those exist
// they do the least their callers rely on and note their call. The front end's timers run on
// the game thread: their procedures are called by the message pump of the idle service.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "net/qdp_transport.h"
#include "platform/sys/pump_timer.h"

constexpr int kFrontEndTextBytes = 128;  // the front end's edited texts, terminator included
constexpr int32_t kConnectWaitTimerId = 5;  // the front end's connection-wait timer

class CNetworkConnectionPage;

// Points at the connection page while the multiplayer front end runs, else null.
extern CNetworkConnectionPage* gNetConnectionPage;
extern int32_t gNetSessionRole;   // 0 none; 4 and 5 host or join through the lobby (see the front end)
extern int8_t gFrontEndClosing;   // the host started the game: late joiners are refused
extern int8_t gLobbyConnected;    // the lobby connection stands
extern int8_t gLobbyBusy;         // a lobby operation is under way
extern int32_t gNetPort;          // the session port
extern uint32_t gConnectWaitTimer;  // the connection-wait timer's id, 0 when not running
extern uint32_t gPingTimer;         // the session page's ping timer's id, 0 when not running
extern int32_t gFrontEndActive;     // 1 while the front end's loop runs (status lines drawn only then)
extern int8_t gJoinPending;         // a join by address waits for the enumeration to find the host
extern int8_t gLobbyConnecting;     // the lobby connection is being made
extern int8_t gLobbyDropPending;    // the lobby dropped while busy; handled when the busy flag clears
extern int8_t gTextEntryActive;     // a text entry runs: clicks end it and are not dispatched
extern int32_t gConnectWaitTicks;   // seconds counted by the connection-wait timer
extern int32_t gLobbyConnectStart;  // wall-clock second at which the lobby connection began
extern int32_t gSelectedSessionRow; // selected session row minus the table's scroll, -1 for none
extern std::map<std::string, int32_t> gPingByName;  // player name -> last latency in ms (0 local)

// The page's texts: player name, session name and password ("qerb" unless edited).
extern char gNetPlayerName[kFrontEndTextBytes];
extern char gNetSessionName[kFrontEndTextBytes];
extern char gNetPasswordText[kFrontEndTextBytes];
// The port text, the host address typed for a direct join, this machine's own address (shown to
// others), the chat entry text and the message line the address lookups fill.
extern char gNetPortText[kFrontEndTextBytes];
extern char gNetHostAddressText[kFrontEndTextBytes];
extern char gNetOwnAddressText[kFrontEndTextBytes];
extern char gNetChatText[kFrontEndTextBytes];
extern char gNetMessageLine[kFrontEndTextBytes];

// The sessions the last enumeration found, entry by entry (name, instance, player count).
extern std::vector<std::string> gSessionNames;
extern std::vector<QDPGuid> gSessionInstances;
extern std::vector<int32_t> gSessionPlayerCounts;

// Adds a line to the front end's status box (the line is also written to the debug log).
void FrontEnd_AddStatusLine(const char* text);
// A front-end timer's procedure: called with the timer's id from the game thread's message
// pump (the idle service), never from a thread of its own.
using FrontEndTimerProc = plat::PumpTimerProc;
// Starts (or starts afresh) the front end's timer `timerId` (positive), ticking every
// `periodMs`. Returns the id, or 0 when it cannot start. Starting the connection wait (id 5)
// sets gConnectWaitTimer to its id.
uint32_t FrontEnd_StartTimer(int32_t timerId, uint32_t periodMs, FrontEndTimerProc proc);
// Stops one of the front end's timers (the connection wait is id 5, which clears
// gConnectWaitTimer); a timer that does not run is left alone.
void FrontEnd_KillTimer(int32_t timerId);
