// What the multiplayer front end's connection page offers beside its class: the lobby polls
// of each pass, the probe for a session already answering on the local network, the two
// timers' procedures, the lobby's player and game lines, and the session port and resolver
// settings.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

constexpr int32_t kPingTimerId = 6;             // the session page's latency timer
constexpr uint32_t kConnectWaitPeriodMs = 1000;  // one tick per second of a join by address
constexpr uint32_t kPingPeriodMs = 4000;
constexpr int32_t kConnectWaitRetryTick = 30;    // the enumeration is asked again once here
constexpr int32_t kConnectWaitGiveUpTick = 40;   // the join by address gives up here

// The front end's poll while the lobby connection is being made: gives up after 10
// wall-clock seconds (text 5703), enters the lobby room once logged in (connected: role 3,
// page state 6), else copies the lobby's status lines, and ends the attempt on a refused or
// failed log-in (the refusal is the last line it shows). Once per pass.
void Lobby_PollConnecting();
// The front end's poll while connected: refills the game table, the player and game lines
// and the lobby chat from what changed, and acts on a drop of the service (deferred while a
// lobby operation is under way). Once per pass.
void Lobby_PollConnected();
// True when a session already answers on gNetPort on the local network within 5 wall-clock
// seconds (or the transport cannot start). Spins; leaves the enumeration stopped and the
// host list empty.
bool Multi_ProbeLocalHost();

// The connection-wait timer's procedure (id 5, every second while a join by address waits):
// counts gConnectWaitTicks, asks the local network again at 30 and gives up at 40.
void FrontEnd_ConnectWaitTick(uint32_t timerId, uint32_t nowMs);
// The ping timer's procedure (id 6, every 4 seconds on the session page): the latency of
// every player of the table by name into gPingByName (0 for the local player).
void FrontEnd_PingTick(uint32_t timerId, uint32_t nowMs);
// Starts the connection-wait timer afresh; stops one or both timers.
void FrontEnd_StartConnectWait();
void FrontEnd_StopPing();

// The session port at start (VORNAK_NET_PORT, default 2606; a value outside 1..65535 keeps
// the default).
int32_t FrontEnd_DefaultPort();
// The address resolver's endpoint ("host:port", VORNAK_RESOLVER; its user string is the
// lobby's setting VORNAK_RESOLVER_USER). Not logged.
std::string FrontEnd_ResolverAddress();
