// The session services the game flow calls: the per-frame message pump, hosting, joining and
// closing a session, and the multiplayer front end's connection page.
#pragma once

#include <array>
#include <cstdint>

#include "net/button_table.h"
#include "net/net_message.h"  // the player table operations
#include "screens/zr_button.h"

class CNetworkSessionPage;
struct Bmp16;

// Handles the network traffic that arrived: CNetworkConnectionPage::CheckForMessages on the
// one page. Once per idle-service pass (and from the roster screen); 1 when anything was
// handled.
int Multi_CheckForMessages();
// Ends any session: writes an open session's traffic figures to the log (NetStats_Log), stops
// the connection-wait timer, leaves the lobby's rooms, removes every player of the table (slot
// order), closes the transport's session and clears the lobby and closing flags.
void Multi_CloseSession();
// Forgets what an ended session left behind: its end mark, the silence counted against its
// host and the waits it broke off (a terrain transfer, an entry or exit, the initial sync).
// Called where a single-player game starts, which nothing of an earlier session may reach.
void Net_DropEndedSession();
// Joins entry `index` of the enumerated session list (gSessionNames ...) with the player name
// and password text. A name that does not end with the version string adds text 5170 and
// joins nothing. True when the transport took the join (its outcome arrives as a connection
// result); the network game then counts as running, so the session's messages flow.
bool Multi_JoinSession(int32_t index);

// Front-end page states.
constexpr int32_t kPageLocalSessions = 1;   // local-network session list
constexpr int32_t kPageSession = 3;         // the session page
constexpr int32_t kPageError = 4;           // only the error Cancel
constexpr int32_t kPageLobby = 5;           // lobby, not connected
constexpr int32_t kPageLobbyConnected = 6;  // lobby, connected
constexpr int32_t kPageDirect = 8;          // direct address
constexpr int32_t kPageDirectJoining = 10;  // direct address while a join is under way

constexpr int kSlotIndicators = 24;  // the small image buttons marking rows and ready flags

// The multiplayer front end's connection page: one instance for the program's life
// (gNetworkConnectionPage); gNetConnectionPage points at it while it exists.
class CNetworkConnectionPage {
public:
    CNetworkConnectionPage();
    virtual ~CNetworkConnectionPage();
    CNetworkConnectionPage(const CNetworkConnectionPage&) = delete;
    CNetworkConnectionPage& operator=(const CNetworkConnectionPage&) = delete;

    // Runs the front end until a session is hosted (1), joined (2) or abandoned (0); -1 when
    // the network cannot start. gNetConnectionPage points at the page while it runs.
    int FirstLoop();
    // FirstLoop's set-up for connection mode `connectionType` (0 local network, 1 direct
    // address, 2 lobby, else the error page): resets the session, empties the status box and
    // the session chat, releases what an earlier run left and builds the mode's page. -1 when
    // the local network's transport does not start (the page released).
    int32_t ActivatePage(int32_t connectionType);
    // One pass of FirstLoop (`firstPass` logs its steps); false when the loop ends: the game
    // starts (m_Done) or m_Result became 0 or -1.
    bool RunPass(bool firstPass);
    // Changes the page state: background, enabled buttons, the table's layout.
    void SetPageState(int32_t state);
    void LoadBackground(int32_t state);
    void EnableButtons(int32_t state);
    void DrawPage(int32_t state);
    // Draws the page in a frame of its own when redraws are allowed.
    void Refresh();
    // Draws and presents, then begins the next frame.
    void RefreshKeepFrame();
    // The button handler; returns m_Redraw.
    int HandleButton(int32_t fieldId);
    // Mouse and menu keys of one pass; true when a click was dispatched.
    bool CheckInput();
    // Leaves the session the page is in: back to the page it was found from (status line
    // 5744).
    void LeaveSession();
    // The session page's Start: refused unless this machine hosts and every player is ready.
    bool StartGame();
    // Copies a changed host list into gSessionNames ...; 1 when it changed.
    int GetGameSessions();
    // Frees the GUI pages 32 to 35, empties the buttons, removes the table's columns and tears
    // the session page down.
    void ReleasePage();
    // Empties the transport's two queues: every system message, then every game message
    // (front-end handshake messages here, the rest through the receive gate). A refusal by
    // the host is acted on after the queue is empty. 1 when at least one message was handled.
    int CheckForMessages();
    // Hosts a local-network session with the page's session name, player name and password
    // on gNetPort, host migration off, and installs the join test. False when the transport
    // fails. On success this machine is the host of an open session, and the network game
    // counts as running, so the session's messages flow from the session page on.
    bool HostSession();

