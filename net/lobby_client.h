// The lobby client: the game's side of the matchmaking service (net/lobby_kit.h). One global
// object, gGameSpyInterface, holds the kit's peer object, receives the kit's callbacks into
// locked lists and change marks, and offers the front end the Lobby_* operations.
//
// For the front end's per-pass polls (Lobby_PollConnecting, Lobby_PollConnected): the lists,
// change marks, m_State, m_Dropped and the locks are public. Read a list under its lock
// (m_ChatLock: m_ChatLines and m_ChatChanged; m_StatusLock: m_StatusLines and
// m_StatusChanged; m_GamesLock: m_Games and m_GamesChanged; m_PlayersLock: m_Players and
// m_PlayersChanged) and clear its mark there; TakeStatusLines and CopyChatLines do that for
// the status and chat lines. Nothing here takes two locks at once.
//
// Threads: everything runs on the game thread; the kit's callbacks run inside Lobby_Pump.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

struct LobbyKitPeer;
struct LobbyKitReport;

constexpr int32_t kLobbyPumpTimerId = 1;      // the pump timer's requested id
constexpr int32_t kLobbyPumpPeriodMs = 10;    // the pump timer's period
constexpr int32_t kLobbyQueryPort = 11111;    // the query port told to the service
constexpr int32_t kLobbyMaxLines = 300;       // chat and status lines kept (the newest)
constexpr int32_t kLobbyStagingPlayers = 8;   // players of a staging room
constexpr int32_t kLobbyServerKeyName = 1;    // the report's server keys: the game's name
constexpr int32_t kLobbyServerKeyPort = 4;    // and the session port
extern const char* const kLobbyGameName;      // "vornak"

// One game of the service's list.
struct LobbyGameEntry {
    uint32_t handle = 0;     // the kit's game handle
    std::string name;        // the reported name without its " port:" suffix
    int32_t staging = 0;     // nonzero when the game has a staging room
    int32_t latency = 0;
    int32_t players = 0;
    int32_t maxPlayers = 0;
    int32_t port = 0;        // from the name's " port:" suffix, else m_Port
};

class CGameSpyInterface {
public:
    CGameSpyInterface();
    // Runs Lobby_Shutdown.
    virtual ~CGameSpyInterface();
    virtual void OnUnused(int32_t, int32_t) {}
    // The service connection ended: reason 2 (dropped) or 3 (removed by the service).
    virtual void OnDisconnected(int32_t reason);
    virtual void OnRoomMessage(const char* text);
    virtual void OnLeaveAll();
    virtual void OnPlayerJoined(const char* nick);
    virtual void OnPlayerLeft(int32_t flag, const char* nick);
    virtual void OnPlayerRenamed(const char* oldNick, const char* newNick);
    virtual void OnPlayerPing(const char* nick, int32_t value);
    virtual void OnNickProblem(int32_t flag, const char* nick);
    virtual void OnConnectResult(int32_t success);
    virtual void OnRoomPlayer(int32_t value, const char* nick);
    // kind 0 add, 1 change, 2 remove, 3 clear.
    virtual void OnGameListUpdate(int32_t kind, const char* name, uint32_t handle, int32_t staging);

    // Appends a line (under its lock, keeping the newest kLobbyMaxLines) and sets its mark.
    void AddChatLine(const std::string& line);
    void AddStatusLine(const std::string& line);
    // Moves the status lines out in order and clears m_StatusChanged.
    std::vector<std::string> TakeStatusLines();
    // Appends to `out` the chat lines added since `*seen` lines had been added in all (the
    // count kept in m_ChatTotal), updates `*seen` and clears m_ChatChanged; returns the number
    // copied. Lines dropped from the list meanwhile are skipped.
    size_t CopyChatLines(uint64_t* seen, std::vector<std::string>* out);

    uint32_t m_PumpTimer = 0;  // nonzero while the pump timer runs
    int32_t m_Dropped = 0;     // the drop's reason, 0 while connected
    int32_t m_PumpPeriodMs = kLobbyPumpPeriodMs;
    int32_t m_State = 0;       // 0 idle, 1 logging in, 2 logged in, 3 failed or ended
    std::string m_Nick;
    int8_t m_PumpPeer = 0;
    int8_t m_Reporting = 0;
    int8_t m_HasPeer = 0;
    int8_t m_Leaving = 0;
    int8_t m_ChatChanged = 0;
    int8_t m_StatusChanged = 0;
    int8_t m_GamesChanged = 0;
    int8_t m_PlayersChanged = 0;
    std::mutex m_ChatLock, m_StatusLock, m_GamesLock, m_PlayersLock;
    LobbyKitPeer* m_Peer = nullptr;
    int32_t m_StagingState = 0;  // 1 while this machine has its own staging room
    int32_t m_Port = 0;
    std::string m_ReportName;    // "<session name> port:<m_Port>"
    std::vector<std::string> m_ChatLines, m_StatusLines;
    uint64_t m_ChatTotal = 0;    // chat lines ever added
    std::map<std::string, int32_t> m_Players;  // nick -> latency (0 not measured, -1 unknown)
    std::vector<LobbyGameEntry> m_Games;
    LobbyKitReport* m_Report = nullptr;
    char m_AddressText[16] = {};  // the last Lobby_GetGameAddress answer
};

