// The lobby client's operations: connecting, rooms, the game list, reporting, staging rooms
// and leaving. The kit's callbacks are in net/lobby_callbacks.cpp.
#include "net/lobby_client.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "net/front_end_services.h"
#include "net/lobby_kit.h"
#include "platform/sys/sys.h"
#include "render/string_files.h"
#include "shell/debug_log.h"

// Runs the game's side of the matchmaking service through one global object, which holds a peer
// handle for log-in, rooms and the game list, and a separate report handle that announces this
// machine's game. The timer started by Lobby_Connect calls Lobby_Pump, where the kit delivers its
// callbacks; the results gather in locked lists that the lookup and line-building functions read
// back. Lobby_StartReporting sets the session port and Lobby_SetReportName builds the name from
// it, so they belong in that order, ahead of Lobby_CreateStagingRoom, which uses both.
const char* const kLobbyGameName = "vornak";

CGameSpyInterface gGameSpyInterface;
std::vector<std::string> gLobbyPlayerLines;
std::vector<std::string> gLobbyGameLines;

namespace {

constexpr int32_t kTextLaunchNotice = 5731;
constexpr int32_t kAvailabilityPollMs = 5;

CGameSpyInterface& Lobby() { return gGameSpyInterface; }

// Stops the pump timer, frees the kit's handle and clears m_HasPeer.
void ShutPeerObject() {
    CGameSpyInterface& l = Lobby();
    // The timer and m_PumpPeer go first, so that no later Lobby_Pump reaches the handle while it
    // is being shut. Called from inside a kit callback, LobbyKit_ShutPeer puts off the freeing
    // until the pump returns, but m_Peer is null from here on either way.
    Lobby_KillPumpTimer();
    l.m_PumpPeer = 0;
    if (l.m_Peer) LobbyKit_ShutPeer(l.m_Peer);
    l.m_Peer = nullptr;
    l.m_HasPeer = 0;
}

bool PeerConnected() { return Lobby().m_Peer && LobbyKit_ConnectionState(Lobby().m_Peer) == 1; }

bool ValidIndex(int32_t index) {
    std::lock_guard<std::mutex> lock(Lobby().m_GamesLock);
    return index >= 0 && static_cast<size_t>(index) < Lobby().m_Games.size();
}

// Takes an index that ValidIndex has accepted. It returns a copy, so the caller can go on to a kit
// call without holding m_GamesLock.
LobbyGameEntry GameAt(int32_t index) {
    std::lock_guard<std::mutex> lock(Lobby().m_GamesLock);
    return Lobby().m_Games[static_cast<size_t>(index)];
}

}  // namespace

// The kit's eight peer callbacks routed to gGameSpyInterface (net/lobby_callbacks.cpp).
LobbyKitCallbacks Lobby_PeerCallbacks();

std::string Lobby_EndpointSetting() { return plat::Setting("VORNAK_LOBBY_URL", "http://127.0.0.1:28910"); }
std::string Lobby_KeySetting() { return plat::Setting("VORNAK_LOBBY_KEY", "Qm7xTr"); }
std::string Lobby_ResolverUserSetting() { return plat::Setting("VORNAK_RESOLVER_USER", "rivoduvez"); }

bool Lobby_CheckAvailable(const char* game) {
    LobbyKit_SetEndpoint(Lobby_EndpointSetting());
    LobbyKit_AvailabilityStart(game);
    int32_t answer = 0;
    // Zero means no answer yet, so this holds the calling thread, sleeping 5 ms between polls. An
    // answer of 1 gives true and every other nonzero answer gives false.
    while ((answer = LobbyKit_AvailabilityPoll()) == 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(kAvailabilityPollMs));
    return answer == 1;
}

