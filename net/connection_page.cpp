// The connection page's life and states: construction, the set-up of each connection mode,
// changing the page state (background, enabled buttons, the table's layout) and releasing
// the page.
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string>

#include "characters/pc_levels.h"
#include "net/address_lookup.h"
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
#include "platform/sys/sys.h"
#include "render/gui_page.h"
#include "render/image_load.h"
#include "render/string_files.h"
#include "shell/debug_log.h"

CNetworkConnectionPage gNetworkConnectionPage;

void Page_Status(int32_t textId) { FrontEnd_AddStatusLine(SysString(textId)); }

// A null word is formatted as an empty string.
void Page_StatusFormatted(int32_t textId, int32_t number, const char* word) {
    char line[256];
    Character_FormatText(SysString(textId), number, word ? word : "", line, sizeof line);
    FrontEnd_AddStatusLine(line);
}

// Names, instances and player counts are refilled by one call, so the three lists come from the
// same answer of the transport.
void Page_TakeHostList() { qoPeer_GetHostList(&gSessionNames, &gSessionInstances, &gSessionPlayerCounts); }

void Page_ForgetSessions() {
    gSessionNames.clear();
    gSessionInstances.clear();
    gSessionPlayerCounts.clear();
}

// For the three join roles the session name is made again from the player's own name; under
// another role it stays as it is.
void Page_TakeOwnSessionName() {
    if (gNetSessionRole == kRoleLocalJoin || gNetSessionRole == kRoleLobbyJoin || gNetSessionRole == kRoleDirectJoin)
        FrontEnd_MakeSessionName(gNetSessionName, gNetPlayerName);
}

void Page_KillTimers() {
    FrontEnd_KillTimer(kConnectWaitTimerId);
    FrontEnd_StopPing();
}

// Starts the transport on the current port and asks for sessions again. When this returns false
// the page has already been released and m_Result is -1, so the caller must not go on using its
// buttons or table.
bool Page_RestartLocalSearch(CNetworkConnectionPage& page) {
    // The port is set before the peer is initialised, the same order as in SetUpLocal.
    qoPeer_SetPort(static_cast<uint16_t>(gNetPort));
    if (qoPeer_InitPeer() < 0) {
        page.ReleasePage();
        page.m_Result = -1;
        return false;
    }
    qoPeer_EnumAvailableHost("", gNetPort);
    return true;
}

