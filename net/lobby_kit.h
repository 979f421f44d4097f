// The lobby kit: the client of our matchmaking service, over HTTP (libcurl).
//
// Protocol (version 1; tools/lobby_server serves it):
//   Every call is "POST <endpoint>/lobby/<op>" with a form body (application/x-www-form-
//   urlencoded). The answer is "200 OK", text/plain: lines of space-separated fields, each
//   field percent-encoded ("-" is an empty field). The first line is the status: "ok ...",
//   "fail <reason>", for log-in also "nick <flag>", for events also "gone <reason>". Every
//   body and answer is at most 64 KiB, at most 1024 lines of at most 12 fields.
//   available  game                                -> ok <1 available | 2 not offered>
//   login      game key nick                       -> ok <session> | nick <0 bad, 1 taken> | fail
//   logout     session                             -> ok
//   events     session latency(ms of the last call) read(number of the last event read)
//                                                  -> ok <number of the last event carried>,
//                                                     then one line per event | gone <reason>
//              (the service numbers a session's events from 1 and keeps each until a later
//              call names it read, so an answer lost on the way loses no event; a call without
//              "read" gets every waiting event once, and its answer "ok" numbers none)
//   enter      session room(0)                     -> ok, then "player <nick> <latency>" lines
//   leave      session room(0 | 2)                 -> ok
//   say        session room(0) text                -> ok
//   list       session on(1 | 0) keys("3,8,10")    -> ok (then events "game 3" and a "game 0" per game;
//                                                     the key numbers are passed, the service needs none)
//   stage      session name max port               -> ok <game> (the staging room of a game)
//   joinstage  session game                        -> ok | fail <reason>
//   launch     session text flag                   -> ok (to the staging room's other members)
//   rename     session nick                        -> ok | nick <flag>
//   report     game key name port report(0 first)  -> ok <report> (repeated every 5 s)
//   unreport   report                              -> ok
//   query      game key id                         -> ok, then "key <number> <value>" lines
//   Events: "say <room> <nick> <text>", "joined <nick>", "left <flag> <nick>",
//   "renamed <old> <new>", "ping <nick> <ms>", "game <kind 0 add, 1 change, 2 remove,
//   3 clear> <game> <staging> <latency> <players> <max> <address> <name>", "leaveall",
//   "drop <reason>". A game is what a host reports (its name, its address as the service saw
//   it and its port, key 4) merged with its staging room (same host address and name); the
//   query answers key 1 (name) and key 4 (port) from the report (for a staging room without a
//   report, from the port the room was made with). A session or report that is
//   not renewed within 60 s ends at the service.
//
// Polling model: nothing runs on a thread of its own. LobbyKit_Pump moves the event fetch on
// without blocking (a new fetch starts at most every poll interval; its answer is read by the
// pump during which it arrives) and delivers the callbacks on the calling thread, in the order
// the service queued them; the log-in result is delivered by the first pump after
// LobbyKit_Login. The other calls block (within their limit) and deliver no events. Every HTTP call has a time limit; a
// malformed answer line (escape, field count, size, number range, address) is dropped with
// one logged line, an answer without a good status line or over the limits is dropped whole;
// the key and texts are never logged. Three failed event fetches in a row count as a lost
// connection (the disconnected callback).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

constexpr int32_t kLobbyKitMaxNick = 63;      // bytes of a nick the kit accepts
constexpr int32_t kLobbyKitMaxText = 255;     // bytes of a chat text
constexpr int32_t kLobbyKitMaxName = 127;     // bytes of a game name
constexpr int32_t kLobbyKitCallMs = 3000;     // time limit of a call
constexpr int32_t kLobbyKitEventsMs = 1000;   // time limit of an event fetch
constexpr int32_t kLobbyKitPollMs = 100;      // default interval between event fetches
constexpr int32_t kLobbyKitLostAfter = 3;     // failed fetches in a row that end the connection
constexpr int32_t kLobbyKitReportMs = 5000;   // interval of a report's renewal

struct LobbyKitPeer;
struct LobbyKitReport;

// The eight callbacks a peer object is made with.
struct LobbyKitCallbacks {
    std::function<void(const char* reason)> disconnected;
    std::function<void(int32_t room, const char* nick, const char* text)> roomMessage;
    std::function<void()> leaveAll;
    std::function<void(const char* nick)> playerJoined;
    std::function<void(int32_t flag, const char* nick)> playerLeft;
    std::function<void(const char* oldNick, const char* newNick)> playerRenamed;
    std::function<void(const char* nick, int32_t latency)> playerLatency;
    std::function<void(const char* nick, int32_t latency)> playerCrossLatency;
};

