// The connection page's input: the mouse and menu keys of a pass, the buttons of the
// local-network and direct-address pages and the error page, leaving a session and the
// session page's start. The lobby's buttons are in connection_page_lobby.cpp.
#include <cstdio>

#include "characters/party_roster.h"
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
#include "net/player_table_messages.h"
#include "net/qo_peer.h"
#include "net/session_join.h"
#include "net/session_page.h"
#include "render/input_frame.h"
#include "render/mouse_fields.h"
#include "render/string_files.h"
#include "shell/debug_log.h"
#include "shell/input_devices.h"
#include "shell/level_services.h"
#include "shell/spoke.h"

namespace {

// StartGame draws the page this many more times after the start message has gone out, each time
// through RefreshKeepFrame, which ends one frame and opens the next.
constexpr int kClosingFrames = 3;

// The ids whose buttons show a hovered look.
bool HoverShown(int32_t id) {
    // An id outside this list, such as a label's, still becomes m_HoverId in CheckInput, but its
    // button keeps its look.
    switch (id) {
        case kFieldJoin:
        case kFieldHost:
        case kFieldCancel:
        case kFieldLobbyConnect:
        case kFieldLobbyHost:
        case kFieldLobbyJoin:
        case kFieldLobbyCancel:
        case kFieldDirectJoin:
        case kFieldDirectHost:
        case kFieldDirectCancel:
        case kFieldGetAddress:
            return true;
        default:
            return false;
    }
}

// The local player's ready flag follows whether the party holds one of its heroes.
void FollowLocalReady(CNetworkConnectionPage& p) {
    const int slot = Multi_GetPlayerIndex(gNetState.localPlayerId);
    // A negative slot means the local player has no row in the player table, and it must be caught
    // before it indexes the ready flags and the indicators.
    if (slot < 0) return;
    const uint8_t ready = SessionPage_PartyHasHeroOf(gNetState.localPlayerId) ? 1 : 0;
    // CheckInput comes here in each pass of the session page, so this comparison keeps
    // PLAYER_READY from being sent again while nothing has changed.
    if (gNetPlayerTable.ready[slot] == ready) return;
    gNetPlayerTable.ready[slot] = ready;
    p.m_SlotIndicators[slot].SetState(ready ? kZRButtonPressed : kZRButtonNormal);
    NetMsg_PLAYER_READY(ready);
}

// Join (local network): the chosen session of the list.
void JoinLocal(CNetworkConnectionPage& p) {
    const int32_t row = p.m_SessionTable.GetSelectedRow();
    // A negative row means that nothing is selected. Past this test the list has at least one
    // name.
    if (gSessionNames.empty() || row < 0) {
        Page_Status(kTextNoSession);
        return;
    }
    // The name in the row decides the index, and the row number is only the fallback when the cell
    // has no text or no name matches. If row 0 reads "C" and the names are A, B, C, index becomes
    // 2. Of two equal names the first one is taken.
    int32_t index = row;
    if (const char* name = p.m_SessionTable.GetCellText(row, kGameTableNameColumn))
        for (size_t i = 0; i < gSessionNames.size(); ++i)
            if (gSessionNames[i] == name) {
                index = static_cast<int32_t>(i);
                break;
            }
    p.m_JoinButton.SetState(kZRButtonPressed);
    qoPeer_CancelEnumHosts();
    gNetState.sessionEnded = 0;  // a refused join before this one left it set
    // Page state, role and m_Result change only after the join succeeds. A refused join leaves the
    // player on the list page and goes on to the search restart below.
    if (Multi_JoinSession(index)) {
        Page_Status(kTextJoined);
        // The session page shows the joined session's name, not this player's own.
        std::snprintf(gNetSessionName, sizeof gNetSessionName, "%s", gSessionNames[static_cast<size_t>(index)].c_str());
        FrontEnd_ClearSessionChat();
        p.SetPageState(kPageSession);
        gNetState.isHost = 0;
        p.m_Result = 2;
        gNetSessionRole = kRoleLocalJoin;
        return;
    }
    // The peer's own error text, when it has one, goes into the status box ahead of the page's
    // general lines.
    if (const char* error = qoPeer_GetLastErrorText()) FrontEnd_AddStatusLine(error);
    Page_Status(kTextJoinFailed1);
    Page_Status(kTextJoinFailed2);
    qoPeer_CancelEnumHosts();
    // The last line of the failure text appears only if the search is running again.
    if (!Page_RestartLocalSearch(p)) return;
    Page_Status(kTextJoinFailed3);
}

// Host (local network).
void HostLocal(CNetworkConnectionPage& p) {
    // A name that is already set is kept. Only an empty one is built from the player's name.
    if (!gNetSessionName[0]) FrontEnd_MakeSessionName(gNetSessionName, gNetPlayerName);
    p.m_HostButton.SetState(kZRButtonPressed);
    gNetSessionRole = kRoleLocalHost;
    // The buttons stay off during the attempt. Success moves on to the session page, and failure
    // turns them on again below for the page state, which has not changed.
    p.DisableAllButtons();
    qoPeer_CancelEnumHosts();
    gNetState.sessionEnded = 0;
    if (p.HostSession()) {
        Page_Status(kTextHosting);
        FrontEnd_ClearSessionChat();
        p.SetPageState(kPageSession);
        gNetState.isHost = 1;
        p.m_Result = 1;
        return;
    }
    // The search cancelled above starts again, because after a failure the player stays on the
    // page that lists its results.
    qoPeer_EnumAvailableHost("", gNetPort);
    Page_Status(kTextHostFailed);
    p.EnableButtons(p.m_PageState);
}

// Join (direct address): looks for the typed address; the loop joins once it answers.
void JoinDirect(CNetworkConnectionPage& p) {
    // An empty address opens the address entry over the address label's own rectangle, before the
    // checks for a pending join or a missing name.
    if (!gNetHostAddressText[0]) {
        const CZRButton& l = p.m_AddressLabel;
        p.EditAddress(l.GetX(), l.GetY(), l.GetW(), l.GetH(), p.m_PageState);
    }
    // A second press during a running search does nothing. CancelDirect and the lobby and direct
    // cases of LeaveSession clear the flag again.
    if (gJoinPending) return;
    if (!gNetPlayerName[0]) {
        Page_Status(kTextNoName);
        if (!gNetHostAddressText[0]) Page_Status(kTextNoAddress);
        return;
    }
    // The old network state and the old session list go before the new search starts.
    Multi_ResetNetState();
    Page_ForgetSessions();
    if (qoPeer_InitHostingPeer() < 0) Page_Status(kTextTransportFailed);
    qoPeer_SetNatResolver(FrontEnd_ResolverAddress().c_str(), Lobby_ResolverUserSetting().c_str());
    qoPeer_SetPort(static_cast<uint16_t>(gNetPort));
    p.DisableAllButtons();
    // The joining state uses the direct page's buttons, so EnableButtons gets kPageDirect and
    // m_PageState is written by itself afterwards. DrawPage draws both states alike.
    p.EnableButtons(kPageDirect);
    p.m_PageState = kPageDirectJoining;
    qoPeer_EnumAvailableHost(gNetHostAddressText, gNetPort);
    // From now on Cancel ends only this search and not the page, as CancelDirect tests this flag
    // first.
    gJoinPending = 1;
    Page_Status(kTextLookingForHost);
    FrontEnd_StartConnectWait();
    gNetSessionRole = kRoleDirectJoin;
}

// Host (direct address): hosts through the address resolver.
void HostDirect(CNetworkConnectionPage& p) {
    Page_Status(kTextDirectHosting);
    FrontEnd_AddStatusLine(gNetMessageLine);
    if (!gNetSessionName[0]) FrontEnd_MakeSessionName(gNetSessionName, gNetPlayerName);
    FrontEnd_ClearSessionChat();
    // A result of 1 means the session is up, and -1 is passed on as the page's result. Any other
    // value leaves page state, role and m_Result as they are.
    const int result = Multi_HostThroughResolver();
    if (result == 1) {
        p.SetPageState(kPageSession);
        gNetSessionRole = kRoleDirectHost;
        p.m_Result = 1;
    } else if (result == -1) {
        p.m_Result = -1;
    }
}

// Cancel works in two steps. While a join is pending it ends the search and stays on the direct
// page; without one it closes the session, releases the page and sets m_Result to 0.
void CancelDirect(CNetworkConnectionPage& p) {
    if (gJoinPending) {
        qoPeer_CancelEnumHosts();
        FrontEnd_KillTimer(kConnectWaitTimerId);
        gJoinPending = 0;
        Page_Status(kTextJoinCancelled);
        p.SetPageState(kPageDirect);
        return;
    }
    Multi_CloseSession();
    FrontEnd_KillTimer(kConnectWaitTimerId);
    p.ReleasePage();
    p.m_Result = 0;
}

void GetPublicAddress(CNetworkConnectionPage& p) {
    std::snprintf(gNetMessageLine, sizeof gNetMessageLine, "%s", SysString(kTextLookingUpAddress));
    const std::string address = FrontEnd_PublicAddress(nullptr);
    std::snprintf(gNetOwnAddressText, sizeof gNetOwnAddressText, "%s", address.c_str());
    // The player's own address is shown only while no host address is typed, so it never covers a
    // typed one. gNetHostAddressText itself stays empty, and JoinDirect still asks for an address.
    if (!gNetHostAddressText[0]) p.m_AddressLabel.SetSubText(gNetOwnAddressText);
}

// The member pointer chooses EditPassword, EditPort or EditAddress, which share one signature: the
// label's rectangle, where the entry opens, and the page state.
void EditLabel(CNetworkConnectionPage& p, const CZRButton& l,
               void (CNetworkConnectionPage::*edit)(int32_t, int32_t, int32_t, int32_t, int32_t)) {
    (p.*edit)(l.GetX(), l.GetY(), l.GetW(), l.GetH(), p.m_PageState);
}

void AskName(CNetworkConnectionPage& p, const CZRButton& l) {
    p.AskPlayerName(l.GetX(), l.GetY(), l.GetW(), l.GetH(), p.m_PageState, true);
    // The session name is made anew after each name entry and replaces the one before it, unlike
    // in HostLocal and HostDirect, which fill in only an empty name.
    FrontEnd_MakeSessionName(gNetSessionName, gNetPlayerName);
}

}  // namespace

