// Shared by the connection page's files: its field ids, the system texts it shows and the
// small steps several of its operations repeat.
#pragma once

#include <cstdint>

class CButtonTable;
class CNetworkConnectionPage;

// Mouse-field ids of the page's buttons.
enum : int32_t {
    kFieldJoin = 1,
    kFieldHost = 2,
    kFieldCancel = 3,
    kFieldNameLabel = 9,
    kFieldPasswordLabel = 11,
    kFieldSessionChat = 12,
    kFieldLobbyConnect = 16,
    kFieldLobbyHost = 17,
    kFieldLobbyJoin = 18,
    kFieldLobbyCancel = 19,
    kFieldLobbyChat = 20,
    kFieldLobbyNameLabel = 27,
    kFieldErrorCancel = 28,
    kFieldDirectJoin = 29,
    kFieldDirectHost = 30,
    kFieldDirectNameLabel = 31,
    kFieldDirectCancel = 33,
    kFieldDirectPortLabel = 35,
    kFieldLobbyPortLabel = 36,
    kFieldPortLabel = 39,
    kFieldAddressLabel = 40,
    kFieldLobbyPasswordLabel = 42,
    kFieldGetAddress = 43,
    kFieldSlotIndicator = 54,  // + k
};

// Session roles (gNetSessionRole).
enum : int32_t {
    kRoleNone = 0,
    kRoleLocalHost = 1,
    kRoleLocalJoin = 2,
    kRoleLobby = 3,
    kRoleLobbyHost = 4,
    kRoleLobbyJoin = 5,
    kRoleDirectHost = 6,
    kRoleDirectJoin = 7,
};

// Connection modes (gNetState.connectionType).
constexpr int32_t kConnLocal = 0;
constexpr int32_t kConnDirect = 1;
constexpr int32_t kConnLobby = 2;

// GUI pages of the page states.
constexpr int kPageGuiLocal = 32;
constexpr int kPageGuiDirect = 33;
constexpr int kPageGuiLobby = 34;
constexpr int kPageGuiSession = 35;

// Layout of the page's buttons (virtual 1280 x 1024).
constexpr int32_t kMenuButtonW = 171, kMenuButtonH = 52;
constexpr int32_t kLabelH = 35;
constexpr int32_t kWideLabelW = 268, kNarrowLabelW = 188;
constexpr int32_t kChatLineKind = 4;  // a mouse field over the chat entry; draws nothing

constexpr int32_t kLobbyStateIdle = 0;  // the lobby client's log-in states (m_State)
constexpr int32_t kLobbyStateLoggingIn = 1;
constexpr int32_t kLobbyStateLoggedIn = 2;
constexpr int32_t kLobbyStateEnded = 3;
constexpr int32_t kLobbyRoomTitle = 0;
constexpr int32_t kLobbyRoomStaging = 2;
constexpr int32_t kGameTableNameColumn = 3;  // the session name's column of the session lists

