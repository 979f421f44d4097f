// The multiplayer front end's connection page without a screen: the error page of an unset
// connection mode, a local-network joiner (the joined session's name on its session page)
// whose host leaves before the start, the direct join without a name, the connection-wait
// timer's count and give-up, the start's refusals, the lobby poll's game table and deferred
// drop, and the lobby page's buttons against the local lobby server (connect, join a listed
// game by its address, host through the lobby, a service that does not answer).
// Status lines are read from the debug log, where every status line goes.
#include <gtest/gtest.h>

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "characters/party_roster.h"
#include "net/connection_page.h"
#include "net/connection_page_local.h"
#include "net/front_end_services.h"
#include "net/front_end_text_entry.h"
#include "net/lobby_client.h"
#include "net/lobby_kit.h"
#include "net/lobby_wire.h"
#include "net/msg_types.h"
#include "net/net_message.h"
#include "net/net_session.h"
#include "net/net_state.h"
#include "net/qo_peer.h"
#include "net/session_join.h"
#include "render/gui_page.h"
#include "render/mouse_fields.h"
#include "render/string_files.h"
#include "tests/net/loopback_session.h"
#include "tests/net/net_msg_build.h"
#include "tests/render/card_fixture.h"
#include "tests/support/end_with_parent.h"
#include "tests/support/input_feed.h"
#include "tests/support/silent_service.h"
#include "tests/support/test_ports.h"
#include "tests/support/wait_until.h"
#include "tools/kit/datakit.h"
#include "tools/kit/gui_pages.h"
#include "tools/kit/text_files.h"
#include "tools/lobby_server/lobby_server.h"

namespace {

constexpr char kSessionName[] = "Page test VX5150 1.60K";
constexpr char kPlayer[] = "Traveller";

// The debug log's lines that are one of `texts`, in order.
std::vector<std::string> LoggedLinesOf(const std::vector<std::string>& texts) {
    const std::set<std::string> wanted(texts.begin(), texts.end());
    std::ifstream log("debug.log");
    std::vector<std::string> lines;
    for (std::string line; std::getline(log, line);)
        if (wanted.count(line)) lines.push_back(line);
    return lines;
}

std::string Text(int32_t id) { return SysString(id); }

// Text `id` filled with a number as the game's formatter fills it.
std::string Filled(int32_t id, int number) {
    std::string text = SysString(id);
    const size_t at = text.find("%d");
    return at == std::string::npos ? text : text.replace(at, 2, std::to_string(number));
}

class ConnectionPage : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(kit::WriteFileBytes(".", "Z4STRING.DAT", kit::StringFileBytes(kit::DemoSystemStrings()), &error));
        SysString_Free();
        LoadSTRINGS();
        for (int page = 32; page <= 35; ++page) ASSERT_TRUE(kit::WriteGuiPage(".", page, &error)) << error;
        std::ofstream("playername.txt") << kPlayer << "\n";
        Multi_ResetNetState();
        gNetSessionRole = 0;
        gJoinPending = 0;
        gLobbyBusy = gLobbyConnected = gLobbyConnecting = 0;
        gNetHostAddressText[0] = '\0';
        gSessionNames.clear();
        gSessionInstances.clear();
        gSessionPlayerCounts.clear();
        port = TestPort(0);
        gNetPort = port;
        setenv("VORNAK_PEER_BROADCAST", "127.0.0.1", 1);
        page = std::make_unique<CNetworkConnectionPage>();
    }
    void TearDown() override {
        FrontEnd_KillTimer(kConnectWaitTimerId);
        page.reset();
        qoPeer_Close();
        gNetConnectionPage = nullptr;
        gFrontEndActive = 0;
    }
    // The page buttons that are not disabled.
    std::vector<int32_t> EnabledFields() {
        std::vector<int32_t> ids;
        for (CZRButton* b : page->PageButtons())
            if (b->GetState() != kZRButtonDisabled) ids.push_back(b->GetFieldId());
        return ids;
    }

    uint16_t port = 0;
    std::unique_ptr<CNetworkConnectionPage> page;
};

std::unique_ptr<CQDPHost> StartTestHost(uint16_t port) {
    return nettest::StartLoopbackHost(port, kSessionName, &Multi_CheckJoinUserData);
}

}  // namespace

