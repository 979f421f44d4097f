// Drawing the connection page: the backdrop of its state, the names and headings, the session
// list refilled from the enumeration, the selection and ready marks, the lobby's players,
// the chat lists and the status box, then every button.
#include <cstdio>

#include "net/connection_page.h"
#include "net/connection_page_local.h"
#include "net/front_end_services.h"
#include "net/front_end_status.h"
#include "net/lobby_client.h"
#include "net/net_session.h"
#include "net/net_state.h"
#include "net/qo_peer.h"
#include "net/session_page.h"
#include "render/card_device.h"
#include "render/card_draw.h"
#include "render/card_frame.h"
#include "render/gui_page.h"
#include "render/gui_text.h"
#include "render/screen.h"
#include "render/string_files.h"

namespace {

constexpr int kNameFont = 32;
constexpr int kSessionNameFont = 34;
constexpr int kHeadingFont = 33;
constexpr int kHeadingY = 254;
constexpr int kLobbyPlayersX = 970;
constexpr int kLobbyPlayersY = 288;
// With 26 pixels a row, the 24th line stands at 288 + 23 * 26 = 886. Further players are not
// drawn.
constexpr int kLobbyPlayersShown = 24;
constexpr int kRowPitch = 26;
// Local sessions carry no measured latency, so their ping cell holds this fixed text.
constexpr char kLanPing[] = "LAN";

void DrawNames() {
    GUIText_DrawWhite(kNameFont, gNetPlayerName, 133, 34);
    GUIText_DrawWhite(kSessionNameFont, gNetSessionName, 133, 50);
}

// The session lists' headings over their columns: ping, session name, players.
void DrawListHeadings() {
    // The three headings are consecutive strings counted from kTextLobbyHeading, so they must stay
    // together and in this order.
    GUIText_DrawCentred(kHeadingFont, SysString(kTextLobbyHeading), 68, kHeadingY, 50);
    GUIText_DrawWhite(kHeadingFont, SysString(kTextLobbyHeading + 1), 202, kHeadingY);
    GUIText_DrawCentred(kHeadingFont, SysString(kTextLobbyHeading + 2), 818, kHeadingY, 80);
}

void DrawChatHeading() { GUIText_DrawCentred(kHeadingFont, SysString(kTextChatHeading), 48, 890, 70); }

}  // namespace

// Rebuilds the table from gSessionNames. DrawPage calls it at each drawing of the local page, so
// the rows follow the search without a change mark.
void Page_FillLocalSessionTable(CButtonTable& table) {
    if (table.GetColumnCount() == 0) return;
    // The selection is saved before Clear and restored after the refill by the name column,
    // because a session can stand in another row once the list has changed.
    table.SaveSelection(kGameTableNameColumn);
    table.Clear();
    char number[16];
    for (size_t i = 0; i < gSessionNames.size(); ++i) {
        // Each cell also stores the session's index as its value beside the text.
        const int32_t row = table.AddRow(kLanPing, static_cast<int32_t>(i));
        // The shown number counts from one, so index 0 reads "1.".
        std::snprintf(number, sizeof number, "%d.", static_cast<int>(i + 1));
        table.SetCell(row, 2, number, static_cast<int32_t>(i));
        table.SetCell(row, kGameTableNameColumn, gSessionNames[i].c_str(), static_cast<int32_t>(i));
        // The counts may be fewer than the names, and a session without a count shows 0 players.
        const int32_t players = i < gSessionPlayerCounts.size() ? gSessionPlayerCounts[i] : 0;
        std::snprintf(number, sizeof number, "%d", players);
        table.SetCell(row, 4, number, static_cast<int32_t>(i));
    }
    table.RestoreSelection(kGameTableNameColumn);
}

namespace {

// The first `count` indicators mark the visible row of the chosen session.
void DrawSelectionMarks(CNetworkConnectionPage& p, int count) {
    const int32_t row = p.m_SessionTable.GetSelectedRow();
    // Worked out again at each drawing, because scrolling moves the row. Row 3 with a scroll
    // offset of 5 gives -2, which matches no indicator, so a selection scrolled out at the top
    // shows no mark.
    gSelectedSessionRow = row < 0 ? -1 : row - p.m_SessionTable.GetScrollOffset();
    for (int k = 0; k < count; ++k) {
        CZRButton& b = p.m_SlotIndicators[k];
        // A disabled indicator is neither changed nor drawn by this loop, so it does not come back
        // to life through the selection.
        if (b.GetState() == kZRButtonDisabled) continue;
        b.SetState(k == gSelectedSessionRow ? kZRButtonPressed : kZRButtonNormal);
        b.Draw();
    }
}

// The session page uses the same indicators as the lists, but here the index is a player slot and
// not a visible row. Free slots are drawn too, by whatever their ready flag holds.
void DrawReadyMarks(CNetworkConnectionPage& p) {
    for (int k = 0; k < kMaxNetPlayers; ++k) {
        CZRButton& b = p.m_SlotIndicators[k];
        b.SetState(gNetPlayerTable.ready[k] ? kZRButtonPressed : kZRButtonNormal);
        b.Draw();
    }
}

void DrawLobbyPlayers() {
    const size_t first = 0;  // the list's scroll offset stays at its top
    // Stops at the end of the list or after kLobbyPlayersShown lines, whichever comes first.
    for (size_t i = first; i < gLobbyPlayerLines.size() && i < first + kLobbyPlayersShown; ++i)
        GUIText_DrawWhite(kNameFont, gLobbyPlayerLines[i].c_str(), kLobbyPlayersX,
                          kLobbyPlayersY + kRowPitch * static_cast<int>(i - first));
}

void DrawStatusBox() { FrontEnd_DrawStatusBox(kStatusBoxX, kStatusBoxBottomY, kStatusBoxLines); }

}  // namespace

