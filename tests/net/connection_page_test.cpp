// The multiplayer front end's connection page without a screen: the error page of an unset
// connection mode, a local-network joiner whose host leaves before the start, the direct join
// without a name, the connection-wait timer's count and give-up, the start's refusals, and the
// lobby poll's game table and deferred drop.
// Status lines are read from the debug log, where every status line goes.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "characters/party_roster.h"
#include "net/connection_page.h"
#include "net/connection_page_local.h"
#include "net/front_end_services.h"
#include "net/lobby_client.h"
#include "net/msg_types.h"
#include "net/net_message.h"
#include "net/net_session.h"
#include "net/net_state.h"
#include "net/qo_peer.h"
#include "net/session_join.h"
#include "render/mouse_fields.h"
#include "render/string_files.h"
#include "tests/net/loopback_session.h"
#include "tests/net/net_msg_build.h"
#include "tests/support/test_ports.h"
#include "tests/support/wait_until.h"
#include "tools/kit/datakit.h"
#include "tools/kit/gui_pages.h"
#include "tools/kit/text_files.h"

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
    page->HandleButton(kFieldJoin);
    EXPECT_EQ(page->m_PageState, kPageSession);
    EXPECT_EQ(page->m_Result, 2);
    EXPECT_EQ(gNetSessionRole, kRoleLocalJoin);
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