TEST_F(ConnectionPage, AnUnsetModeShowsOnlyTheErrorCancelWhoseClickEndsWithZero) {
    std::string error;
    const std::vector<uint32_t> face(171 * 52, 0x802020);
    ASSERT_TRUE(kit::WriteFileBytes(".", "MULTIGFX/MPBUTT_CANCEL.BMP", kit::Bmp24Bytes(171, 52, face), &error));
    ASSERT_EQ(page->ActivatePage(-1), 0);
    EXPECT_EQ(page->m_PageState, kPageError);
    EXPECT_EQ(page->m_BackgroundKind, 0);
    EXPECT_EQ(EnabledFields(), std::vector<int32_t>{kFieldErrorCancel});
    EXPECT_EQ(page->m_ErrorCancelButton.GetX(), 550);
    EXPECT_EQ(page->m_ErrorCancelButton.GetY(), 250);
    EXPECT_EQ(nettest::LogLinesWith("NetworkConnectionPage::ActivatePage NETWORKCONNTYPE_UNSET ERROR"), 1);
    // Only the enabled button can be clicked: it is the one mouse field of the page.
    page->RegisterMouseFields();
    EXPECT_EQ(gMouseFieldCount, 1);
    EXPECT_EQ(MouseButton_Id(1), kFieldErrorCancel);
    page->HandleButton(kFieldErrorCancel);
    EXPECT_EQ(page->m_Result, 0);
}

TEST_F(ConnectionPage, ALocalJoinerWhoseHostLeavesBeforeTheStartIsBackOnTheSessionList) {
    auto host = StartTestHost(port);
    ASSERT_EQ(page->ActivatePage(kConnLocal), 0);
    EXPECT_EQ(page->m_PageState, kPageLocalSessions);
    ASSERT_TRUE(WaitUntil([this] {
        page->GetGameSessions();
        return !gSessionNames.empty();
    }));
    Page_FillLocalSessionTable(page->m_SessionTable);  // as the page is drawn
    ASSERT_EQ(page->m_SessionTable.GetRowCount(), 1);
    EXPECT_STREQ(page->m_SessionTable.GetCellText(0, kGameTableNameColumn), kSessionName);
    page->HandleButton(page->m_SessionTable.GetCellButton(0, 1)->GetFieldId());
    EXPECT_EQ(page->m_SessionTable.GetSelectedRow(), 0);
    char own[kFrontEndTextBytes];
    FrontEnd_MakeSessionName(own, kPlayer);
    EXPECT_STREQ(gNetSessionName, own);
    page->HandleButton(kFieldJoin);
    EXPECT_EQ(page->m_PageState, kPageSession);
    EXPECT_EQ(page->m_Result, 2);
    EXPECT_EQ(gNetSessionRole, kRoleLocalJoin);
    EXPECT_STREQ(gNetSessionName, kSessionName) << "the session page shows the joined session's name";
    ASSERT_TRUE(WaitUntil([this] {
        page->CheckForMessages();
        return gNetState.localPlayerId != 0;
    }));
    // The host's table would name it in slot 0; the host goes before the start.
    gNetPlayerTable.playerId[0] = static_cast<int32_t>(host->OwnPlayerId());
    gNetPlayerTable.playerId[1] = gNetState.localPlayerId;
    host.reset();
    ASSERT_TRUE(WaitUntil([this] {
        page->CheckForMessages();
        return page->m_PageState == kPageLocalSessions;
    }));
    EXPECT_EQ(LoggedLinesOf({Text(kTextLeftSession)}), std::vector<std::string>{Text(kTextLeftSession)});
    EXPECT_EQ(gNetSessionRole, kRoleNone);
    EXPECT_STREQ(gNetSessionName, own) << "a game hosted next is the player's own";
    EXPECT_EQ(page->m_Result, -2);  // the loop goes on with the list
    EXPECT_EQ(Multi_GetPlayerCount(), 0);
    EXPECT_EQ(EnabledFields(), (std::vector<int32_t>{kFieldJoin, kFieldHost, kFieldCancel, kFieldNameLabel,
                                                     kFieldPasswordLabel, kFieldPortLabel}));
}

TEST_F(ConnectionPage, ADirectJoinWithoutANameAsksForItAndLooksForNothing) {
    ASSERT_EQ(page->ActivatePage(kConnDirect), 0);
    EXPECT_EQ(page->m_PageState, kPageDirect);
    EXPECT_EQ(page->m_BackgroundKind, 2);
    gNetPlayerName[0] = '\0';
    std::strcpy(gNetHostAddressText, "127.0.0.1");
    page->HandleButton(kFieldDirectJoin);
    EXPECT_EQ(LoggedLinesOf({Text(kTextNoName), Text(kTextNoAddress), Text(kTextLookingForHost)}),
              std::vector<std::string>{Text(kTextNoName)});
    EXPECT_EQ(gJoinPending, 0);
    EXPECT_EQ(page->m_PageState, kPageDirect);
    EXPECT_EQ(gNetSessionRole, kRoleNone);
}