extern CGameSpyInterface gGameSpyInterface;

// Empties one of the lobby's lists under its lock and sets its change mark.
template <typename List>
void Lobby_EmptyList(std::mutex& lock, List& list, int8_t& changed) {
    std::lock_guard<std::mutex> hold(lock);
    list.clear();
    changed = 1;
}

// The front end's copies of the lobby's player and game lines (rebuilt by its polls; emptied
// by Lobby_LeaveRooms).
extern std::vector<std::string> gLobbyPlayerLines;
extern std::vector<std::string> gLobbyGameLines;

// The front end's lines made from the lobby's lists (each list read under its lock): one
// player line per player, "<nick> (<latency>)"; one game line per game not named "(No Name)",
// "<name> (<players>)" with the m_Players value of the name cut at its last " GAME -" (0 when
// that player is not listed).
std::vector<std::string> Lobby_BuildPlayerLines();
std::vector<std::string> Lobby_BuildGameLines();

// Settings: the service's endpoint (VORNAK_LOBBY_URL, default "http://127.0.0.1:28910"), the
// matchmaking key (VORNAK_LOBBY_KEY, default "Qm7xTr") and the address resolver's user string
// (VORNAK_RESOLVER_USER, default "rivoduvez"). Never written to a log.
std::string Lobby_EndpointSetting();
std::string Lobby_KeySetting();
std::string Lobby_ResolverUserSetting();

// Asks the service whether `game` is offered (blocks up to the kit's call limit); true when
// it answers "available".
bool Lobby_CheckAvailable(const char* game);
// Makes the peer object, starts the pump and logs in with `nick` (the result arrives through
// the pump: m_State 2 or 3). False when the peer object or the game's registration fails.
bool Lobby_Connect(const char* nick);
// Joins room 0 (blocking); on success its players are listed into the status lines.
bool Lobby_EnterTitleRoom();
// Empties the game list and asks for the service's games (updates arrive through the pump).
void Lobby_StartGameListing();
void Lobby_StopGameListing();
// Sends a chat text to room 0 when inside it.
void Lobby_SendRoomMessage(const char* text);
// m_ReportName := "<name> port:<m_Port>".
void Lobby_SetReportName(const char* sessionName);
// Reports this machine's game (m_Port := port; the service is told m_ReportName and the port).
bool Lobby_StartReporting(const char* game, const char* key, int32_t port);
void Lobby_StopReporting();
// Creates this machine's staging room with the report name (8 players); m_StagingState := 1.
bool Lobby_CreateStagingRoom(const char* name, int32_t maxPlayers);
// In this machine's staging room: tells the room the game launches and sets m_Leaving.
void Lobby_SendLaunchNotice();
// The index in m_Games of the first game named exactly `name`, else -1.
int32_t Lobby_FindGame(const char* name);
// Asks the service for the game's keys; a port among the answers becomes m_Port.
bool Lobby_QueryGamePort(int32_t index);
// Joins the staging room of game `index` (blocking); false without one.
bool Lobby_JoinStagingRoom(int32_t index);
// The game's dotted address, null for an index out of range.
const char* Lobby_GetGameAddress(int32_t index);
// Shuts the peer object down and empties players, chat, status lines and games.
void Lobby_Disconnect();
// At exit: leaves room 0, stops reporting, shuts the peer object down.
void Lobby_Shutdown();
// Leaves the staging and lobby rooms, disconnects, stops reporting in role 4 and empties the
// front end's lobby lines.
void Lobby_LeaveRooms();
// Pumps the peer object (while the pump timer runs) and the report (while reporting): the
// kit's callbacks arrive inside. The pump timer (front-end timer kLobbyPumpTimerId, every
// m_PumpPeriodMs, started by Lobby_Connect) calls it from the message pump of the idle
// service; the lobby's own blocking steps call it directly.
void Lobby_Pump();
// The pump timer's procedure, and its stop (clears m_PumpTimer).
void Lobby_PumpTimerProc(uint32_t id, uint32_t nowMs);
void Lobby_KillPumpTimer();