// Returns true when a click landed on a field, even if an active text entry kept it from
// HandleButton.
bool CNetworkConnectionPage::CheckInput() {
    // 0 means no field. Either sign counts for hovering, with the sign dropped before
    // MouseButton_Id, but only a positive value can become a click below.
    const int field = Mouse_Update(2);
    Input_UpdateFrame(2);
    if (m_PageState == kPageSession) {
        FollowLocalReady(*this);
        if (m_SessionPage) {
            // The session page's hovers are cleared and set anew in each pass, so a look does not
            // stay behind when the mouse moves off.
            m_SessionPage->ClearHovers();
            if (m_SessionPage->TakeChanged()) m_Redraw = 1;
            if (field != 0) m_SessionPage->HandleHover(MouseButton_Id(field < 0 ? -field : field));
        }
    }
    const int32_t under = field != 0 ? MouseButton_Id(field < 0 ? -field : field) : 0;
    // Work is done only when the id under the mouse changes. The old button loses its hover before
    // the new one gets it, and an id of 0 means the mouse has left the buttons.
    if (under != m_HoverId) {
        if (CZRButton* old = ButtonById(m_HoverId)) old->ClearHover();
        m_HoverId = under;
        // Only a button in its normal state takes the hovered look, so a pressed or disabled one
        // keeps the state that tells the player something.
        if (CZRButton* now = ButtonById(under); now && HoverShown(under) && now->GetState() == kZRButtonNormal) {
            now->SetState(kZRButtonHovered);
            Refresh();
        }
    }
    const int command = Input_ReadMenuCommand();  // every pass: it consumes the menu keys
    const bool clicked = field > 0 && command == MENUCMD_LEFTCLICK;
    if (!clicked || under == 0) return false;
    // While text is being entered the click is swallowed, so no button can change the page under
    // the entry.
    if (!gTextEntryActive) HandleButton(under);
    return true;
}