namespace {

void SetUpMenuButton(CZRButton& b, int32_t x, int32_t y, int32_t textId, int32_t fieldId) {
    b.Setup(x, y, kMenuButtonW, kMenuButtonH, kZRButtonMenu, SysString(textId), fieldId);
}

// A two-line label: the heading over the value it shows.
void SetUpLabel(CZRButton& b, bool wide, int32_t x, int32_t y, const char* value, int32_t headingId,
                int32_t fieldId) {
    b.SetupLabel(wide ? 0 : 1, x, y, wide ? kWideLabelW : kNarrowLabelW, kLabelH, value, SysString(headingId),
                 fieldId);
}

void SetUpChatLine(CZRButton& b, int32_t fieldId) {
    b.Setup(34, 867, 960, kLabelH, kChatLineKind, SysString(kTextChatHeading), fieldId);
}

void SetUpIndicators(CNetworkConnectionPage& p, int count) {
    // Indicators stand 26 pixels apart: k = 2 is drawn at y 324 with field id kFieldSlotIndicator
    // + 2. The count must not exceed the size of m_SlotIndicators.
    for (int k = 0; k < count; ++k)
        p.m_SlotIndicators[k].Setup(136, 272 + 26 * k, 20, 19, kZRButtonImage, nullptr, kFieldSlotIndicator + k);
}

void AskNameAndMakeSessionName(CNetworkConnectionPage& p, const CZRButton& label) {
    DebugLog("ENTER PLAYER NAME");
    // The label's rectangle tells the entry where to appear. The session name is made only
    // afterwards, because it is built from the name just entered.
    p.AskPlayerName(label.GetX(), label.GetY(), label.GetW(), label.GetH(), p.m_PageState, false);
    DebugLog("PLAYER NAME: %s", gNetPlayerName);
    FrontEnd_MakeSessionName(gNetSessionName, gNetPlayerName);
}

// The port labels show this buffer, so each set-up calls this before it sets up its port label.
void WritePortText() { std::snprintf(gNetPortText, sizeof gNetPortText, "%d", gNetPort); }

// Local network: the session list, searched continuously. False when the transport fails.
bool SetUpLocal(CNetworkConnectionPage& p) {
    p.SetPageState(kPageLocalSessions);
    WritePortText();
    SetUpMenuButton(p.m_JoinButton, 736, 125, kTextJoin, kFieldJoin);
    SetUpMenuButton(p.m_HostButton, 736, 52, kTextHost, kFieldHost);
    SetUpMenuButton(p.m_CancelButton, 1035, 938, kTextCancel, kFieldCancel);
    SetUpLabel(p.m_NameLabel, true, 82, 85, gNetPlayerName, kTextNameHeading, kFieldNameLabel);
    SetUpLabel(p.m_PortLabel, false, 380, 85, gNetPortText, kTextPortHeading, kFieldPortLabel);
    SetUpLabel(p.m_PasswordLabel, false, 380, 141, gNetPasswordText, kTextPasswordHeading, kFieldPasswordLabel);
    SetUpChatLine(p.m_SessionChatLine, kFieldSessionChat);
    SetUpIndicators(p, kSlotIndicators);
    Page_Status(kTextStartingNetwork);
    qoPeer_SetPort(static_cast<uint16_t>(gNetPort));
    DebugLog("CALL: qoPeer_InitPeer()");
    // Without a transport there is nothing to search, so the page is released and the false result
    // makes ActivatePage return -1.
    if (qoPeer_InitPeer() < 0) {
        p.ReleasePage();
        return false;
    }
    DebugLog("DONE: qoPeer_InitPeer()");
    DebugLog("CALL: qoPeer_EnumAvailableHost()");
    qoPeer_EnumAvailableHost("", gNetPort);
    DebugLog("DONE: qoPeer_EnumAvailableHost()");
    Page_Status(kTextSearching);
    // SetPageState applied the button states before the buttons were set up, so they are applied
    // once more here.
    p.EnableButtons(p.m_PageState);
    DebugLog("RefreshDisplay: DONE - Entering Network Connection Loop");
    // The name is asked for last, when the search for sessions is already running.
    AskNameAndMakeSessionName(p, p.m_NameLabel);
    return true;
}

// Direct address: the transport waits until Join or Host.
void SetUpDirect(CNetworkConnectionPage& p) {
    WritePortText();
    // The name stays empty during the set-up; AskNameAndMakeSessionName fills it at the end.
    gNetSessionName[0] = '\0';
    SetUpMenuButton(p.m_GetAddressButton, 1035, 272, kTextGetAddress, kFieldGetAddress);
    SetUpMenuButton(p.m_DirectJoinButton, 736, 125, kTextJoin, kFieldDirectJoin);
    SetUpMenuButton(p.m_DirectHostButton, 736, 52, kTextHost, kFieldDirectHost);
    SetUpMenuButton(p.m_DirectCancelButton, 1035, 938, kTextCancel, kFieldDirectCancel);
    SetUpLabel(p.m_DirectNameLabel, true, 82, 85, gNetPlayerName, kTextNameHeading, kFieldDirectNameLabel);
    // A host address entered earlier is shown again; while there is none, the label shows this
    // machine's own address.
    SetUpLabel(p.m_AddressLabel, true, 82, 141, gNetHostAddressText[0] ? gNetHostAddressText : gNetOwnAddressText,
               kTextAddressHeading, kFieldAddressLabel);
    SetUpLabel(p.m_DirectPortLabel, false, 380, 85, gNetPortText, kTextPortHeading, kFieldDirectPortLabel);
    SetUpChatLine(p.m_SessionChatLine, kFieldSessionChat);
    SetUpIndicators(p, kSlotIndicators);
    // Here the state is set after the buttons are, so its EnableButtons call acts on finished
    // buttons and no second call follows.
    p.SetPageState(kPageDirect);
    AskNameAndMakeSessionName(p, p.m_DirectNameLabel);
}

// Lobby: the service's games, after Connect.
void SetUpLobby(CNetworkConnectionPage& p) {
    FrontEnd_ClearLobbyChat();
    p.SetPageState(kPageLobby);
    WritePortText();
    SetUpLabel(p.m_LobbyNameLabel, true, 82, 85, gNetPlayerName, kTextNameHeading, kFieldLobbyNameLabel);
    SetUpLabel(p.m_LobbyPortLabel, false, 380, 85, gNetPortText, kTextPortHeading, kFieldLobbyPortLabel);
    SetUpLabel(p.m_LobbyPasswordLabel, false, 380, 141, gNetPasswordText, kTextPasswordHeading,
               kFieldLobbyPasswordLabel);
    SetUpMenuButton(p.m_LobbyCancelButton, 1035, 938, kTextCancel, kFieldLobbyCancel);
    Lobby_LeaveRooms();
    // SetPageState may have filled the table already; it is filled again now that the rooms have
    // been left.
    Page_FillLobbyGameTable(p);
    FrontEnd_ClearSessionChat();
    SetUpMenuButton(p.m_LobbyConnectButton, 736, 125, kTextConnect, kFieldLobbyConnect);
    SetUpChatLine(p.m_LobbyChatLine, kFieldLobbyChat);
    SetUpChatLine(p.m_SessionChatLine, kFieldSessionChat);
    SetUpIndicators(p, kButtonTableSessionRows);
    p.EnableButtons(p.m_PageState);
    AskNameAndMakeSessionName(p, p.m_LobbyNameLabel);
    // Both lobby flags are cleared at the end, so the page starts out idle and unconnected.
    gLobbyBusy = 0;
    gLobbyConnected = 0;
}

// Reached for a connection type other than local, direct or lobby; the page then offers nothing
// but a cancel button.
void SetUpError(CNetworkConnectionPage& p) {
    DebugLog("NetworkConnectionPage::ActivatePage NETWORKCONNTYPE_UNSET ERROR");
    p.SetPageState(kPageError);
    p.m_ErrorCancelButton.Setup(550, 250, kMenuButtonW, kMenuButtonH, kZRButtonMenu, SysString(kTextCancel),
                                kFieldErrorCancel);
    p.m_ErrorCancelButton.LoadImages("MPBUTT_CANCEL.BMP", nullptr);
    p.EnableButtons(p.m_PageState);
}

}  // namespace

