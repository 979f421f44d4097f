// The connection page's lobby: its four buttons (connect, host, join, cancel), the polls of
// each pass that copy what the lobby client received into the page, and the probe for a
// session already answering on the local network.
#include <cstdio>
#include <ctime>
#include <mutex>
#include <string>

#include "net/connection_page.h"
#include "net/connection_page_local.h"
#include "net/front_end_services.h"
#include "net/front_end_status.h"
#include "net/lobby_client.h"
#include "net/lobby_kit.h"
#include "net/net_message.h"
#include "net/net_session.h"
#include "net/net_state.h"
#include "net/qo_peer.h"
#include "net/session_join.h"
#include "platform/sys/sys.h"
#include "render/string_files.h"

namespace {

constexpr int32_t kConnectTimeLimitS = 10;   // the lobby connection is given up after this
constexpr uint32_t kProbeTimeLimitMs = 5000;  // the wait for a local session on the port
// With this sleep between looks, the probe looks about 1000 times at most before its limit of 5000
// ms.
constexpr uint32_t kProbePassMs = 5;
constexpr char kNoGameName[] = "(No Name)";
constexpr char kGameNameCut[] = " GAME -";

// Whole seconds are enough for the connection limit, which is the only thing measured with it.
int32_t WallSecond() { return static_cast<int32_t>(std::time(nullptr)); }

// Empties only the page's text lines. The lobby client's own lists, from which these lines are
// built, are emptied by EmptyLobbyLists.
void EmptyLobbyLines() {
    gLobbyPlayerLines.clear();
    gLobbyGameLines.clear();
}

// The lobby's state of log-in (m_State).
int32_t LobbyState() { return gGameSpyInterface.m_State; }

// A copy of the lobby's games, under their lock.
std::vector<LobbyGameEntry> LobbyGames() {
    // The lock is held until the copy is made. Callers then walk the copy without the lock, so an
    // index into it can be out of date against the live list.
    std::lock_guard<std::mutex> hold(gGameSpyInterface.m_GamesLock);
    return gGameSpyInterface.m_Games;
}

// True (and the mark cleared) when the list changed since it was last taken.
bool TakeMark(std::mutex& lock, int8_t& mark) {
    // Reading and clearing happen under one lock, so no change is lost between them. The caller
    // copies the list afterwards, and a change that arrives in the meantime sets the mark again
    // for the next pass.
    std::lock_guard<std::mutex> hold(lock);
    const bool changed = mark != 0;
    mark = 0;
    return changed;
}

// The lobby chat list takes the lines the lobby received since the last look.
void CopyChat() {
    // Keeps its value between calls and across lobby connections, so lines already copied are not
    // added to the chat list twice.
    static uint64_t seen = 0;
    std::vector<std::string> lines;
    gGameSpyInterface.CopyChatLines(&seen, &lines);
    for (const std::string& line : lines) FrontEnd_AddLobbyChatLine(line.c_str());
}

// Empties the lobby's player and game lists (the page shows them anew after Connect).
void EmptyLobbyLists() {
    CGameSpyInterface& g = gGameSpyInterface;
    Lobby_EmptyList(g.m_PlayersLock, g.m_Players, g.m_PlayersChanged);
    Lobby_EmptyList(g.m_GamesLock, g.m_Games, g.m_GamesChanged);
}

// The drop of the service ends the lobby page's connection.
void EndLobbyConnection(CNetworkConnectionPage& p) {
    Multi_CloseSession();
    EmptyLobbyLines();
    p.SetPageState(kPageLobby);
    gLobbyConnected = 0;
}

}  // namespace

bool Page_LobbyConnected() {
    const CGameSpyInterface& g = gGameSpyInterface;
    // The peer pointer is tested first, so the connection state is asked only of a peer that
    // exists.
    return g.m_Peer && LobbyKit_ConnectionState(g.m_Peer) == 1;
}

bool Page_LobbyInRoom(int32_t room) {
    return Page_LobbyConnected() && LobbyKit_InRoom(gGameSpyInterface.m_Peer, room) != 0;
}

void Page_LobbyLeaveRoom(int32_t room) {
    // Does nothing when the player is not in the room or not connected, so callers need no check
    // of their own.
    if (Page_LobbyInRoom(room)) LobbyKit_LeaveRoom(gGameSpyInterface.m_Peer, room);
}

