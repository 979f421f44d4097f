// The front end's loop: one pass draws the page, pumps the session, polls the lobby, follows
// the enumeration, finishes a join by address and dispatches the player's input, until the
// game starts or the player leaves.
#include <cstring>
#include <strings.h>

#include "net/connection_page.h"
#include "net/connection_page_local.h"
#include "net/front_end_services.h"
#include "net/front_end_status.h"
#include "net/front_end_text_entry.h"
#include "net/lobby_client.h"
#include "net/net_message.h"
#include "net/net_session.h"
#include "net/net_state.h"
#include "net/qo_peer.h"
#include "net/session_page.h"
#include "platform/input/input.h"
#include "render/card_device.h"
#include "render/card_draw.h"
#include "render/card_frame.h"
#include "render/mouse_fields.h"
#include "render/screen.h"
#include "render/typed_text.h"
#include "shell/debug_log.h"
#include "shell/entry.h"
#include "shell/idle.h"

namespace {

constexpr int kVirtualKeyReturn = 0x0D;
constexpr int kClosingFrames = 3;  // frames drawn after the start before the loop ends

// The debug log's lines of the first pass only.
struct FirstPassLog {
    bool on = true;
    void operator()(const char* line) const {
        if (on) DebugLog("%s", line);
    }
};

void BeginFrame() {
    if (!Card_Device()) return;
    Card_BeginFrame();
    Card_Clear(kClearAll, 0, 0, gScreenWidth, gScreenHeight, 0, 0, 0, 1.0f);
}

void EndFrame() {
    if (Card_Device()) Card_EndFrame();
}

// The session this machine hosted or joined ended before the start: back to where it was
// found, and the loop returns 0 at the end of the pass.
void OnSessionEnded(CNetworkConnectionPage& p) {
    Page_Status(kTextSessionEnded);
    Page_TakeOwnSessionName();
    switch (gNetSessionRole) {
        case kRoleLocalHost:
        case kRoleLocalJoin:
            Multi_CloseSession();
            Multi_ResetNetState();
            if (!Page_RestartLocalSearch(p)) return;
            p.SetPageState(kPageLocalSessions);
            break;
        case kRoleLobbyHost:
        case kRoleLobbyJoin:
            gNetState.sessionEnded = 0;
            p.m_SessionTable.Clear();
            Page_Status(kTextLobbySessionEnded);
            p.SetPageState(kPageLobbyConnected);
            break;
        case kRoleDirectHost:
        case kRoleDirectJoin:
            qoPeer_Close();
            gNetState.sessionEnded = 0;
            for (int32_t& id : gNetPlayerTable.playerId) id = 0;
            Page_Status(kTextLobbySessionEnded);
            p.SetPageState(kPageDirect);
            break;
        default:
            break;
    }
    p.m_Result = 0;
}

// The index of the session a join by address takes: the first, or in a lobby join the one
// named as the lobby table's chosen row.
size_t AddressJoinIndex(const CNetworkConnectionPage& p) {
    if (gNetSessionRole != kRoleLobbyJoin || !gLobbyConnected) return 0;
    const char* chosen = p.m_SessionTable.GetCellText(p.m_SessionTable.GetSelectedRow(), kGameTableNameColumn);
    if (!chosen) return 0;
    for (size_t i = 0; i < gSessionNames.size(); ++i)
        if (strcasecmp(gSessionNames[i].c_str(), chosen) == 0) return i;
    return 0;
}

// A join by address that did not happen: back to the lobby or the direct page.
void AddressJoinFailed(CNetworkConnectionPage& p) {
    const bool lobby = gNetSessionRole == kRoleLobbyJoin;
    qoPeer_CancelEnumHosts();
    Multi_CloseSession();
    Page_Status(kTextJoinByAddressFailed);
    p.SetPageState(lobby ? kPageLobbyConnected : kPageDirect);
    gLobbyBusy = 0;
}

// The enumeration found the host a join by address waits for: join it.
void FinishAddressJoin(CNetworkConnectionPage& p) {
    gJoinPending = 0;
    if (gSessionInstances.size() < gSessionNames.size()) {
        Page_Status(kTextNoInstance);
        AddressJoinFailed(p);
        return;
    }
    const size_t index = AddressJoinIndex(p);
    Page_StatusFormatted(kTextFoundSession, 0, gSessionNames[index].c_str());
    Page_KillTimers();
    qoPeer_CancelEnumHosts();
    Page_Status(kTextStoppedLooking);
    if (Multi_JoinSession(static_cast<int32_t>(index))) {
        Page_Status(kTextJoinStarted);
        std::snprintf(gNetSessionName, sizeof gNetSessionName, "%s", gSessionNames[index].c_str());
        gNetState.isHost = 0;
        p.m_Result = 2;
        if (gNetSessionRole == kRoleLobbyJoin) {
            p.m_SessionTable.Clear();
            FrontEnd_ClearSessionChat();
            gLobbyBusy = 0;
        }
        p.SetPageState(kPageSession);
        return;
    }
    if (gNetSessionRole == kRoleLobbyJoin) {
        if (!Page_LobbyConnected()) {
            Page_Status(kTextLobbyNotConnected);
            gLobbyBusy = 0;
        } else {
            Page_LobbyLeaveRoom(kLobbyRoomStaging);
        }
    }
    AddressJoinFailed(p);
}

}  // namespace