CNetworkConnectionPage::CNetworkConnectionPage() {
    gFrontEndActive = 0;
    gFrontEndClosing = 0;
}

CNetworkConnectionPage::~CNetworkConnectionPage() {
    // The renderer is gone when the program's statics are destroyed: only what the page owns
    // goes here, the GUI pages went with the renderer.
    delete m_SessionPage;
    m_SessionPage = nullptr;
    // The global is cleared only if it still points at this page, so a pointer to another page
    // survives.
    if (gNetConnectionPage == this) gNetConnectionPage = nullptr;
}

// Creates the session page on first use and keeps it until the destructor. ReleasePage only tears
// it down, so the object itself stays valid between activations.
CNetworkSessionPage& CNetworkConnectionPage::SessionPage() {
    if (!m_SessionPage) m_SessionPage = new CNetworkSessionPage();
    return *m_SessionPage;
}

// Resets the shared front-end state, then sets up the page for the connection type. It returns -1
// only when the local transport fails; an unknown type shows the error page and still returns 0.
int32_t CNetworkConnectionPage::ActivatePage(int32_t connectionType) {
    m_Result = -2;
    m_Done = 0;
    m_Redraw = 0;
    gNetConnectionPage = this;
    gFrontEndActive = 1;
    gFrontEndClosing = 0;
    gNetSessionRole = kRoleNone;
    gJoinPending = 0;
    static bool passwordSet = false;  // the setting's password until the player types another
    if (!passwordSet) {
        std::snprintf(gNetPasswordText, sizeof gNetPasswordText, "%s", FrontEnd_DefaultPassword());
        passwordSet = true;
    }
    Multi_ResetNetState();
    gNetState.connectionType = connectionType;  // the mode outlives the reset
    Page_ForgetSessions();  // a list of an earlier run must not be joined
    FrontEnd_ClearStatusBox();
    FrontEnd_ClearSessionChat();
    // Leftovers of an earlier activation go before the new set-up; on the first run there is
    // little to free.
    ReleasePage();
    // The result is not needed: the call makes sure that the session page object exists.
    SessionPage();
    // Has to precede the set-up below, since SetUpDirect may show this address in its label.
    std::snprintf(gNetOwnAddressText, sizeof gNetOwnAddressText, "%s", FrontEnd_LocalAddress().c_str());
    const std::string line =
        std::string(SysString(kTextOwnAddressBefore)) + " " + gNetOwnAddressText + " " + SysString(kTextOwnAddressAfter);
    std::snprintf(gNetMessageLine, sizeof gNetMessageLine, "%s", line.c_str());
    switch (connectionType) {
        case kConnLocal:
            if (!SetUpLocal(*this)) return -1;
            break;
        case kConnDirect:
            SetUpDirect(*this);
            break;
        case kConnLobby:
            SetUpLobby(*this);
            break;
        default:
            SetUpError(*this);
            break;
    }
    return 0;
}