// Works like Page_FillLocalSessionTable, with the selection carried over by name, but from the
// lobby's list of games.
void Page_FillLobbyGameTable(CNetworkConnectionPage& p) {
    CButtonTable& table = p.m_SessionTable;
    if (table.GetColumnCount() == 0) return;
    table.SaveSelection(kGameTableNameColumn);
    table.Clear();
    // One copy serves the whole refill, so all rows come from the same state of the list even if
    // the client changes it meanwhile.
    const std::vector<LobbyGameEntry> games = LobbyGames();
    char text[32];
    for (size_t i = 0; i < games.size(); ++i) {
        const LobbyGameEntry& g = games[i];
        const int32_t index = static_cast<int32_t>(i);
        // A latency of 0 counts as not measured and shows a text in place of a number.
        if (g.latency != 0)
            std::snprintf(text, sizeof text, "%d", g.latency);
        else
            std::snprintf(text, sizeof text, "%s", SysString(kTextNoPing));
        // The index into the list is stored as the row's value. Lobby_PressJoin reads it back from
        // column 0 to find the game's port.
        const int32_t row = table.AddRow(text, index);
        std::snprintf(text, sizeof text, "%d.", index + 1);
        table.SetCell(row, 2, text, index);
        table.SetCell(row, kGameTableNameColumn, g.name.c_str(), index);
        std::snprintf(text, sizeof text, "%d", g.players);
        table.SetCell(row, 4, text, index);
    }
    table.RestoreSelection(kGameTableNameColumn);
}

// Follows one log-in attempt from pass to pass: first the time limit, then a successful log-in,
// then the status lines and a refusal. It returns at once when no attempt is running.
void Lobby_PollConnecting() {
    if (!gLobbyConnecting || gLobbyConnected) return;
    CNetworkConnectionPage* p = gNetConnectionPage;
    // The limit must be exceeded and not just reached: an attempt begun at second 100 still waits
    // at 110 and is given up at 111.
    if (WallSecond() - gLobbyConnectStart > kConnectTimeLimitS) {
        Page_Status(kTextLobbyTimedOut);
        if (p) p->Refresh();
        gLobbyConnecting = 0;
        Lobby_Disconnect();
        return;
    }
    if (LobbyState() == kLobbyStateLoggedIn) {
        Page_Status(kTextLobbyLoggedIn);
        // If the title room cannot be entered, gLobbyConnecting stays set, so the next pass tries
        // again while the log-in lasts, until the time limit ends the attempt.
        if (Lobby_EnterTitleRoom()) {
            Page_Status(kTextLobbyInRoom);
            Lobby_StartGameListing();
            gLobbyConnected = 1;
            gLobbyConnecting = 0;
            gNetSessionRole = kRoleLobby;
        } else {
            Page_Status(kTextLobbyRoomFailed);
        }
        if (p) p->SetPageState(kPageLobbyConnected);
        return;
    }
    const std::vector<std::string> lines = gGameSpyInterface.TakeStatusLines();
    if (lines.empty()) return;
    // The lines are shown before the end of the attempt is handled, so the player can read the
    // lobby's answer.
    for (const std::string& line : lines) FrontEnd_AddStatusLine(line.c_str());
    if (p) p->Refresh();
    if (LobbyState() == kLobbyStateEnded) {
        // The lobby answered with a refusal (or the log-in failed): this attempt is over, and
        // Connect starts the next one.
        gLobbyConnecting = 0;
        Lobby_Disconnect();
        gGameSpyInterface.m_State = kLobbyStateIdle;
    }
}