bool Lobby_Connect(const char* nick) {
    CGameSpyInterface& l = Lobby();
    if (l.m_Peer) ShutPeerObject();  // a second connect replaces the first peer object
    LobbyKit_SetEndpoint(Lobby_EndpointSetting());
    l.m_Peer = LobbyKit_CreatePeer(Lobby_PeerCallbacks());
    if (!l.m_Peer) return false;
    l.m_Dropped = 0;
    l.m_HasPeer = 1;
    // Lobby_Pump serves the peer only while m_PumpTimer, m_PumpPeer and m_Peer are all set. The
    // log-in result arrives through that pump, so without the timer m_State would stay at 1.
    l.m_PumpTimer = FrontEnd_StartTimer(kLobbyPumpTimerId, static_cast<uint32_t>(l.m_PumpPeriodMs), Lobby_PumpTimerProc);
    l.m_PumpPeer = 1;
    if (!LobbyKit_RegisterGame(l.m_Peer, kLobbyGameName, Lobby_KeySetting().c_str())) {
        ShutPeerObject();
        return false;
    }
    // Set ahead of the log-in call. Even a nick refused on the spot is queued for the pump, so no
    // result can arrive before this function returns.
    l.m_State = 1;
    LobbyKit_Login(
        l.m_Peer, nick ? nick : "", [](int32_t flag, const char* n) { Lobby().OnNickProblem(flag, n); },
        [](int32_t success) { Lobby().OnConnectResult(success); });
    l.m_Nick = nick ? nick : "";
    return true;
}

bool Lobby_EnterTitleRoom() {
    if (!Lobby().m_Peer) return false;
    return LobbyKit_EnterLobbyRoom(Lobby().m_Peer,
                                   [](int32_t value, const char* nick) { Lobby().OnRoomPlayer(value, nick); });
}

void Lobby_StartGameListing() {
    CGameSpyInterface& l = Lobby();
    {
        // The list is emptied before the peer test, so it is cleared without a connection too. The
        // inner block releases the lock before the kit's blocking call.
        std::lock_guard<std::mutex> lock(l.m_GamesLock);
        l.m_Games.clear();
        l.m_GamesChanged = 1;
    }
    if (!l.m_Peer) return;
    LobbyKit_StartListingGames(l.m_Peer, {3, 8, 10}, [](int32_t kind, const char* name, uint32_t game, int32_t staging) {
        Lobby().OnGameListUpdate(kind, name, game, staging);
    });
}

void Lobby_StopGameListing() {
    if (Lobby().m_Peer) LobbyKit_StopListingGames(Lobby().m_Peer);
}

void Lobby_SendRoomMessage(const char* text) {
    if (Lobby().m_Peer && text && LobbyKit_InRoom(Lobby().m_Peer, 0)) LobbyKit_SendRoomMessage(Lobby().m_Peer, 0, text);
}

void Lobby_SetReportName(const char* sessionName) {
    // With session name "Vale" and m_Port 2300 this gives "Vale port:2300". The port is copied
    // into the text, so a later change of m_Port needs another call here.
    Lobby().m_ReportName = std::string(sessionName ? sessionName : "") + " port:" + std::to_string(Lobby().m_Port);
}

bool Lobby_StartReporting(const char* game, const char* key, int32_t port) {
    CGameSpyInterface& l = Lobby();
    l.m_Port = port;
    if (l.m_Report) Lobby_StopReporting();
    LobbyKit_SetEndpoint(Lobby_EndpointSetting());
    // The callback reads m_Port and m_ReportName when the kit asks for them, so a name set after
    // reporting has begun is still the one reported. Other keys get an empty string.
    l.m_Report = LobbyKit_StartReporting(kLobbyQueryPort, game, key, [](int32_t serverKey) {
        if (serverKey == kLobbyServerKeyPort) return std::to_string(Lobby().m_Port);
        if (serverKey == kLobbyServerKeyName) return Lobby().m_ReportName;
        return std::string();
    });
    if (!l.m_Report) return false;
    // Must be set before the pump below, because Lobby_Pump skips the report while m_Reporting is
    // 0.
    l.m_Reporting = 1;
    Lobby_Pump();
    return true;
}