// Changes the page in a fixed order: table, state, background, buttons, redraw. The lobby's table
// and the direct page's help lines come after that.
void CNetworkConnectionPage::SetPageState(int32_t state) {
    // Only a real change empties the table; setting the same state again keeps its rows.
    if (state != m_PageState) m_SessionTable.RemoveAll();
    m_PageState = state;
    LoadBackground(state);
    EnableButtons(state);
    Refresh();
    // The column count tells whether the lobby list still has to be laid out. With columns in
    // place, a repeated call neither sets up nor refills the table.
    if ((state == kPageLobby || state == kPageLobbyConnected) && m_SessionTable.GetColumnCount() == 0) {
        m_SessionTable.SetupSessionList();
        Page_FillLobbyGameTable(*this);
        gTextEntryActive = 0;
    }
    if (state == kPageDirect) {
        Page_Status(kTextDirectHelp1);
        Page_Status(kTextDirectHelp2);
    }
}

// Frees the old bitmap first, then loads the page for the state. m_BackgroundKind records the
// result: 0 error, 1 local, 2 direct, 3 lobby; the session page leaves it as it was.
void CNetworkConnectionPage::LoadBackground(int32_t state) {
    if (m_Background) {
        Bitmap_Free(m_Background);
        m_Background = nullptr;
    }
    switch (state) {
        case kPageSession: {
            CNetworkSessionPage& session = SessionPage();
            // The session page gets its texts before Build, and its option captions are updated
            // once it is built.
            session.SetTexts(gNetSessionName, gNetPlayerName, gNetOwnAddressText, gNetPort);
            session.Build();
            session.UpdateOptionCaptions();
            return;
        }
        case kPageError:
            m_BackgroundKind = 0;
            return;
        case kPageLobby:
        case kPageLobbyConnected:
            VX5150_LoadGUIPage(kPageGuiLobby);
            m_BackgroundKind = 3;
            return;
        case kPageDirect:
        case kPageDirectJoining:
            VX5150_LoadGUIPage(kPageGuiDirect);
            m_BackgroundKind = 2;
            return;
        default:
            VX5150_LoadGUIPage(kPageGuiLocal);
            m_BackgroundKind = 1;
            return;
    }
}