// The click is offered to the session table, then to the session page, then to the switch, and
// none of these stops the next. The return value is the redraw mark and does not tell whether the
// id was known.
int CNetworkConnectionPage::HandleButton(int32_t fieldId) {
    // While the lobby is busy hosting or joining, the table is not asked at all, so the selected
    // row cannot change under that work.
    if (!gLobbyBusy && m_SessionTable.HandleClick(fieldId)) {
        const int32_t row = m_SessionTable.GetSelectedRow();
        // The selection is kept as a visible row: row 12 with a scroll offset of 10 gives 2, the
        // indicator that DrawSelectionMarks presses. -1 stands for no selection.
        gSelectedSessionRow = row < 0 ? -1 : row - m_SessionTable.GetScrollOffset();
        if (gNetSessionRole == kRoleLocalJoin) {
            if (const char* name = m_SessionTable.GetCellText(row, kGameTableNameColumn))
                Page_StatusFormatted(kTextChosenSession, 0, name);
        } else if (gNetSessionRole == kRoleLobbyJoin && row >= 0 && gLobbyConnected) {
            // Choosing a row makes Join usable again after Lobby_PressJoin disabled it for want of
            // one.
            m_LobbyJoinButton.SetState(kZRButtonNormal);
        }
        Refresh();
    }
    if (m_PageState == kPageSession && m_SessionPage) {
        m_SessionPage->HandleClick(fieldId);
        m_SessionPage->RefreshTables();
    }
    switch (fieldId) {
        case kFieldJoin: JoinLocal(*this); break;
        case kFieldHost: HostLocal(*this); break;
        case kFieldCancel:
            gNetSessionRole = kRoleNone;
            qoPeer_CancelEnumHosts();
            Multi_CloseSession();
            Multi_ResetNetState();
            m_Result = 0;
            break;
        case kFieldNameLabel:
            if (m_PageState == kPageLocalSessions) AskName(*this, m_NameLabel);
            break;
        case kFieldPasswordLabel:
            if (m_PageState != kPageLocalSessions) break;
            // The edit comes first and the search restarts after it, so the running search does
            // not outlive the change.
            EditLabel(*this, m_PasswordLabel, &CNetworkConnectionPage::EditPassword);
            qoPeer_CancelEnumHosts();
            Page_RestartLocalSearch(*this);
            break;
        case kFieldSessionChat: FrontEnd_SessionChatEntry(this); break;
        case kFieldLobbyConnect: Lobby_PressConnect(*this); break;
        case kFieldLobbyHost: Lobby_PressHost(*this); break;
        case kFieldLobbyJoin: Lobby_PressJoin(*this); break;
        case kFieldLobbyCancel: Lobby_PressCancel(*this); break;
        case kFieldLobbyChat: FrontEnd_LobbyChatEntry(this); break;
        case kFieldLobbyNameLabel:
            // Lobby_PressConnect logs in with gNetPlayerName, so the name cannot be edited while
            // the role says the player is in the lobby.
            if (gNetSessionRole != kRoleLobby) AskName(*this, m_LobbyNameLabel);
            break;
        case kFieldErrorCancel: m_Result = 0; break;
        case kFieldDirectJoin: JoinDirect(*this); break;
        case kFieldDirectHost: HostDirect(*this); break;
        case kFieldDirectNameLabel: AskName(*this, m_DirectNameLabel); break;
        case kFieldDirectCancel: CancelDirect(*this); break;
        // Unlike the local page's port, this edit restarts no search. JoinDirect hands gNetPort to
        // the peer when the next join starts.
        case kFieldDirectPortLabel: EditLabel(*this, m_DirectPortLabel, &CNetworkConnectionPage::EditPort); break;
        case kFieldLobbyPortLabel: EditLabel(*this, m_LobbyPortLabel, &CNetworkConnectionPage::EditPort); break;
        case kFieldPortLabel:
            if (m_PageState != kPageLocalSessions) break;
            EditLabel(*this, m_PortLabel, &CNetworkConnectionPage::EditPort);
            qoPeer_CancelEnumHosts();
            // The peer must get the edited port between the end of the old search and the start of
            // the new one, or the new search would run with the old setting.
            qoPeer_SetPort(static_cast<uint16_t>(gNetPort));
            Multi_ResetNetState();
            Page_RestartLocalSearch(*this);
            break;
        case kFieldAddressLabel:
            EditLabel(*this, m_AddressLabel, &CNetworkConnectionPage::EditAddress);
            break;
        case kFieldLobbyPasswordLabel:
            EditLabel(*this, m_LobbyPasswordLabel, &CNetworkConnectionPage::EditPassword);
            break;
        case kFieldGetAddress: GetPublicAddress(*this); break;
        default: break;
    }
    return m_Redraw;
}