// Status lines of the page (system texts).
enum : int32_t {
    kTextOwnAddressBefore = 5516,
    kTextOwnAddressAfter = 5517,
    kTextDirectHelp1 = 5518,
    kTextDirectHelp2 = 5519,
    kTextStartingNetwork = 5521,
    kTextSearching = 5522,
    kTextSessionEnded = 5523,
    kTextDirectHosting = 5525,
    kTextLookingForHost = 5526,
    kTextTransportFailed = 5527,
    kTextNoAddress = 5529,
    kTextJoinCancelled = 5530,
    kTextLobbyBusy = 5533,
    kTextGameNotFound = 5536,
    kTextJoiningGame = 5537,
    kTextAskingHost = 5538,
    kTextLobbyBusyConnect = 5540,
    kTextLookingUpAddress = 5545,
    kTextNoSession = 5546,
    kTextJoined = 5547,
    kTextJoinFailed1 = 5548,
    kTextJoinFailed2 = 5549,
    kTextJoinFailed3 = 5550,
    kTextHosting = 5551,
    kTextHostFailed = 5552,
    kTextNotHost = 5553,
    kTextStarting = 5554,
    kTextNotReady = 5555,
    kTextConnectFailed = 5559,
    kTextLobbySessionEnded = 5574,
    kTextWaitCount = 5582,       // %d: seconds waited
    kTextWaitRetry = 5583,
    kTextWaitGaveUp = 5584,
    kTextWaitRetryCount = 5585,  // %d: seconds since the retry
    kTextResolverHostFailed = 5587,
    kTextChatHeading = 5604,
    kTextNameHeading = 5606,
    kTextPasswordHeading = 5608,
    kTextAddressHeading = 5618,
    kTextPortHeading = 5619,
    kTextCancel = 5651,
    kTextConnect = 5652,
    kTextHost = 5653,
    kTextJoin = 5654,
    kTextGetAddress = 5659,
    kTextStoppedLooking = 5673,
    kTextJoinStarted = 5674,
    kTextLobbyNotConnected = 5675,
    kTextJoinByAddressFailed = 5676,
    kTextNoInstance = 5677,
    kTextNoName = 5678,
    kTextLobbyHosting = 5679,
    kTextNoGameAddress = 5681,
    kTextLobbyAlreadyConnected = 5682,
    kTextLobbyConnecting = 5683,
    kTextLobbyInRoom = 5696,
    kTextLobbyRoomFailed = 5697,
    kTextLobbyTimedOut = 5703,
    kTextLobbyLoggedIn = 5704,
    kTextFoundSession = 5705,    // %s: the session's name
    kTextLobbyAvailable = 5711,
    kTextLobbyConnectFailed = 5712,
    kTextLobbyLeftRooms = 5713,
    kTextLobbyUnavailable = 5714,
    kTextResolverHosting = 5721,
    kTextLobbyHostStart = 5733,
    kTextLocalHostAnswers = 5734,  // %d: the port
    kTextLocalHostAnswers2 = 5735,
    kTextChosenSession = 5736,     // %s: the session's name
    kTextNoRowChosen = 5737,
    kTextLobbyJoinNotConnected = 5738,
    kTextNoPing = 5741,
    kTextLeftSession = 5744,
    kTextHeading1 = 5751,  // 5751..5755: the session list's headings
    kTextLobbyHeading = 5756,  // 5756..5758: the local page's headings
    kTextLobbyPlayersHeading = 5759,
};

// Adds status line `textId`; the same filled with a number and a word by the game's text
// formatter (the text is never a printf format).
void Page_Status(int32_t textId);
void Page_StatusFormatted(int32_t textId, int32_t number, const char* word);
// Copies the sessions the enumeration found into gSessionNames ... (qoPeer_GetHostList).
void Page_TakeHostList();
// Empties the enumerated session list (a join by address joins the first session found).
void Page_ForgetSessions();
// Stops the connection wait and the ping timer.
void Page_KillTimers();
// A joiner carried the joined session's name: once it leaves that session, a game it hosts
// next is offered under its own name again.
void Page_TakeOwnSessionName();
// Rebuilds the session table from the enumerated sessions (one row each: "LAN", the number,
// the name, the players), keeping the selection by name.
void Page_FillLocalSessionTable(CButtonTable& table);
// Rebuilds the session table from the lobby's game list, keeping the selection by name.
void Page_FillLobbyGameTable(CNetworkConnectionPage& page);
// Restarts the local-network transport and its enumeration on gNetPort; false (the page
// released, the result -1) when the transport cannot start.
bool Page_RestartLocalSearch(CNetworkConnectionPage& page);
// The lobby's peer object is connected to the service; inside room 0 (lobby) or 2 (staging);
// leaves the room when inside it.
bool Page_LobbyConnected();
bool Page_LobbyInRoom(int32_t room);
void Page_LobbyLeaveRoom(int32_t room);
// The lobby page's buttons: Connect (16), Host (17), Join (18) and Cancel (19).
void Lobby_PressConnect(CNetworkConnectionPage& page);
void Lobby_PressHost(CNetworkConnectionPage& page);
void Lobby_PressJoin(CNetworkConnectionPage& page);
void Lobby_PressCancel(CNetworkConnectionPage& page);