void Lobby_StopReporting() {
    CGameSpyInterface& l = Lobby();
    l.m_Reporting = 0;
    if (l.m_Report) LobbyKit_StopReporting(l.m_Report);
    l.m_Report = nullptr;
}

bool Lobby_CreateStagingRoom(const char* name, int32_t maxPlayers) {
    CGameSpyInterface& l = Lobby();
    if (!l.m_Peer) return false;
    // The room carries the report name, so that the service lists the report and the room as
    // one game; the session port goes with it.
    const std::string& roomName = l.m_ReportName.empty() ? std::string(name ? name : "") : l.m_ReportName;
    // The conditional above yields a temporary string, a copy when m_ReportName is chosen, and the
    // const reference keeps it alive until the function ends.
    if (!LobbyKit_CreateStagingRoom(l.m_Peer, roomName.c_str(), kLobbyStagingPlayers, l.m_Port)) return false;
    l.m_StagingState = 1;
    return true;
}

void Lobby_SendLaunchNotice() {
    CGameSpyInterface& l = Lobby();
    if (l.m_StagingState != 1 || !l.m_Peer) return;
    LobbyKit_SendLaunchNotice(l.m_Peer, SysString(kTextLaunchNotice), 1);
    l.m_Leaving = 1;
}

int32_t Lobby_FindGame(const char* name) {
    if (!name) return -1;
    std::lock_guard<std::mutex> lock(Lobby().m_GamesLock);
    const std::vector<LobbyGameEntry>& games = Lobby().m_Games;
    // The match is exact and case-sensitive, and the first of several equal names wins. The index
    // holds only until m_Games next changes; Lobby_StartGameListing, for one, empties it.
    for (size_t i = 0; i < games.size(); ++i)
        if (games[i].name == name) return static_cast<int32_t>(i);
    return -1;
}

bool Lobby_QueryGamePort(int32_t index) {
    if (!ValidIndex(index)) return false;
    const LobbyGameEntry game = GameAt(index);
    LobbyKit_SetEndpoint(Lobby_EndpointSetting());
    const int32_t result = LobbyKit_QueryServer(
        kLobbyGameName, Lobby_KeySetting().c_str(), kLobbyQueryPort, game.handle, [](int32_t key, const char* value) {
            // Every value is read as a number; only a session port is taken.
            char* end = nullptr;
            const long port = std::strtol(value, &end, 10);
            // The whole text must be a number from 1 to 65535: "2300" is taken, while "2300x", an
            // empty value and "70000" leave m_Port alone.
            if (end != value && *end == '\0' && port >= 1 && port <= 65535) Lobby().m_Port = static_cast<int32_t>(port);
        });
    return result == 0;
}

bool Lobby_JoinStagingRoom(int32_t index) {
    if (!ValidIndex(index) || !Lobby().m_Peer) return false;
    const LobbyGameEntry game = GameAt(index);
    // A game without a staging room is refused here, before the service is asked.
    if (game.staging == 0) return false;
    return LobbyKit_JoinStagingRoom(Lobby().m_Peer, game.handle);
}

const char* Lobby_GetGameAddress(int32_t index) {
    if (!ValidIndex(index)) return nullptr;
    LobbyKitGameInfo info;
    if (!LobbyKit_GameInfo(Lobby().m_Peer, GameAt(index).handle, &info)) return nullptr;
    // The longest dotted IPv4 text, 15 characters plus the terminator, fills the 16 bytes of
    // m_AddressText. The next call overwrites it, so a caller that keeps the address must copy it.
    std::snprintf(Lobby().m_AddressText, sizeof Lobby().m_AddressText, "%s", info.address.c_str());
    return Lobby().m_AddressText;
}

void Lobby_Disconnect() {
    CGameSpyInterface& l = Lobby();
    // The report is not touched here and goes on being pumped by whoever calls Lobby_Pump; only
    // Lobby_StopReporting ends it. m_State and m_ChatTotal also keep their values.
    ShutPeerObject();
    Lobby_EmptyList(l.m_PlayersLock, l.m_Players, l.m_PlayersChanged);
    Lobby_EmptyList(l.m_ChatLock, l.m_ChatLines, l.m_ChatChanged);
    Lobby_EmptyList(l.m_StatusLock, l.m_StatusLines, l.m_StatusChanged);
    Lobby_EmptyList(l.m_GamesLock, l.m_Games, l.m_GamesChanged);
}