// A join by address carries the joined session's name to the session page; once the joiner
// leaves, a game it hosts next is offered under its own name.
TEST_F(ConnectionPage, AJoinerByAddressHasItsOwnSessionNameBackAfterLeaving) {
    std::string error;
    ASSERT_TRUE(kit::WriteGuiPage(".", 26, &error)) << error;  // the passes draw the page
    ASSERT_TRUE(cardtest::OpenCard(cardtest::Backend::Recording, 1280, 1024));
    VX5150_LoadGUIPage(26);
    auto host = StartTestHost(port);
    ASSERT_EQ(page->ActivatePage(kConnDirect), 0);
    std::strcpy(gNetPlayerName, kPlayer);
    std::strcpy(gNetHostAddressText, "127.0.0.1");
    page->HandleButton(kFieldDirectJoin);
    ASSERT_EQ(gJoinPending, 1);
    ASSERT_TRUE(WaitUntil([this] {
        page->RunPass(false);
        return page->m_PageState == kPageSession;
    }));
    EXPECT_STREQ(gNetSessionName, kSessionName);
    page->LeaveSession();
    EXPECT_EQ(page->m_PageState, kPageDirect);
    char own[kFrontEndTextBytes];
    FrontEnd_MakeSessionName(own, kPlayer);
    EXPECT_STREQ(gNetSessionName, own);
}

TEST_F(ConnectionPage, TheConnectionWaitCountsAsksAgainAtThirtyAndGivesUpAtForty) {
    struct Case {
        int32_t role, endState;
    };
    for (const Case c : {Case{kRoleDirectJoin, kPageDirect}, Case{kRoleLobbyJoin, kPageLobbyConnected}}) {
        SCOPED_TRACE(c.role);
        std::remove("debug.log");
        ASSERT_EQ(page->ActivatePage(kConnDirect), 0);
        gNetSessionRole = c.role;
        page->m_PageState = kPageDirectJoining;
        gJoinPending = 1;
        FrontEnd_StartConnectWait();
        EXPECT_EQ(gConnectWaitTimer, static_cast<uint32_t>(kConnectWaitTimerId));
        std::vector<std::string> expected;
        for (int s = 1; s <= 29; ++s) expected.push_back(Filled(kTextWaitCount, s));
        expected.push_back(Text(kTextWaitRetry));
        for (int s = 1; s <= 9; ++s) expected.push_back(Filled(kTextWaitRetryCount, s));
        expected.push_back(Text(kTextWaitGaveUp));
        for (int tick = 1; tick <= 40; ++tick) {
            FrontEnd_ConnectWaitTick(kConnectWaitTimerId, 0);
            EXPECT_EQ(gJoinPending, tick < 40 ? 1 : 0) << tick;
        }
        EXPECT_EQ(LoggedLinesOf(expected), expected);
        EXPECT_EQ(gConnectWaitTimer, 0u);
        EXPECT_EQ(page->m_PageState, c.endState);
    }
}