// The endpoint ("http://host:port") every later call uses; the front end sets it from the
// lobby setting before it starts.
void LobbyKit_SetEndpoint(const std::string& url);
// Interval between event fetches of a pump (0: every pump).
void LobbyKit_SetPollInterval(int32_t ms);

// Availability: the start asks the service (within the call limit); the poll answers
// 0 pending, 1 available, 2 not available or no answer.
void LobbyKit_AvailabilityStart(const char* game);
int32_t LobbyKit_AvailabilityPoll();

// A new peer object, or null when the HTTP handle cannot be made.
LobbyKitPeer* LobbyKit_CreatePeer(const LobbyKitCallbacks& callbacks);
// Keeps the game name and key for the log-in; false when either is empty or too long.
bool LobbyKit_RegisterGame(LobbyKitPeer* peer, const char* game, const char* key);
// Logs in without blocking: one of the two callbacks follows from a later pump.
void LobbyKit_Login(LobbyKitPeer* peer, const char* nick, std::function<void(int32_t flag, const char* nick)> nickProblem,
                    std::function<void(int32_t success)> connectResult);
// Moves the event fetch on (never blocking) and delivers the callbacks that wait.
void LobbyKit_Pump(LobbyKitPeer* peer);
// Reads `text` as the answer of an event fetch: its callbacks wait for the next pump. The
// pump's own reading; tests and the fuzz target feed answers through it.
void LobbyKit_ReadEventAnswer(LobbyKitPeer* peer, std::string_view text);
// 1 while logged in and not dropped.
int32_t LobbyKit_ConnectionState(const LobbyKitPeer* peer);
// Nonzero while inside room 0 (the lobby room) or 2 (a staging room).
int32_t LobbyKit_InRoom(const LobbyKitPeer* peer, int32_t room);
// Joins room 0 (blocking). On success lists the room's players into `roomPlayer` (value 1
// and the nick each; value 0 and "" when the room is empty) before it returns true.
bool LobbyKit_EnterLobbyRoom(LobbyKitPeer* peer, const std::function<void(int32_t value, const char* nick)>& roomPlayer);
void LobbyKit_LeaveRoom(LobbyKitPeer* peer, int32_t room);
// Tells the service the peer leaves (log-out); the handle stays until LobbyKit_ShutPeer.
void LobbyKit_Leave(LobbyKitPeer* peer);
// Game list updates arrive through the pump: (kind, name, game handle, staging value).
void LobbyKit_StartListingGames(LobbyKitPeer* peer, const std::vector<int32_t>& keys,
                                std::function<void(int32_t kind, const char* name, uint32_t game, int32_t staging)> update);
void LobbyKit_StopListingGames(LobbyKitPeer* peer);
void LobbyKit_SendRoomMessage(LobbyKitPeer* peer, int32_t room, const char* text);
// The first query about a player: true when the kit does not know the player's latency yet
// (it arrives later through the latency callback).
bool LobbyKit_RequestPlayerInfo(LobbyKitPeer* peer, const char* nick);
// The last known latency of a player; false when the kit knows none.
bool LobbyKit_PlayerLatency(const LobbyKitPeer* peer, const char* nick, int32_t* latency);
// Staging rooms (blocking): creating one makes this machine's game joinable.
bool LobbyKit_CreateStagingRoom(LobbyKitPeer* peer, const char* name, int32_t maxPlayers, int32_t port);
bool LobbyKit_JoinStagingRoom(LobbyKitPeer* peer, uint32_t game);
void LobbyKit_SendLaunchNotice(LobbyKitPeer* peer, const char* text, int32_t flag);
// Logs out when still logged in and frees the handle.
void LobbyKit_ShutPeer(LobbyKitPeer* peer);

// A listed game's details: false for a handle the listing does not hold.
struct LobbyKitGameInfo {
    std::string address;  // dotted IPv4
    int32_t latency = 0;
    int32_t players = 0;
    int32_t maxPlayers = 0;
};
bool LobbyKit_GameInfo(const LobbyKitPeer* peer, uint32_t game, LobbyKitGameInfo* info);

// Reporting a hosted game: `serverKey` answers key 1 (the game's name) and key 4 (the
// session port). Returns null when the service refuses or does not answer. The pump renews
// the report every kLobbyKitReportMs.
LobbyKitReport* LobbyKit_StartReporting(int32_t queryPort, const char* game, const char* key,
                                        std::function<std::string(int32_t key)> serverKey);
int32_t LobbyKit_PumpReporting(LobbyKitReport* report);
void LobbyKit_StopReporting(LobbyKitReport* report);

// Asks the service for a listed game's keys; each answer line calls `answer` (key, value).
// 0 on success.
int32_t LobbyKit_QueryServer(const char* game, const char* key, int32_t queryPort, uint32_t gameHandle,
                             const std::function<void(int32_t key, const char* value)>& answer);