// Takes over what the lobby client has marked as changed, redraws once for all of it, and only
// then deals with a lost connection.
void Lobby_PollConnected() {
    CNetworkConnectionPage* p = gNetConnectionPage;
    bool changed = false;
    CGameSpyInterface& g = gGameSpyInterface;
    // The busy flag is tested first, so during hosting or joining the mark is not cleared and the
    // change is taken in a later pass.
    if (!gLobbyBusy && TakeMark(g.m_GamesLock, g.m_GamesChanged)) {
        gLobbyGameLines = Lobby_BuildGameLines();
        if (p) {
            Page_FillLobbyGameTable(*p);
            // Only the two lobby pages get their buttons enabled anew. On another page this would
            // turn on buttons for a state the player is not looking at.
            if (p->m_PageState == kPageLobby || p->m_PageState == kPageLobbyConnected) p->EnableButtons(p->m_PageState);
        }
        changed = true;
    }
    if (TakeMark(g.m_PlayersLock, g.m_PlayersChanged)) {
        gLobbyPlayerLines = Lobby_BuildPlayerLines();
        gLobbyGameLines = Lobby_BuildGameLines();
        changed = true;
    }
    if (TakeMark(g.m_ChatLock, g.m_ChatChanged)) {
        CopyChat();
        changed = true;
    }
    if (changed && p) p->Refresh();
    // Carries out a drop that was noticed while the lobby was busy, as soon as the busy flag is
    // gone.
    if (gLobbyDropPending && !gLobbyBusy) {
        Multi_CloseSession();
        if (p) p->SetPageState(kPageLobby);
        gLobbyConnected = 0;
        gLobbyDropPending = 0;
        EmptyLobbyLines();
        return;
    }
    if (g.m_Dropped != 0) {
        if (gLobbyBusy) {
            // Closing the session in the middle of hosting or joining would pull the state from
            // under that work, so the drop is only noted.
            gLobbyDropPending = 1;
            return;
        }
        if (p) {
            EndLobbyConnection(*p);
            p->Refresh();
        } else {
            // Without a page the same clean-up is done, less the change of page state.
            Multi_CloseSession();
            EmptyLobbyLines();
            gLobbyConnected = 0;
        }
    }
}

// Tells whether a host already answers on gNetPort. The call blocks the caller until one answers
// or the time limit passes.
bool Multi_ProbeLocalHost() {
    qoPeer_SetPort(static_cast<uint16_t>(gNetPort));
    // A peer that cannot be started counts as found, so Lobby_PressHost refuses to host in that
    // case too.
    bool found = qoPeer_InitPeer() < 0;
    if (!found) {
        qoPeer_ClearHostList();
        qoPeer_EnumAvailableHost("", gNetPort);
        // Both the list and its changed mark are cleared before the wait, so that a change
        // reported in the loop comes from this search.
        qoPeer_ClearHostListChanged();
        const uint32_t start = plat::GetMilliseconds();
        while (!found && plat::GetMilliseconds() - start <= kProbeTimeLimitMs) {
            found = qoPeer_UpdateHostList();
            if (!found) plat::SleepMs(kProbePassMs);
        }
    }
    // Run on both outcomes, so neither the probe's search nor its hosts reach the page's own list.
    qoPeer_CancelEnumHosts();
    qoPeer_ClearHostList();
    return found;
}

void Lobby_PressConnect(CNetworkConnectionPage& p) {
    gNetSessionRole = kRoleNone;
    if (gLobbyBusy) {
        Page_Status(kTextLobbyBusyConnect);
        return;
    }
    if (gLobbyConnected) {
        Page_Status(kTextLobbyAlreadyConnected);
        return;
    }
    p.m_LobbyJoinButton.Setup(736, 125, kMenuButtonW, kMenuButtonH, kZRButtonMenu, SysString(kTextJoin),
                              kFieldLobbyJoin);
    p.m_LobbyHostButton.Setup(736, 52, kMenuButtonW, kMenuButtonH, kZRButtonMenu, SysString(kTextHost),
                              kFieldLobbyHost);
    Page_Status(kTextLobbyConnecting);
    EmptyLobbyLines();
    EmptyLobbyLists();
    // The service is checked before any connection is tried. On failure gLobbyConnecting stays
    // unset, so Lobby_PollConnecting has nothing to follow.
    if (!Lobby_CheckAvailable(kLobbyGameName)) {
        Page_Status(kTextLobbyUnavailable);
        p.EnableButtons(p.m_PageState);
        return;
    }
    gGameSpyInterface.m_Port = gNetPort;
    Page_Status(kTextLobbyAvailable);
    // A client that still has its peer only leaves its two rooms. A new connection is made only
    // when there is none.
    if (gGameSpyInterface.m_HasPeer) {
        Page_LobbyLeaveRoom(kLobbyRoomTitle);
        Page_LobbyLeaveRoom(kLobbyRoomStaging);
        Page_Status(kTextLobbyLeftRooms);
    } else if (Lobby_Connect(gNetPlayerName)) {
        gLobbyConnecting = 1;
    } else {
        Page_Status(kTextLobbyConnectFailed);
    }
    // Without a connection yet, the time limit in Lobby_PollConnecting counts from this moment.
    if (gLobbyConnected)
        p.SetPageState(kPageLobbyConnected);
    else
        gLobbyConnectStart = WallSecond();
    p.EnableButtons(p.m_PageState);
}