    // The text entries of the page's labels.
    void AskPlayerName(int32_t x, int32_t y, int32_t w, int32_t h, int32_t pageState, bool force);
    void EditPort(int32_t x, int32_t y, int32_t w, int32_t h, int32_t pageState);
    void EditPassword(int32_t x, int32_t y, int32_t w, int32_t h, int32_t pageState);
    void EditAddress(int32_t x, int32_t y, int32_t w, int32_t h, int32_t pageState);

    // Every button of the first block (not the slot indicators), in field order.
    std::array<CZRButton*, 23> PageButtons();
    // The page button whose field id is `fieldId`, null for none.
    CZRButton* ButtonById(int32_t fieldId);
    // Every page button disabled.
    void DisableAllButtons();
    // Registers the mouse fields of the buttons, the table and (in state 3) the session page.
    void RegisterMouseFields();
    // The owned session page, made on first use.
    CNetworkSessionPage& SessionPage();

    Bmp16* m_Background = nullptr;   // never loaded by this page; freed when the page changes
    int32_t m_BackgroundKind = 0;     // 0 none, 1..3 GUI page 32..34
    int32_t m_HoverId = 0;            // field id shown hovered on the last pass

    // The buttons, by field id.
    CZRButton m_JoinButton;           // 1, local network
    CZRButton m_HostButton;           // 2, local network
    CZRButton m_CancelButton;         // 3, local network
    CZRButton m_NameLabel;            // 9, local network
    CZRButton m_PasswordLabel;        // 11, local network
    CZRButton m_SessionChatLine;      // 12
    CZRButton m_LobbyConnectButton;   // 16
    CZRButton m_LobbyHostButton;      // 17
    CZRButton m_LobbyJoinButton;      // 18
    CZRButton m_LobbyCancelButton;    // 19
    CZRButton m_LobbyChatLine;        // 20
    CZRButton m_LobbyNameLabel;       // 27
    CZRButton m_ErrorCancelButton;    // 28
    CZRButton m_DirectJoinButton;     // 29
    CZRButton m_DirectHostButton;     // 30
    CZRButton m_DirectNameLabel;      // 31
    CZRButton m_DirectCancelButton;   // 33
    CZRButton m_DirectPortLabel;      // 35
    CZRButton m_LobbyPortLabel;       // 36
    CZRButton m_PortLabel;            // 39, local network
    CZRButton m_AddressLabel;         // 40, direct
    CZRButton m_LobbyPasswordLabel;   // 42
    CZRButton m_GetAddressButton;     // 43, direct

    int32_t m_PageState = 0;

    CZRButton m_SlotIndicators[kSlotIndicators];  // field ids 54 + k, display only
    CButtonTable m_SessionTable;                  // the session list (24 or 12 rows)

    int32_t m_Result = -2;  // -2 undecided, 1 hosting, 2 joined, 0 backed out, -1 failed
    int8_t m_Done = 0;      // the game starts: FirstLoop ends
    int32_t m_Redraw = 0;   // a pass changed something
    CNetworkSessionPage* m_SessionPage = nullptr;  // owned
};
extern CNetworkConnectionPage gNetworkConnectionPage;