// Applies a state to all buttons by disabling the whole set and then enabling the state's own, so
// a button not listed for a state stays disabled. It also starts or stops the ping timer.
void CNetworkConnectionPage::EnableButtons(int32_t state) {
    if (state == kPageSession) {
        // Ready players show as pressed. Indicators from kMaxNetPlayers up belong to no player and
        // are disabled, and the ready table is not read for them.
        for (int k = 0; k < kSlotIndicators; ++k)
            m_SlotIndicators[k].SetState(k < kMaxNetPlayers ? (gNetPlayerTable.ready[k] ? kZRButtonPressed
                                                                                        : kZRButtonNormal)
                                                            : kZRButtonDisabled);
        // This runs again whenever the states are refreshed; the test keeps a running timer from
        // being started twice.
        if (gPingTimer == 0) gPingTimer = FrontEnd_StartTimer(kPingTimerId, kPingPeriodMs, &FrontEnd_PingTick);
    } else {
        for (CZRButton& b : m_SlotIndicators) b.SetState(kZRButtonNormal);
        FrontEnd_StopPing();
    }
    for (CZRButton* b : PageButtons()) b->SetState(kZRButtonDisabled);
    auto enable = [](std::initializer_list<CZRButton*> list) {
        for (CZRButton* b : list) b->SetState(kZRButtonNormal);
    };
    const auto enableLobbySet = [&] {
        enable({&m_LobbyCancelButton, &m_LobbyNameLabel, &m_LobbyPortLabel, &m_LobbyPasswordLabel,
                &m_LobbyChatLine});
    };
    switch (state) {
        case kPageLocalSessions:
            enable({&m_JoinButton, &m_HostButton, &m_CancelButton, &m_NameLabel, &m_PortLabel, &m_PasswordLabel});
            // The tall list layout is set here and not in SetPageState, so each refresh of the
            // local page's buttons sets it again.
            m_SessionTable.SetupSessionListTall();
            break;
        case kPageSession:
            enable({&m_SessionChatLine});
            break;
        case kPageError:
            enable({&m_ErrorCancelButton});
            break;
        case kPageLobby:
            enable({&m_LobbyConnectButton});
            enableLobbySet();
            break;
        case kPageLobbyConnected:
            enable({&m_LobbyJoinButton, &m_LobbyHostButton});
            enableLobbySet();
            break;
        case kPageDirect:
            enable({&m_DirectNameLabel, &m_DirectPortLabel, &m_GetAddressButton, &m_DirectJoinButton,
                    &m_AddressLabel, &m_DirectHostButton, &m_DirectCancelButton});
            break;
        default:
            break;  // state 10 and others: no button
    }
}

// The shared list behind enabling, lookup, disabling and release; a button left out of it is
// skipped by all four. The size has to match: with fewer than 23 entries the rest would be null
// pointers, which the loops dereference. The slot indicators are handled separately.
std::array<CZRButton*, 23> CNetworkConnectionPage::PageButtons() {
    return {&m_JoinButton,         &m_HostButton,         &m_CancelButton,       &m_NameLabel,
            &m_PasswordLabel,      &m_SessionChatLine,    &m_LobbyConnectButton, &m_LobbyHostButton,
            &m_LobbyJoinButton,    &m_LobbyCancelButton,  &m_LobbyChatLine,      &m_LobbyNameLabel,
            &m_ErrorCancelButton,  &m_DirectJoinButton,   &m_DirectHostButton,   &m_DirectNameLabel,
            &m_DirectCancelButton, &m_DirectPortLabel,    &m_LobbyPortLabel,     &m_PortLabel,
            &m_AddressLabel,       &m_LobbyPasswordLabel, &m_GetAddressButton};
}

CZRButton* CNetworkConnectionPage::ButtonById(int32_t fieldId) {
    // Id 0 means no field and never matches, even if a button carries it. For a shared id the
    // first button in PageButtons order is returned.
    if (fieldId == 0) return nullptr;
    for (CZRButton* b : PageButtons())
        if (b->GetFieldId() == fieldId) return b;
    return nullptr;
}

void CNetworkConnectionPage::DisableAllButtons() {
    // The slot indicators are not in this list and keep their state.
    for (CZRButton* b : PageButtons()) b->SetState(kZRButtonDisabled);
}

void CNetworkConnectionPage::ReleasePage() {
    // Walks from the first to the last page id, so the ids between them must stay consecutive.
    for (int page = kPageGuiLocal; page <= kPageGuiSession; ++page) VX5150_ReleaseGUI(page);
    if (m_Background) {
        Bitmap_Free(m_Background);
        m_Background = nullptr;
    }
    m_BackgroundKind = 0;
    for (CZRButton* b : PageButtons()) b->Release();
    for (CZRButton& b : m_SlotIndicators) b.Release();
    // m_PageState is not reset here, and SetPageState does not empty the table when the state is
    // unchanged, so the rows have to go now.
    m_SessionTable.RemoveAll();
    if (m_SessionPage) m_SessionPage->TearDown();
}