// Hosting goes through fixed steps: connection, local probe, busy check, reporting, staging room
// and then the session itself. Each step that fails ends the attempt with a status line.
void Lobby_PressHost(CNetworkConnectionPage& p) {
    if (!Page_LobbyConnected()) {
        Page_Status(kTextLobbyNotConnected);
        return;
    }
    Page_Status(kTextLobbyHostStart);
    // Nothing has been changed up to this point, so a host that already answers on the port just
    // ends the attempt.
    if (Multi_ProbeLocalHost()) {
        Page_StatusFormatted(kTextLocalHostAnswers, gNetPort, "");
        Page_Status(kTextLocalHostAnswers2);
        return;
    }
    if (gLobbyBusy) {
        Page_Status(kTextLobbyBusy);
        return;
    }
    // While this is set, table clicks are ignored and Lobby_PollConnected holds back new games and
    // the handling of a drop.
    gLobbyBusy = 1;
    Lobby_StopGameListing();
    Page_Status(kTextLobbyHosting);
    Lobby_SetReportName(gNetSessionName);
    // A refused report or staging room leaves the page usable: back to the lobby page, and
    // Cancel clears the busy flag.
    if (!Lobby_StartReporting(kLobbyGameName, Lobby_KeySetting().c_str(), gNetPort) ||
        !Lobby_CreateStagingRoom(gNetSessionName, kLobbyStagingPlayers)) {
        // Stops the reporting in both cases. The staging room is tried only once reporting has
        // started, so its failure would otherwise leave the game reported.
        Lobby_StopReporting();
        Page_Status(kTextResolverHostFailed);
        p.SetPageState(kPageLobby);
        return;
    }
    // Set before the session is started, and replaced by -2 below if the start fails.
    p.m_Result = 1;
    FrontEnd_ClearSessionChat();
    if (Multi_HostThroughResolver() == 1) {
        p.SetPageState(kPageSession);
        gNetSessionRole = kRoleLobbyHost;
        gLobbyBusy = 0;
        return;
    }
    // The resolver host showed its failure and the lobby page; no session runs, so the loop
    // has nothing to pump. The busy flag stays until Cancel.
    p.m_Result = -2;
    Lobby_StopReporting();
}