TEST_F(ConnectionPage, TheStartIsRefusedUnlessTheHostHasEveryPlayerReadyWithAHero) {
    struct Case {
        const char* what;
        int32_t isHost;
        uint8_t ready0, ready1;
        int party;
        int32_t text;  // 0: the game starts
    };
    const Case cases[] = {
        {"a joiner", 0, 1, 1, 2, kTextNotHost},
        {"a player not ready", 1, 1, 0, 2, kTextNotReady},
        {"a player without a hero", 1, 1, 1, 1, kTextNotReady},
        {"everyone ready", 1, 1, 1, 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::remove("debug.log");
        Multi_ResetNetState();
        page->m_Done = 0;
        gFrontEndClosing = 0;
        gNetState.isHost = c.isHost;
        gNetPlayerTable.playerId[0] = 0x100;
        gNetPlayerTable.playerId[1] = 0x200;
        gNetPlayerTable.ready[0] = c.ready0;
        gNetPlayerTable.ready[1] = c.ready1;
        gPartyCount = c.party;
        NetSend_StartCapture();
        const bool started = page->StartGame();
        NetSend_StopCapture();
        const auto& sent = NetSend_Captured();
        EXPECT_EQ(sent.size() == 1 && sent[0].type == Z4sys_startgame && sent[0].dest == 0, c.text == 0);
        const std::vector<std::string> refusals = {Text(kTextNotHost), Text(kTextNotReady)};
        EXPECT_EQ(started, c.text == 0);
        EXPECT_EQ(page->m_Done, c.text == 0 ? 1 : 0);
        EXPECT_EQ(gFrontEndClosing, c.text == 0 ? 1 : 0);
        EXPECT_EQ(LoggedLinesOf(refusals),
                  c.text ? std::vector<std::string>{Text(c.text)} : std::vector<std::string>{});
        EXPECT_EQ(nettest::LogLinesWith("HOST GAME STARTED SPOKE"), c.text == 0 ? 1 : 0);
    }
    gPartyCount = 0;
}

TEST_F(ConnectionPage, TheLobbyPollFillsTheGameTableAndActsOnADropOnlyOnceTheLobbyIsNotBusy) {
    ASSERT_EQ(page->ActivatePage(kConnLobby), 0);
    EXPECT_EQ(page->m_PageState, kPageLobby);
    page->SetPageState(kPageLobbyConnected);
    ASSERT_EQ(page->m_SessionTable.GetColumnCount(), 6);
    gLobbyConnected = 1;
    gNetSessionRole = kRoleLobby;
    CGameSpyInterface& lobby = gGameSpyInterface;
    auto setGames = [&lobby](std::vector<LobbyGameEntry> games) {
        std::lock_guard<std::mutex> hold(lobby.m_GamesLock);
        lobby.m_Games = std::move(games);
        lobby.m_GamesChanged = 1;
    };
    LobbyGameEntry a, b;
    a.name = "Alba GAME - one";
    a.latency = 42;
    a.players = 2;
    b.name = "Brin GAME - two";
    b.players = 1;
    setGames({a, b});
    Lobby_PollConnected();
    CButtonTable& table = page->m_SessionTable;
    ASSERT_EQ(table.GetRowCount(), 2);
    EXPECT_STREQ(table.GetCellText(0, 0), "42");
    EXPECT_STREQ(table.GetCellText(1, 0), Text(kTextNoPing).c_str());
    EXPECT_STREQ(table.GetCellText(1, 2), "2.");
    EXPECT_STREQ(table.GetCellText(1, kGameTableNameColumn), "Brin GAME - two");
    EXPECT_STREQ(table.GetCellText(1, 4), "1");
    // The chosen game keeps its row by name when the list changes order.
    table.SelectRow(1);
    setGames({b, a});
    Lobby_PollConnected();
    EXPECT_EQ(table.GetSelectedRow(), 0);
    // A drop while a lobby operation runs waits for it.
    lobby.m_Dropped = 2;
    gLobbyBusy = 1;
    Lobby_PollConnected();
    EXPECT_EQ(gLobbyDropPending, 1);
    EXPECT_EQ(gLobbyConnected, 1);
    EXPECT_EQ(page->m_PageState, kPageLobbyConnected);
    gLobbyBusy = 0;
    lobby.m_Dropped = 0;
    Lobby_PollConnected();
    EXPECT_EQ(gLobbyDropPending, 0);
    EXPECT_EQ(gLobbyConnected, 0);
    EXPECT_EQ(page->m_PageState, kPageLobby);
}

TEST_F(ConnectionPage, ADirectHostHostsThroughTheResolverAndLeavingReturnsToTheAddressPage) {
    setenv("VORNAK_RESOLVER", "127.0.0.1:9", 1);
    ASSERT_EQ(page->ActivatePage(kConnDirect), 0);
    std::strcpy(gNetPlayerName, kPlayer);
    gNetSessionName[0] = '\0';
    page->HandleButton(kFieldDirectHost);
    EXPECT_EQ(page->m_PageState, kPageSession);
    EXPECT_EQ(gNetSessionRole, kRoleDirectHost);
    EXPECT_EQ(page->m_Result, 1);
    EXPECT_EQ(gNetState.isHost, 1);
    EXPECT_NE(std::strstr(gNetSessionName, "VX5150 1.60K"), nullptr);  // made when empty
    EXPECT_EQ(LoggedLinesOf({Text(kTextResolverHosting), Text(kTextHosting), Text(kTextResolverHostFailed)}),
              (std::vector<std::string>{Text(kTextResolverHosting), Text(kTextHosting)}));
    // The session answers on the port: a joiner finds it there.
    QDPGuid instance;
    auto finder = nettest::FindLoopbackSession(port, &instance);
    EXPECT_FALSE(instance.IsZero());
    finder.reset();
    page->LeaveSession();
    EXPECT_EQ(page->m_PageState, kPageDirect);
    EXPECT_EQ(gNetState.sessionOpen, 0);
    EXPECT_EQ(LoggedLinesOf({Text(kTextLeftSession)}), std::vector<std::string>{Text(kTextLeftSession)});
    // The resolver's endpoint and user string stay out of the log.
    EXPECT_EQ(nettest::LogLinesWith("127.0.0.1:9"), 0);
    EXPECT_EQ(nettest::LogLinesWith("rivoduvez"), 0);
}

namespace {

constexpr const char* kLobbyKey = "Qm7xTr";
constexpr int kMenuButtonGuiPage = 26;

// The lobby page against the local lobby server; other machines are played by calling the
// server's handler with their own (loopback) address.
class LobbyPage : public ConnectionPage {
protected:
    LobbyServer server{"vornak", kLobbyKey};

    void SetUp() override {
        ConnectionPage::SetUp();
        // The passes draw the page: a card to draw on, and the menu buttons' art.
        std::string error;
        ASSERT_TRUE(kit::WriteGuiPage(".", kMenuButtonGuiPage, &error)) << error;
        ASSERT_TRUE(cardtest::OpenCard(cardtest::Backend::Recording, 1280, 1024));
        VX5150_LoadGUIPage(kMenuButtonGuiPage);
        ASSERT_TRUE(server.Start("127.0.0.1", TestPort(11)));
        setenv("VORNAK_LOBBY_URL", ("http://127.0.0.1:" + std::to_string(server.Port())).c_str(), 1);
        LobbyKit_SetPollInterval(0);
        ASSERT_EQ(page->ActivatePage(kConnLobby), 0);
    }
    void TearDown() override {
        Lobby_Shutdown();
        Lobby_Disconnect();
        server.Stop();
        ConnectionPage::TearDown();
    }
    // Passes of the front end's loop until `done` holds (bounded).
    bool PassUntil(const std::function<bool()>& done) {
        return WaitUntil([&] {
            page->RunPass(false);
            return done();
        });
    }
    // Connect, and the passes until the lobby room is entered.
    void Connect() {
        page->HandleButton(kFieldLobbyConnect);
        ASSERT_EQ(gLobbyConnecting, 1);
        ASSERT_TRUE(PassUntil([] { return gLobbyConnected != 0; }));
        EXPECT_EQ(page->m_PageState, kPageLobbyConnected);
        EXPECT_EQ(gNetSessionRole, kRoleLobby);
    }
    // Another machine's call of `op`; the answer.
    std::string Other(const std::string& op, const std::vector<std::pair<std::string, std::string>>& form) {
        return server.Handle(op, lobbywire::Form(form), "127.0.0.1");
    }
    // Another machine logs in as `nick`; its session.
    std::string OtherLogin(const std::string& nick) {
        const std::string answer = Other("login", {{"game", "vornak"}, {"key", kLobbyKey}, {"nick", nick}});
        std::vector<std::string> f;
        lobbywire::Fields(answer.substr(0, answer.find('\n')), &f);
        return f.size() == 2 && f[0] == "ok" ? f[1] : std::string();
    }
    // Another machine logs in as `nick` and opens a staging room named `name` for `port`.
    void OtherHosts(const std::string& nick, const std::string& name, uint16_t port) {
        const std::string session = OtherLogin(nick);
        ASSERT_FALSE(session.empty());
        const std::string stage =
            Other("stage", {{"session", session}, {"name", name}, {"max", "8"}, {"port", std::to_string(port)}});
        ASSERT_EQ(stage.rfind("ok", 0), 0u) << stage;
    }
};

}  // namespace

TEST_F(LobbyPage, ConnectingListsAGameWithoutItsPortSuffixAndJoinsItAtItsAddressAndPort) {
    ASSERT_NO_FATAL_FAILURE(Connect());
    EXPECT_EQ(LoggedLinesOf({Text(kTextLobbyConnecting), Text(kTextLobbyAvailable), Text(kTextLobbyLoggedIn),
                             Text(kTextLobbyInRoom)}),
              (std::vector<std::string>{Text(kTextLobbyConnecting), Text(kTextLobbyAvailable), Text(kTextLobbyLoggedIn),
                                        Text(kTextLobbyInRoom)}));
    EXPECT_EQ(EnabledFields(),
              (std::vector<int32_t>{kFieldLobbyHost, kFieldLobbyJoin, kFieldLobbyCancel, kFieldLobbyChat,
                                    kFieldLobbyNameLabel, kFieldLobbyPortLabel, kFieldLobbyPasswordLabel}));

    // A game reported with its port in the name is listed without it.
    const uint16_t hostPort = TestPort(12);
    ASSERT_NO_FATAL_FAILURE(OtherHosts("Bryn", "Hall GAME - Bryn port:" + std::to_string(hostPort), hostPort));
    CButtonTable& table = page->m_SessionTable;
    ASSERT_TRUE(PassUntil([&table] { return table.GetRowCount() == 1; }));
    EXPECT_STREQ(table.GetCellText(0, kGameTableNameColumn), "Hall GAME - Bryn");
    EXPECT_STREQ(table.GetCellText(0, 4), "1");

    // Join without a chosen row: refused, the button goes off until a row is chosen.
    page->HandleButton(kFieldLobbyJoin);
    EXPECT_EQ(LoggedLinesOf({Text(kTextNoRowChosen)}), std::vector<std::string>{Text(kTextNoRowChosen)});
    EXPECT_EQ(page->m_LobbyJoinButton.GetState(), kZRButtonDisabled);
    EXPECT_EQ(gJoinPending, 0);

    // The chosen game: its staging room is joined and its host looked for at its address and
    // port; the wait for the host runs.
    page->HandleButton(table.GetCellButton(0, 1)->GetFieldId());
    EXPECT_EQ(table.GetSelectedRow(), 0);
    page->HandleButton(kFieldLobbyJoin);
    EXPECT_EQ(LoggedLinesOf({Text(kTextJoiningGame), Text(kTextAskingHost), Text(kTextNoGameAddress)}),
              (std::vector<std::string>{Text(kTextJoiningGame), Text(kTextAskingHost)}));
    EXPECT_EQ(gJoinPending, 1);
    EXPECT_EQ(gLobbyBusy, 0);
    EXPECT_EQ(gNetSessionRole, kRoleLobbyJoin);
    EXPECT_EQ(gConnectWaitTimer, static_cast<uint32_t>(kConnectWaitTimerId));
    EXPECT_TRUE(Page_LobbyInRoom(kLobbyRoomStaging));

    // Cancel while the host is looked for: the lobby is left and the page ends with 0.
    page->HandleButton(kFieldLobbyCancel);
    EXPECT_EQ(page->m_Result, 0);
    EXPECT_EQ(gLobbyConnected, 0);
    EXPECT_EQ(gLobbyBusy, 0);
    EXPECT_EQ(gConnectWaitTimer, 0u);
    EXPECT_EQ(gGameSpyInterface.m_HasPeer, 0);
}

// The answers to this machine's event fetches that bring the hosted game come too late for
// the fetch's limit (a slow service or line): the service keeps the events until a fetch has
// them, so the game is still listed, and joined at its host. The late answers come long after
// the passes have run each fetch's whole limit, however slowly a loaded machine runs them
// (the service ends their wait when it stops).
TEST_F(LobbyPage, AGameWhoseListingAnswersComeTooLateIsStillListedAndJoined) {
    ASSERT_NO_FATAL_FAILURE(Connect());
    auto host = StartTestHost(port);
    server.DelayAnswers("events", kLobbyKitLostAfter - 1, 60000);
    const int before = nettest::LogLinesWith("Lobby: events got no answer");
    ASSERT_NO_FATAL_FAILURE(OtherHosts("Bryn", std::string(kSessionName) + " port:" + std::to_string(port), port));
    CButtonTable& table = page->m_SessionTable;
    ASSERT_TRUE(PassUntil([&table] { return table.GetRowCount() == 1; }));
    EXPECT_STREQ(table.GetCellText(0, kGameTableNameColumn), kSessionName);
    EXPECT_EQ(nettest::LogLinesWith("Lobby: events got no answer") - before, kLobbyKitLostAfter - 1)
        << "the late answers";
    EXPECT_EQ(gGameSpyInterface.m_Dropped, 0);

    page->HandleButton(table.GetCellButton(0, 1)->GetFieldId());
    page->HandleButton(kFieldLobbyJoin);
    ASSERT_TRUE(PassUntil([this] { return page->m_PageState == kPageSession && gNetState.localPlayerId != 0; }));
    EXPECT_EQ(gNetSessionRole, kRoleLobbyJoin);
    EXPECT_STREQ(gNetSessionName, kSessionName);
}

TEST_F(LobbyPage, AServiceThatDoesNotAnswerLeavesThePageUsable) {
    const vxtest::SilentService silent(TestPort(13));
    ASSERT_TRUE(silent.Listening());
    server.Stop();  // nothing answers on its port now
    const struct {
        const char* what;
        uint16_t port;
    } cases[] = {{"no service listening", server.Port()}, {"a service that never answers", TestPort(13)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::remove("debug.log");
        setenv("VORNAK_LOBBY_URL", ("http://127.0.0.1:" + std::to_string(c.port)).c_str(), 1);
        page->HandleButton(kFieldLobbyConnect);
        EXPECT_EQ(LoggedLinesOf({Text(kTextLobbyUnavailable)}), std::vector<std::string>{Text(kTextLobbyUnavailable)});
        EXPECT_EQ(gLobbyConnecting, 0);
        EXPECT_EQ(gLobbyConnected, 0);
        EXPECT_EQ(page->m_PageState, kPageLobby);
        EXPECT_EQ(EnabledFields(),
                  (std::vector<int32_t>{kFieldLobbyConnect, kFieldLobbyCancel, kFieldLobbyChat, kFieldLobbyNameLabel,
                                        kFieldLobbyPortLabel, kFieldLobbyPasswordLabel}));
    }
    page->HandleButton(kFieldLobbyCancel);
    EXPECT_EQ(page->m_Result, 0);
}

TEST_F(LobbyPage, HostingReportsTheSessionWithItsPortAndARefusedRoomWaitsForCancel) {
    setenv("VORNAK_RESOLVER", "127.0.0.1:9", 1);
    struct Case {
        const char* what;
        bool refused;
    };
    for (const Case c : {Case{"a staging room refused", true}, Case{"hosted", false}}) {
        SCOPED_TRACE(c.what);
        std::remove("debug.log");
        if (page->m_Result == 0) {
            ASSERT_EQ(page->ActivatePage(kConnLobby), 0);  // the page again after Cancel
        }
        ASSERT_NO_FATAL_FAILURE(Connect());
        server.SetCannedAnswer("stage", c.refused ? lobbywire::Line({"fail", "no rooms"}) : "");
        page->HandleButton(kFieldLobbyHost);
        if (c.refused) {
            // Back on the lobby page, busy until Cancel clears it; a second Cancel leaves.
            EXPECT_EQ(LoggedLinesOf({Text(kTextLobbyHosting), Text(kTextResolverHostFailed)}),
                      (std::vector<std::string>{Text(kTextLobbyHosting), Text(kTextResolverHostFailed)}));
            EXPECT_EQ(page->m_PageState, kPageLobby);
            EXPECT_EQ(gLobbyBusy, 1);
            EXPECT_EQ(gGameSpyInterface.m_Reporting, 0);
            page->HandleButton(kFieldLobbyCancel);
            EXPECT_EQ(gLobbyBusy, 0);
            EXPECT_EQ(page->m_Result, -2);
            page->HandleButton(kFieldLobbyCancel);
            EXPECT_EQ(page->m_Result, 0);
            EXPECT_EQ(gLobbyConnected, 0);
            continue;
        }
        EXPECT_EQ(page->m_PageState, kPageSession);
        EXPECT_EQ(gNetSessionRole, kRoleLobbyHost);
        EXPECT_EQ(page->m_Result, 1);
        // The lobby's event fetch under way while the host looked for a local session on its
        // port (seconds without a pump) had its answer: nothing failed.
        EXPECT_EQ(nettest::LogLinesWith("Lobby: events got no answer"), 0);
        EXPECT_EQ(gLobbyBusy, 0);
        EXPECT_EQ(gNetState.isHost, 1);
        // Another player's list shows the session under its name with the session's port.
        const std::string other = OtherLogin("Cato");
        ASSERT_EQ(Other("list", {{"session", other}, {"on", "1"}}).rfind("ok", 0), 0u);
        const std::string events = Other("events", {{"session", other}, {"latency", "0"}});
        const std::string reported = std::string(gNetSessionName) + " port:" + std::to_string(gNetPort);
        EXPECT_NE(events.find(lobbywire::Escape(reported)), std::string::npos) << events;
        page->LeaveSession();
        EXPECT_EQ(page->m_PageState, kPageLobbyConnected);
        EXPECT_EQ(nettest::LogLinesWith(kLobbyKey), 0) << "the key stays out of the log";
    }
}

// A game of this player that ended without leaving the lobby (killed, as a crash ends it):
// a new game under the same name is refused until the service lets the old log-in go, and
// the refusal is the attempt's last line: no time-out follows it, and Connect works again.
TEST_F(LobbyPage, ARefusedLogInEndsTheAttemptAndTheNameIsFreeOnceTheDeadGamesLogInExpires) {
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t test = getpid();
    const pid_t game = fork();
    ASSERT_GE(game, 0);
    if (game == 0) {
        // The other game: logs in through the lobby client, tells its state, and waits to die.
        if (!vxtest::EndWithParent(test)) _exit(1);
        close(ready[0]);
        if (Lobby_Connect(kPlayer))
            WaitUntil(
                [] {
                    Lobby_Pump();
                    return gGameSpyInterface.m_State != kLobbyStateLoggingIn;
                },
                10000);
        const char state = static_cast<char>(gGameSpyInterface.m_State);
        if (write(ready[1], &state, 1) != 1) _exit(1);
        for (;;) pause();
    }
    close(ready[1]);
    struct Killed {
        pid_t pid;
        ~Killed() {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    };
    {
        const Killed killed{game};
        pollfd p{ready[0], POLLIN, 0};
        char state = 0;
        ASSERT_EQ(poll(&p, 1, 20000), 1);
        ASSERT_EQ(read(ready[0], &state, 1), 1);
        close(ready[0]);
        ASSERT_EQ(state, kLobbyStateLoggedIn) << "the other game logged in";
    }
    std::remove("debug.log");

    const std::string refused = std::string(kPlayer) + " is already in use at the lobby.";
    page->HandleButton(kFieldLobbyConnect);
    ASSERT_EQ(gLobbyConnecting, 1);
    ASSERT_TRUE(PassUntil([&refused] { return !LoggedLinesOf({refused}).empty(); }));
    EXPECT_EQ(gLobbyConnecting, 0) << "the attempt ended on the refusal";
    EXPECT_EQ(gGameSpyInterface.m_HasPeer, 0);
    // Past the attempt's limit, the page has nothing more to say of it.
    gLobbyConnectStart -= 60;
    page->RunPass(false);
    EXPECT_EQ(LoggedLinesOf({refused, Text(kTextLobbyTimedOut)}), std::vector<std::string>{refused});
    EXPECT_EQ(page->m_PageState, kPageLobby);
    EXPECT_EQ(gLobbyConnected, 0);
    EXPECT_EQ(EnabledFields(),
              (std::vector<int32_t>{kFieldLobbyConnect, kFieldLobbyCancel, kFieldLobbyChat, kFieldLobbyNameLabel,
                                    kFieldLobbyPortLabel, kFieldLobbyPasswordLabel}));

    // Once the dead game's log-in has expired at the service, the name logs in again.
    server.AdvanceClock(LobbyServer::kExpireMs + 1);
    ASSERT_NO_FATAL_FAILURE(Connect());
    EXPECT_EQ(gGameSpyInterface.m_Nick, kPlayer);
    EXPECT_EQ(LoggedLinesOf({refused, Text(kTextLobbyTimedOut)}), std::vector<std::string>{refused});
}

TEST_F(LobbyPage, AChatLineGoesToTheLobbyRoomUnderThePlayersName) {
    ASSERT_NO_FATAL_FAILURE(Connect());
    const std::string other = OtherLogin("Cato");
    ASSERT_EQ(Other("enter", {{"session", other}, {"room", "0"}}).rfind("ok", 0), 0u);
    ASSERT_NO_FATAL_FAILURE(vxtest::TypeFromNow({{2, "text well met"}, {3, "key 28 down"}}));  // 28: Enter
    page->HandleButton(kFieldLobbyChat);
    EXPECT_STREQ(gNetChatText, "") << "the entry is emptied";
    const std::string events = Other("events", {{"session", other}, {"latency", "0"}});
    EXPECT_NE(events.find(lobbywire::Line({"say", "0", kPlayer, std::string(kPlayer) + "> well met"})),
              std::string::npos)
        << events;
}