void CNetworkConnectionPage::LeaveSession() {
    Page_Status(kTextLeftSession);
    Page_TakeOwnSessionName();
    // The role tells which page the player came from and so which one to return to. The local case
    // clears the role; the lobby and direct cases leave it set.
    switch (gNetSessionRole) {
        case kRoleLocalHost:
        case kRoleLocalJoin:
            SessionPage().TearDown();
            Refresh();
            Multi_CloseSession();
            Multi_ResetNetState();
            // If the search cannot restart, the function ends before the page state, the role and
            // m_Result are set below.
            if (!Page_RestartLocalSearch(*this)) return;
            SetPageState(kPageLocalSessions);
            gNetSessionRole = kRoleNone;
            m_Result = -2;
            return;
        case kRoleLobbyHost:
        case kRoleLobbyJoin:
            SessionPage().TearDown();
            // The lobby connection can be lost during a session, and then there is no room to
            // leave and only a status line is shown.
            if (Page_LobbyConnected())
                Page_LobbyLeaveRoom(kLobbyRoomStaging);
            else
                Page_Status(kTextLobbyNotConnected);
            if (gNetSessionRole == kRoleLobbyHost) Lobby_StopReporting();
            // Lobby_PressHost stopped the game listing, so it has to start again for the page the
            // player returns to.
            Lobby_StartGameListing();
            FrontEnd_ClearStatusBox();
            // The ids are read out of the player table, so this loop runs before the reset. An id
            // of 0 marks a free slot.
            for (int slot = 0; slot < kMaxNetPlayers; ++slot)
                if (const int32_t id = gNetPlayerTable.playerId[slot]; id != 0) Multi_RemovePlayer(id);
            Multi_ResetNetState();
            qoPeer_Close();
            gJoinPending = 0;
            SetPageState(kPageLobbyConnected);
            return;
        case kRoleDirectHost:
        case kRoleDirectJoin:
            SessionPage().TearDown();
            FrontEnd_ClearStatusBox();
            FrontEnd_ClearSessionChat();
            qoPeer_CancelEnumHosts();
            // JoinDirect ignores presses while this flag is set, so it must be cleared before the
            // player can try again.
            gJoinPending = 0;
            Multi_CloseSession();
            Multi_ResetNetState();
            SetPageState(kPageDirect);
            return;
        default:
            return;
    }
}