bool CNetworkConnectionPage::RunPass(bool firstPass) {
    const FirstPassLog log{firstPass};
    BeginFrame();
    log("FirstLoop: InitScene OKAY");
    IdleService();
    log("FirstLoop: CheckW95Msg() OKAY");
    m_Redraw = 0;
    if (gLobbyConnected)
        Lobby_PollConnected();
    else
        Lobby_PollConnecting();
    log("FirstLoop: CheckingForMessages() BEGIN");
    if (m_Result == 1 || m_Result == 2) {
        CheckForMessages();
        if (gNetState.gameStarted && m_Result == 2) {
            gFrontEndClosing = 1;
            Page_KillTimers();
            DisableAllButtons();
            Page_Status(kTextStarting);
            for (int i = 0; i < kClosingFrames; ++i) RefreshKeepFrame();
            m_Done = 1;
        }
        if (gNetState.sessionEnded) OnSessionEnded(*this);
    }
    log("FirstLoop: CheckingForMessages() DONE - OKAY");
    log("FirstLoop: GetGameSessions() BEGIN");
    if (m_PageState == kPageLocalSessions || m_PageState == kPageLobbyConnected ||
        m_PageState == kPageDirectJoining) {
        if (GetGameSessions()) m_Redraw = 1;
    }
    log("FirstLoop: GetGameSessions() DONE - OKAY");
    if (gJoinPending && !gSessionNames.empty()) FinishAddressJoin(*this);
    DrawPage(m_PageState);
    RegisterMouseFields();
    log("FirstLoop: DrawPage() DONE - OKAY");
    if (plat::GetAsyncKeyState(kVirtualKeyReturn) & 1) {
        IdleService();
        Input_PopTypedChar();
        if (m_PageState == kPageSession)
            FrontEnd_SessionChatEntry(this);
        else if (m_PageState == kPageLobby || m_PageState == kPageLobbyConnected)
            FrontEnd_LobbyChatEntry(this);
    }
    log("FirstLoop: Check_IO BEGIN");
    CheckInput();
    EndFrame();
    log("FirstLoop: Check_IO DONE - OKAY");
    log("FirstLoop: END LOOP - OKAY");
    if (gQuitGame) m_Result = 0;  // the window was closed: leave as Cancel would
    return !m_Done && m_Result != 0 && m_Result != -1;
}

void CNetworkConnectionPage::RegisterMouseFields() {
    Mouse_ClearFields();
    int32_t n = 0;
    for (CZRButton* b : PageButtons()) n = b->AddMouseField(n);
    n = m_SessionTable.AddMouseFields(n, 0, -18);
    if (m_SessionPage && m_PageState == kPageSession) m_SessionPage->AddMouseFields(n);
}

int CNetworkConnectionPage::FirstLoop() {
    if (ActivatePage(gNetState.connectionType) < 0) {
        gFrontEndActive = 0;
        gNetConnectionPage = nullptr;
        return -1;
    }
    bool first = true;
    while (RunPass(first)) first = false;
    const int result = m_Result;
    if (result != 0 && result != -1) ReleasePage();
    gFrontEndActive = 0;
    gNetConnectionPage = nullptr;
    return result;
}
