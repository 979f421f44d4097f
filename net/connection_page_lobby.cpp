// The connection page's lobby: its four buttons (connect, host, join, cancel), the polls of
// each pass that copy what the lobby client received into the page, and the probe for a
// session already answering on the local network.
#include <cstdio>
#include <ctime>
#include <string>

#include "net/connection_page.h"
#include "net/connection_page_local.h"
#include "net/front_end_services.h"
#include "net/front_end_status.h"
#include "net/lobby_client.h"
#include "net/net_message.h"
#include "net/net_session.h"
#include "net/net_state.h"
#include "net/qo_peer.h"
#include "net/session_join.h"
#include "platform/sys/sys.h"
#include "render/string_files.h"

std::vector<std::string> gLobbyPlayerLines;
std::vector<std::string> gLobbyGameLines;

namespace {

constexpr int32_t kConnectTimeLimitS = 10;   // the lobby connection is given up after this
constexpr uint32_t kProbeTimeLimitMs = 5000;  // the wait for a local session on the port
constexpr uint32_t kProbePassMs = 5;
constexpr char kNoGameName[] = "(No Name)";
constexpr char kGameNameCut[] = " GAME -";

int32_t WallSecond() { return static_cast<int32_t>(std::time(nullptr)); }

void EmptyLobbyLines() {
    gLobbyPlayerLines.clear();
    gLobbyGameLines.clear();
}

// The game lines: one per named game, with the latency the lobby knows for its host.
void RebuildGameLines(const std::vector<LobbyGameEntry>& games) {
    gLobbyGameLines.clear();
    char line[256];
    for (const LobbyGameEntry& g : games) {
        if (g.name == kNoGameName) continue;
        const size_t cut = g.name.rfind(kGameNameCut);
        const int32_t value = Lobby_PlayerValue(g.name.substr(0, cut).c_str());
        std::snprintf(line, sizeof line, "%s (%d)", g.name.c_str(), value);
        gLobbyGameLines.emplace_back(line);
    }
}

void RebuildPlayerLines() {
    gLobbyPlayerLines.clear();
    char line[256];
    for (const auto& [nick, value] : Lobby_Players()) {
        std::snprintf(line, sizeof line, "%s (%d)", nick.c_str(), value);
        gLobbyPlayerLines.emplace_back(line);
    }
}

// The lobby chat list takes the lines it has not shown yet; a lobby that holds no more lines
// than were read (its list was emptied) is read again from its first line.
void CopyChat() {
    static size_t read = 0;
    const std::vector<std::string> lines = Lobby_ChatLines();
    if (lines.size() <= read) read = 0;
    for (; read < lines.size(); ++read) FrontEnd_AddLobbyChatLine(lines[read].c_str());
}

// The drop of the service ends the lobby page's connection.
void EndLobbyConnection(CNetworkConnectionPage& p) {
    Multi_CloseSession();
    EmptyLobbyLines();
    p.SetPageState(kPageLobby);
    gLobbyConnected = 0;
}

}  // namespace

void Page_FillLobbyGameTable(CNetworkConnectionPage& p) {
    CButtonTable& table = p.m_SessionTable;
    if (table.GetColumnCount() == 0) return;
    table.SaveSelection(kGameTableNameColumn);
    table.Clear();
    const std::vector<LobbyGameEntry> games = Lobby_Games();
    char text[32];
    for (size_t i = 0; i < games.size(); ++i) {
        const LobbyGameEntry& g = games[i];
        const int32_t index = static_cast<int32_t>(i);
        if (g.latency != 0)
            std::snprintf(text, sizeof text, "%d", g.latency);
        else
            std::snprintf(text, sizeof text, "%s", SysString(kTextNoPing));
        const int32_t row = table.AddRow(text, index);
        std::snprintf(text, sizeof text, "%d.", index + 1);
        table.SetCell(row, 2, text, index);
        table.SetCell(row, kGameTableNameColumn, g.name.c_str(), index);
        std::snprintf(text, sizeof text, "%d", g.players);
        table.SetCell(row, 4, text, index);
    }
    table.RestoreSelection(kGameTableNameColumn);
}