// Returns true only after the start message has been sent. A player who is not the host, or a
// party that is not ready, gets a status line and false.
bool CNetworkConnectionPage::StartGame() {
    Refresh();
    m_Redraw = 0;
    if (!gNetState.isHost) {
        Page_Status(kTextNotHost);
        return false;
    }
    // Two conditions must hold: the number of players equals gPartyCount, and each occupied slot
    // is ready. With gPartyCount 3 and two ready players the game does not start.
    bool ready = Multi_GetPlayerCount() == gPartyCount;
    for (int slot = 0; slot < kMaxNetPlayers; ++slot)
        if (gNetPlayerTable.playerId[slot] != 0 && !gNetPlayerTable.ready[slot]) ready = false;
    if (!ready) {
        Page_Status(kTextNotReady);
        return false;
    }
    Page_Status(kTextStarting);
    gFrontEndClosing = 1;
    DebugLog("HOST GAME STARTED SPOKE: %d", gSpokeNumber);
    NetMsg_STARTGAME(gSpokeNumber, gEntryNumber);
    m_Done = 1;
    if (gNetSessionRole == kRoleLobbyHost) {
        // The launch notice goes out before the reporting of this game is stopped.
        Lobby_SendLaunchNotice();
        Lobby_StopReporting();
    }
    for (int i = 0; i < kClosingFrames; ++i) RefreshKeepFrame();
    SessionPage().DisableButtons();
    return true;
}