void Lobby_Shutdown() {
    CGameSpyInterface& l = Lobby();
    if (l.m_Peer) {
        // The room is left while the session still exists, since the kit sends nothing for a peer
        // that is logged out. The pump then delivers callbacks that are waiting.
        LobbyKit_LeaveRoom(l.m_Peer, 0);
        Lobby_Pump();
    }
    Lobby_StopReporting();
    ShutPeerObject();
}

void Lobby_LeaveRooms() {
    CGameSpyInterface& l = Lobby();
    if (PeerConnected()) {
        if (LobbyKit_InRoom(l.m_Peer, 2)) {
            LobbyKit_LeaveRoom(l.m_Peer, 2);
            Lobby_Pump();
        }
        // m_Peer is tested again because a callback run by the pump above may have disconnected
        // and set it to null.
        if (l.m_Peer && LobbyKit_InRoom(l.m_Peer, 0)) {
            LobbyKit_LeaveRoom(l.m_Peer, 0);
            Lobby_Pump();
        }
    }
    Lobby_Disconnect();
    if (gNetSessionRole == 4) Lobby_StopReporting();
    gLobbyPlayerLines.clear();
    gLobbyGameLines.clear();
}

std::vector<std::string> Lobby_BuildPlayerLines() {
    std::lock_guard<std::mutex> lock(Lobby().m_PlayersLock);
    std::vector<std::string> lines;
    for (const auto& [nick, value] : Lobby().m_Players) lines.push_back(nick + " (" + std::to_string(value) + ")");
    return lines;
}

std::vector<std::string> Lobby_BuildGameLines() {
    std::vector<std::string> names;
    {
        std::lock_guard<std::mutex> lock(Lobby().m_GamesLock);
        for (const LobbyGameEntry& game : Lobby().m_Games)
            if (game.name != "(No Name)") names.push_back(game.name);
    }
    std::lock_guard<std::mutex> lock(Lobby().m_PlayersLock);
    std::vector<std::string> lines;
    for (const std::string& name : names) {
        // A player "Tam" with the value 42 turns the game "Tam GAME -1" into "Tam GAME -1 (42)":
        // the name is cut at position 3 for the lookup but shown whole. The names were copied out
        // first so that the games lock and the players lock are not held together.
        const size_t cut = name.rfind(" GAME -");
        const auto it = Lobby().m_Players.find(cut == std::string::npos ? name : name.substr(0, cut));
        lines.push_back(name + " (" + std::to_string(it == Lobby().m_Players.end() ? 0 : it->second) + ")");
    }
    return lines;
}

void Lobby_PumpTimerProc(uint32_t, uint32_t) { Lobby_Pump(); }

void Lobby_KillPumpTimer() {
    if (Lobby().m_PumpTimer) FrontEnd_KillTimer(kLobbyPumpTimerId);
    Lobby().m_PumpTimer = 0;
}

void Lobby_Pump() {
    static bool sPumping = false;  // a callback that pumps does not pump again
    CGameSpyInterface& l = Lobby();
    // A nested call returns without doing anything, so a blocking step run from inside a callback
    // gets no callbacks of its own until the outer pump moves on.
    if (sPumping) return;
    sPumping = true;
    if (l.m_PumpPeer && l.m_PumpTimer && l.m_Peer) LobbyKit_Pump(l.m_Peer);
    // Tested after the peer's callbacks have run, since one of them may have stopped the report. A
    // failed renewal is only logged; the report stays and the next pump tries again.
    if (l.m_Reporting && l.m_Report && LobbyKit_PumpReporting(l.m_Report) != 0)
        DebugLog("Lobby: the game report was not renewed");
    sPumping = false;
}