void Lobby_PressJoin(CNetworkConnectionPage& p) {
    if (!Page_LobbyConnected()) {
        Page_Status(kTextLobbyJoinNotConnected);
        return;
    }
    const int32_t row = p.m_SessionTable.GetSelectedRow();
    // Join is disabled until a row is chosen; HandleButton can then turn it on again.
    if (row < 0) {
        Page_Status(kTextNoRowChosen);
        p.m_LobbyJoinButton.SetState(kZRButtonDisabled);
        return;
    }
    p.m_LobbyJoinButton.SetState(kZRButtonPressed);
    const std::vector<LobbyGameEntry> games = LobbyGames();
    const int32_t chosen = p.m_SessionTable.GetCellValue(row, 0);
    // The list can have become shorter since the table was filled, so the stored index is checked
    // against the copy. Out of range, the player's own port is used.
    int32_t port = chosen >= 0 && static_cast<size_t>(chosen) < games.size() ? games[chosen].port : gNetPort;
    if (gJoinPending) {
        Page_Status(kTextLookingForHost);
        return;
    }
    if (gLobbyBusy) {
        Page_Status(kTextLobbyBusy);
        return;
    }
    if (games.empty()) return;
    const char* name = p.m_SessionTable.GetCellText(row, kGameTableNameColumn);
    // The game is looked up again by name, because its place in the live list can differ from the
    // one stored in the table.
    const int32_t index = Lobby_FindGame(name ? name : "");
    if (index < 0) {
        Page_Status(kTextGameNotFound);
        return;
    }
    p.SetPageState(kPageLobbyConnected);
    Page_Status(kTextJoiningGame);
    gLobbyBusy = 1;
    if (!Lobby_QueryGamePort(index)) {
        gLobbyBusy = 0;
        return;
    }
    // A reported port goes before the listed one. With 5000 in the list and 5010 reported, 5010 is
    // used; a reported 0 keeps 5000.
    if (gGameSpyInterface.m_Port > 0) port = gGameSpyInterface.m_Port;  // the port the host reported
    if (!Lobby_JoinStagingRoom(index)) {
        Page_Status(kTextNoGameAddress);
        gLobbyBusy = 0;
        return;
    }
    Multi_ResetNetState();
    // Without a peer the page cannot go on, so it is released and ends with -1.
    if (qoPeer_InitHostingPeer() < 0) {
        p.ReleasePage();
        p.m_Result = -1;
        return;
    }
    qoPeer_SetNatResolver(FrontEnd_ResolverAddress().c_str(), Lobby_ResolverUserSetting().c_str());
    Page_Status(kTextAskingHost);
    qoPeer_SetPort(static_cast<uint16_t>(port));
    const char* address = Lobby_GetGameAddress(index);
    if (!address) {
        Page_Status(kTextNoGameAddress);
        // LeaveSession chooses its work by the role, so the role is set first. The lobby case then
        // leaves the staging room entered above and starts the listing again.
        gNetSessionRole = kRoleLobbyJoin;
        gLobbyBusy = 0;
        p.LeaveSession();
        // Comes after LeaveSession, because that call clears the status box and would wipe this
        // line.
        Page_Status(kTextConnectFailed);
        return;
    }
    Page_ForgetSessions();
    qoPeer_EnumAvailableHost(address, port);
    // From here the pending flag and not the busy flag refuses a second press. The busy flag is
    // cleared below because the search goes on after this call returns.
    gJoinPending = 1;
    FrontEnd_StartConnectWait();
    gNetSessionRole = kRoleLobbyJoin;
    gLobbyBusy = 0;
}

void Lobby_PressCancel(CNetworkConnectionPage& p) {
    // A press while busy only ends the current work and clears the flag. The player stays on the
    // page, and the next press leaves the lobby.
    if (gLobbyBusy) {
        Page_Status(kTextLobbyBusy);
        p.LeaveSession();
        gLobbyBusy = 0;
        return;
    }
    // The role decides what has to be undone at the lobby service, so it is cleared only after
    // this switch.
    switch (gNetSessionRole) {
        case kRoleLobby:
            if (Page_LobbyConnected()) {
                Page_LobbyLeaveRoom(kLobbyRoomTitle);
                Lobby_Disconnect();
            }
            EmptyLobbyLines();
            break;
        case kRoleLobbyHost:
        case kRoleLobbyJoin:
            if (Page_LobbyConnected()) {
                Lobby_StopGameListing();
                Page_LobbyLeaveRoom(kLobbyRoomTitle);
            }
            // Only a host has reported a game, so a player who joined has nothing to stop.
            if (gNetSessionRole == kRoleLobbyHost) Lobby_StopReporting();
            if (gLobbyConnected) {
                Lobby_Disconnect();
                Multi_CloseSession();
            }
            break;
        default:
            break;
    }
    gNetSessionRole = kRoleNone;
    // The client's lists and the page's lines are emptied together, so no old game or player shows
    // up at the next connection.
    EmptyLobbyLists();
    EmptyLobbyLines();
    gLobbyConnected = 0;
    gLobbyBusy = 0;
    p.m_SessionTable.RemoveAll();
    FrontEnd_ClearStatusBox();
    FrontEnd_ClearLobbyChat();
    FrontEnd_KillTimer(kConnectWaitTimerId);
    Lobby_LeaveRooms();
    // The players are removed while the peer is still open, and free slots with id 0 are skipped.
    for (int slot = 0; slot < kMaxNetPlayers; ++slot)
        if (const int32_t id = gNetPlayerTable.playerId[slot]; id != 0) Multi_RemovePlayer(id);
    qoPeer_Close();
    p.ReleasePage();
    p.m_Result = 0;
}