void Lobby_PollConnecting() {
    if (!gLobbyConnecting || gLobbyConnected) return;
    CNetworkConnectionPage* p = gNetConnectionPage;
    if (WallSecond() - gLobbyConnectStart > kConnectTimeLimitS) {
        Page_Status(kTextLobbyTimedOut);
        if (p) p->Refresh();
        gLobbyConnecting = 0;
        Lobby_Disconnect();
        return;
    }
    if (Lobby_State() == kLobbyStateLoggedIn) {
        Page_Status(kTextLobbyLoggedIn);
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
    const std::vector<std::string> lines = Lobby_TakeStatusLines();
    if (lines.empty()) return;
    for (const std::string& line : lines) FrontEnd_AddStatusLine(line.c_str());
    if (p) p->Refresh();
    if (Lobby_State() == kLobbyStateEnded) {
        Lobby_Disconnect();
        Lobby_SetState(kLobbyStateIdle);
    }
}

void Lobby_PollConnected() {
    CNetworkConnectionPage* p = gNetConnectionPage;
    bool changed = false;
    if (!gLobbyBusy && Lobby_TakeGamesChanged()) {
        RebuildGameLines(Lobby_Games());
        if (p) {
            Page_FillLobbyGameTable(*p);
            if (p->m_PageState == kPageLobby || p->m_PageState == kPageLobbyConnected) p->EnableButtons(p->m_PageState);
        }
        changed = true;
    }
    if (Lobby_TakePlayersChanged()) {
        RebuildPlayerLines();
        RebuildGameLines(Lobby_Games());
        changed = true;
    }
    if (Lobby_TakeChatChanged()) {
        CopyChat();
        changed = true;
    }
    if (changed && p) p->Refresh();
    if (gLobbyDropPending && !gLobbyBusy) {
        Multi_CloseSession();
        if (p) p->SetPageState(kPageLobby);
        gLobbyConnected = 0;
        gLobbyDropPending = 0;
        EmptyLobbyLines();
        return;
    }
    if (Lobby_Dropped() != 0) {
        if (gLobbyBusy) {
            gLobbyDropPending = 1;
            return;
        }
        if (p) {
            EndLobbyConnection(*p);
            p->Refresh();
        } else {
            Multi_CloseSession();
            EmptyLobbyLines();
            gLobbyConnected = 0;
        }
    }
}

bool Multi_ProbeLocalHost() {
    qoPeer_SetPort(static_cast<uint16_t>(gNetPort));
    bool found = qoPeer_InitPeer() < 0;
    if (!found) {
        qoPeer_ClearHostList();
        qoPeer_EnumAvailableHost("", gNetPort);
        qoPeer_ClearHostListChanged();
        const uint32_t start = plat::GetMilliseconds();
        while (!found && plat::GetMilliseconds() - start <= kProbeTimeLimitMs) {
            found = qoPeer_UpdateHostList();
            if (!found) plat::SleepMs(kProbePassMs);
        }
    }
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
    Lobby_ClearLists();
    if (!Lobby_CheckAvailable(kLobbyGameName)) {
        Page_Status(kTextLobbyUnavailable);
        p.EnableButtons(p.m_PageState);
        return;
    }
    Lobby_SetPort(gNetPort);
    Page_Status(kTextLobbyAvailable);
    if (Lobby_HasPeer()) {
        if (Lobby_IsConnected()) {
            Lobby_LeaveRoom(kLobbyRoomTitle);
            Lobby_LeaveRoom(kLobbyRoomStaging);
        }
        Page_Status(kTextLobbyLeftRooms);
    } else if (Lobby_Connect(gNetPlayerName)) {
        gLobbyConnecting = 1;
    } else {
        Page_Status(kTextLobbyConnectFailed);
    }
    if (gLobbyConnected)
        p.SetPageState(kPageLobbyConnected);
    else
        gLobbyConnectStart = WallSecond();
    p.EnableButtons(p.m_PageState);
}

void Lobby_PressHost(CNetworkConnectionPage& p) {
    if (!Lobby_IsConnected()) {
        Page_Status(kTextLobbyNotConnected);
        return;
    }
    Page_Status(kTextLobbyHostStart);
    if (Multi_ProbeLocalHost()) {
        Page_StatusFormatted(kTextLocalHostAnswers, gNetPort, "");
        Page_Status(kTextLocalHostAnswers2);
        return;
    }
    if (gLobbyBusy) {
        Page_Status(kTextLobbyBusy);
        return;
    }
    gLobbyBusy = 1;
    Lobby_StopGameListing();
    Page_Status(kTextLobbyHosting);
    Lobby_SetReportName(gNetSessionName);
    // A refused report or staging room leaves the page usable: back to the lobby page, and
    // Cancel clears the busy flag.
    if (!Lobby_StartReporting(kLobbyGameName, Lobby_SecretKey().c_str(), gNetPort) ||
        !Lobby_CreateStagingRoom(gNetSessionName, kLobbyStagingPlayers)) {
        Lobby_StopReporting();
        Page_Status(kTextResolverHostFailed);
        p.SetPageState(kPageLobby);
        return;
    }
    p.m_Result = 1;
    FrontEnd_ClearSessionChat();
    if (Multi_HostThroughResolver() == 1) {
        p.SetPageState(kPageSession);
        gNetSessionRole = kRoleLobbyHost;
        gLobbyBusy = 0;
        return;
    }
    p.m_Result = -2;
    p.SetPageState(kPageLobby);
    Page_Status(kTextResolverHostFailed);
    Lobby_StopReporting();
}

void Lobby_PressJoin(CNetworkConnectionPage& p) {
    if (!Lobby_IsConnected()) {
        Page_Status(kTextLobbyJoinNotConnected);
        return;
    }
    const int32_t row = p.m_SessionTable.GetSelectedRow();
    if (row < 0) {
        Page_Status(kTextNoRowChosen);
        p.m_LobbyJoinButton.SetState(kZRButtonDisabled);
        return;
    }
    p.m_LobbyJoinButton.SetState(kZRButtonPressed);
    const std::vector<LobbyGameEntry> games = Lobby_Games();
    const int32_t chosen = p.m_SessionTable.GetCellValue(row, 0);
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
    port = Lobby_Port();
    if (!Lobby_JoinStagingRoom(index)) {
        Page_Status(kTextNoGameAddress);
        gLobbyBusy = 0;
        return;
    }
    Multi_ResetNetState();
    if (qoPeer_InitHostingPeer() < 0) {
        p.ReleasePage();
        p.m_Result = -1;
        return;
    }
    qoPeer_SetNatResolver(FrontEnd_ResolverAddress().c_str(), FrontEnd_ResolverUser().c_str());
    Page_Status(kTextAskingHost);
    qoPeer_SetPort(static_cast<uint16_t>(port));
    const char* address = Lobby_GetGameAddress(index);
    if (!address) {
        Page_Status(kTextNoGameAddress);
        gNetSessionRole = kRoleLobbyJoin;
        gLobbyBusy = 0;
        p.LeaveSession();
        Page_Status(kTextConnectFailed);
        return;
    }
    Page_ForgetSessions();
    qoPeer_EnumAvailableHost(address, port);
    gJoinPending = 1;
    FrontEnd_StartConnectWait();
    gNetSessionRole = kRoleLobbyJoin;
    gLobbyBusy = 0;
}

void Lobby_PressCancel(CNetworkConnectionPage& p) {
    if (gLobbyBusy) {
        Page_Status(kTextLobbyBusy);
        p.LeaveSession();
        gLobbyBusy = 0;
        return;
    }
    switch (gNetSessionRole) {
        case kRoleLobby:
            if (Lobby_IsConnected()) {
                Lobby_LeaveRoom(kLobbyRoomTitle);
                Lobby_Disconnect();
            }
            EmptyLobbyLines();
            break;
        case kRoleLobbyHost:
        case kRoleLobbyJoin:
            if (Lobby_IsConnected()) {
                Lobby_StopGameListing();
                Lobby_LeaveRoom(kLobbyRoomTitle);
            }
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
    Lobby_ClearLists();
    EmptyLobbyLines();
    gLobbyConnected = 0;
    gLobbyBusy = 0;
    p.m_SessionTable.RemoveAll();
    FrontEnd_ClearStatusBox();
    FrontEnd_ClearLobbyChat();
    FrontEnd_KillTimer(kConnectWaitTimerId);
    Lobby_LeaveRooms();
    for (int slot = 0; slot < kMaxNetPlayers; ++slot)
        if (const int32_t id = gNetPlayerTable.playerId[slot]; id != 0) Multi_RemovePlayer(id);
    qoPeer_Close();
    p.ReleasePage();
    p.m_Result = 0;
}