// Needs an open frame, which Refresh and RefreshKeepFrame provide. What is drawn later lies on
// top, so the backdrop comes first and the buttons last.
void CNetworkConnectionPage::DrawPage(int32_t state) {
    switch (state) {
        case kPageLocalSessions:
            QRTZ_GUI_Draw(kPageGuiLocal, 0, 0);
            DrawNames();
            DrawListHeadings();
            Page_FillLocalSessionTable(m_SessionTable);
            m_SessionTable.Draw();
            DrawSelectionMarks(*this, kSlotIndicators);
            DrawStatusBox();
            break;
        case kPageSession:
            // Without a session page object the ready marks, the chat and the status box are still
            // drawn.
            if (m_SessionPage) {
                m_SessionPage->RefreshTables();
                m_SessionPage->Draw();
            }
            DrawReadyMarks(*this);
            FrontEnd_DrawChatList(kChatListX, kChatListBottomY, ChatList::Session);
            DrawStatusBox();
            break;
        case kPageLobby:
        case kPageLobbyConnected:
            QRTZ_GUI_Draw(kPageGuiLobby, 0, 0);
            DrawNames();
            DrawListHeadings();
            GUIText_DrawWhite(kHeadingFont, SysString(kTextLobbyPlayersHeading), kLobbyPlayersX, kHeadingY);
            DrawChatHeading();
            DrawLobbyPlayers();
            // The lobby's table is not refilled here. Lobby_PollConnected fills it when the list
            // of games changes.
            m_SessionTable.Draw();
            DrawSelectionMarks(*this, kButtonTableSessionRows);
            FrontEnd_DrawChatList(kChatListX, kChatListBottomY, ChatList::Lobby);
            DrawStatusBox();
            break;
        case kPageDirect:
        case kPageDirectJoining:
            QRTZ_GUI_Draw(kPageGuiDirect, 0, 0);
            GUIText_DrawCentred(kHeadingFont, SysString(kTextHeading1), 68, kHeadingY, 50);
            GUIText_DrawCentred(kHeadingFont, SysString(kTextHeading1 + 1), 136, kHeadingY, 20);
            GUIText_DrawWhite(kHeadingFont, SysString(kTextHeading1 + 2), 200, kHeadingY);
            GUIText_DrawWhite(kHeadingFont, SysString(kTextHeading1 + 3), 475, kHeadingY);
            GUIText_DrawWhite(kHeadingFont, SysString(kTextHeading1 + 4), 750, kHeadingY);
            DrawChatHeading();
            DrawStatusBox();
            break;
        default:
            break;  // the error page: its button only
    }
    for (CZRButton* b : PageButtons()) b->Draw();
}

void CNetworkConnectionPage::Refresh() {
    // Inside a pass the frame is open and the pass draws the page itself.
    if (!Card_Device() || gCardInScene) {
        // Without a device, or with a frame already open, nothing is drawn now and the mark asks
        // for a later drawing. Opening a second frame inside the first would break the pass's own
        // begin and end pair.
        m_Redraw = 1;
        return;
    }
    Card_BeginFrame();
    Card_Clear(kClearAll, 0, 0, gScreenWidth, gScreenHeight, 0, 0, 0, 1.0f);
    DrawPage(m_PageState);
    Card_EndFrame();
}

// Shows the page at once even in the middle of a pass, which Refresh does not do. StartGame uses
// it to get its closing frames out before the pass ends.
void CNetworkConnectionPage::RefreshKeepFrame() {
    if (!Card_Device()) return;
    // A frame that is already open is used as it is, so the function works inside and outside a
    // pass.
    if (!gCardInScene) {
        Card_BeginFrame();
        Card_Clear(kClearAll, 0, 0, gScreenWidth, gScreenHeight, 0, 0, 0, 1.0f);
    }
    DrawPage(m_PageState);
    Card_EndFrame();
    // The function leaves a fresh, cleared frame open, so that a pass which called it still has a
    // frame to end. A caller outside a pass must end it itself.
    Card_BeginFrame();
    Card_Clear(kClearAll, 0, 0, gScreenWidth, gScreenHeight, 0, 0, 0, 1.0f);
}

// Returns 1 when the peer reports a changed host list, which is then taken over, and 0 when the
// page's list stays as it was.
int CNetworkConnectionPage::GetGameSessions() {
    if (!qoPeer_UpdateHostList()) return 0;
    Page_TakeHostList();
    return 1;
}
