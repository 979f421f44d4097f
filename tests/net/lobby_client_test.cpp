#include "net/lobby_client.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "net/front_end_services.h"
#include "net/lobby_kit.h"
#include "net/lobby_kit_local.h"
#include "net/lobby_wire.h"
#include "platform/sys/pump_timer.h"
#include "shell/idle.h"
#include "tests/support/demo_strings.h"
#include "tests/support/silent_service.h"
#include "tests/support/test_ports.h"
#include "tests/support/wait_until.h"
#include "tools/lobby_server/lobby_server.h"

namespace {

constexpr const char* kKey = "Qm7xTr";

// The client of this machine against a lobby server on a loopback port; other machines are
// played by calling the server's handler directly with their own addresses.
class LobbyClient : public ::testing::Test {
protected:
    LobbyServer server{"vornak", kKey};

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(vxtest::LoadDemoStringsAndItems());
        ASSERT_TRUE(server.Start("127.0.0.1", TestPort(11)));
        setenv("VORNAK_LOBBY_URL", ("http://127.0.0.1:" + std::to_string(server.Port())).c_str(), 1);
        LobbyKit_SetPollInterval(0);
    }
    void TearDown() override {
        Lobby_Shutdown();
        Lobby_Disconnect();
        CGameSpyInterface& l = gGameSpyInterface;
        l.m_State = l.m_Port = l.m_Dropped = l.m_StagingState = 0;
        l.m_Leaving = 0;
        l.m_ReportName.clear();
        server.Stop();
    }

    // Pumps until `done` holds; the cap only ends a hang.
    static bool PumpUntil(const std::function<bool()>& done) {
        return WaitUntil([&] {
            Lobby_Pump();
            return done();
        });
    }
    static size_t GameCount() {
        std::lock_guard<std::mutex> lock(gGameSpyInterface.m_GamesLock);
        return gGameSpyInterface.m_Games.size();
    }
    static LobbyGameEntry Game(size_t i) {
        std::lock_guard<std::mutex> lock(gGameSpyInterface.m_GamesLock);
        return gGameSpyInterface.m_Games.at(i);
    }
    static std::vector<std::string> ChatLines() {
        std::lock_guard<std::mutex> lock(gGameSpyInterface.m_ChatLock);
        return gGameSpyInterface.m_ChatLines;
    }
    static std::map<std::string, int32_t> Players() {
        std::lock_guard<std::mutex> lock(gGameSpyInterface.m_PlayersLock);
        return gGameSpyInterface.m_Players;
    }

    // Another machine's call; returns the answer's first line's fields.
    std::vector<std::string> Other(const std::string& op, const std::vector<std::pair<std::string, std::string>>& form,
                                   const std::string& address = "10.0.0.5") {
        std::vector<std::string> fields;
        const std::string answer = server.Handle(op, lobbywire::Form(form), address);
        lobbywire::Fields(answer.substr(0, answer.find('\n')), &fields);
        return fields;
    }
    std::string OtherLogin(const std::string& nick) {
        const auto f = Other("login", {{"game", "vornak"}, {"key", kKey}, {"nick", nick}});
        return f.size() == 2 && f[0] == "ok" ? f[1] : std::string();
    }
    std::string OtherEvents(const std::string& session, int latency = 0) {
        return server.Handle("events", lobbywire::Form({{"session", session}, {"latency", std::to_string(latency)}}),
                             "10.0.0.5");
    }

    // Connects as "Ayla" and enters the lobby room.
    void ConnectAndEnter(const char* nick = "Ayla") {
        ASSERT_TRUE(Lobby_Connect(nick));
        EXPECT_EQ(gGameSpyInterface.m_State, 1);
        ASSERT_TRUE(PumpUntil([] { return gGameSpyInterface.m_State != 1; }));
        ASSERT_EQ(gGameSpyInterface.m_State, 2);
        ASSERT_TRUE(Lobby_EnterTitleRoom());
    }
    void ListGames(size_t expected) {
        Lobby_StartGameListing();
        ASSERT_TRUE(PumpUntil([expected] { return GameCount() == expected; })) << GameCount();
    }
};

TEST_F(LobbyClient, AvailabilityAnswersForTheGameAndWithoutAService) {
    EXPECT_TRUE(Lobby_CheckAvailable("vornak"));
    EXPECT_FALSE(Lobby_CheckAvailable("another game"));
    server.Stop();
    EXPECT_FALSE(Lobby_CheckAvailable("vornak"));  // no answer: not available, at once
}

TEST_F(LobbyClient, ConnectingLogsInEntersTheRoomAndListsItsPlayers) {
    const std::string bryn = OtherLogin("Bryn");
    Other("enter", {{"session", bryn}, {"room", "0"}});
    ASSERT_NO_FATAL_FAILURE(ConnectAndEnter());
    EXPECT_EQ(gGameSpyInterface.m_Nick, "Ayla");
    EXPECT_EQ(gGameSpyInterface.m_HasPeer, 1);
    EXPECT_EQ(gGameSpyInterface.m_PumpTimer, static_cast<uint32_t>(kLobbyPumpTimerId));
    EXPECT_TRUE(plat::PumpTimer_Running(kLobbyPumpTimerId));
    EXPECT_EQ(gGameSpyInterface.TakeStatusLines(),
              (std::vector<std::string>{"Connected to the lobby.", "Ayla is in the lobby room.", "Bryn is in the lobby room."}));
    EXPECT_EQ(gGameSpyInterface.m_StatusChanged, 0);
    EXPECT_EQ(Players().size(), 2u);
    EXPECT_EQ(Players().at("Bryn"), 0);  // not measured yet
}

TEST_F(LobbyClient, TheLogInResultArrivesThroughThePumpTimer) {
    uint32_t clock = 0;
    plat::PumpTimer_SetClockForTest(&clock);
    ASSERT_TRUE(Lobby_Connect("Ayla"));
    clock = kLobbyPumpPeriodMs - 1;
    PumpMessages();
    EXPECT_EQ(gGameSpyInterface.m_State, 1);
    // Each tick of the timer pumps the kit on this thread until the answer has come.
    EXPECT_TRUE(WaitUntil(
        [&clock] {
            clock += kLobbyPumpPeriodMs;
            PumpMessages();
            return gGameSpyInterface.m_State != 1;
        }));
    EXPECT_EQ(gGameSpyInterface.m_State, 2);
    Lobby_Disconnect();
    EXPECT_FALSE(plat::PumpTimer_Running(kLobbyPumpTimerId));
    plat::PumpTimer_SetClockForTest(nullptr);
}

TEST_F(LobbyClient, ALogInThatFailsEndsInStateThree) {
    struct Case {
        const char* nick;
        const char* key;
        const char* status;
    };
    const Case cases[] = {
        {"Bryn", kKey, "Bryn is already in use at the lobby."},
        {"", kKey, " is not a name the lobby accepts."},
        {"Ayla", "wrong", "The lobby refused the log-in."},
    };
    OtherLogin("Bryn");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        setenv("VORNAK_LOBBY_KEY", c.key, 1);
        ASSERT_TRUE(Lobby_Connect(c.nick));
        ASSERT_TRUE(PumpUntil([] { return gGameSpyInterface.m_State != 1; }));
        EXPECT_EQ(gGameSpyInterface.m_State, 3);
        EXPECT_EQ(gGameSpyInterface.TakeStatusLines(), std::vector<std::string>{c.status});
        Lobby_Disconnect();
        gGameSpyInterface.m_State = 0;
    }
    unsetenv("VORNAK_LOBBY_KEY");
}

TEST_F(LobbyClient, ChatAndPlayersFollowTheRoomInOrder) {
    ASSERT_NO_FATAL_FAILURE(ConnectAndEnter());
    const std::string bryn = OtherLogin("Bryn");
    Other("enter", {{"session", bryn}, {"room", "0"}});
    OtherEvents(bryn, 40);  // Bryn's latency reaches the room
    Other("say", {{"session", bryn}, {"room", "0"}, {"text", "hi & 100% \"well\""}});
    Lobby_SendRoomMessage("hello");
    ASSERT_TRUE(server.Rename("Bryn", "Cato"));
    ASSERT_TRUE(PumpUntil([] { return ChatLines().size() == 4; }));
    EXPECT_EQ(Players().at("Cato"), 40);
    Other("leave", {{"session", bryn}, {"room", "0"}});
    ASSERT_TRUE(PumpUntil([] { return ChatLines().size() == 5; }));
    EXPECT_EQ(ChatLines(), (std::vector<std::string>{"Bryn has entered the lobby room.", "Bryn: hi & 100% \"well\"",
                                                     "Ayla: hello", "Bryn is now known as Cato",
                                                     "Cato has left the lobby room."}));
    EXPECT_EQ(Players().count("Cato"), 0u);
    EXPECT_EQ(gGameSpyInterface.m_PlayersChanged, 1);

    uint64_t seen = 0;
    std::vector<std::string> copied;
    EXPECT_EQ(gGameSpyInterface.CopyChatLines(&seen, &copied), 5u);
    EXPECT_EQ(gGameSpyInterface.CopyChatLines(&seen, &copied), 0u);
    EXPECT_EQ(gGameSpyInterface.m_ChatChanged, 0);
}

TEST_F(LobbyClient, ChatKeepsTheNewestLines) {
    for (int i = 0; i < kLobbyMaxLines + 5; ++i) gGameSpyInterface.AddChatLine("line " + std::to_string(i));
    uint64_t seen = 2;
    std::vector<std::string> copied;
    EXPECT_EQ(gGameSpyInterface.CopyChatLines(&seen, &copied), static_cast<size_t>(kLobbyMaxLines));
    EXPECT_EQ(copied.front(), "line 5");
    EXPECT_EQ(copied.back(), "line " + std::to_string(kLobbyMaxLines + 4));
}

TEST_F(LobbyClient, TheGameListCutsThePortSuffixOrTakesTheSessionPort) {
    const std::string hall = OtherLogin("Host");
    Other("stage", {{"session", hall}, {"name", "Hall GAME - 2 port:3000"}, {"max", "8"}, {"port", "3000"}});
    Other("report", {{"game", "vornak"}, {"key", kKey}, {"name", "Plain"}, {"port", "5000"}, {"report", "0"}},
          "10.0.0.7");
    gGameSpyInterface.m_Port = 2606;
    ASSERT_NO_FATAL_FAILURE(ConnectAndEnter());
    ASSERT_NO_FATAL_FAILURE(ListGames(2));
    const LobbyGameEntry hallGame = Game(static_cast<size_t>(Lobby_FindGame("Hall GAME - 2")));
    EXPECT_EQ(hallGame.port, 3000);
    EXPECT_NE(hallGame.staging, 0);
    EXPECT_EQ(hallGame.players, 1);
    EXPECT_EQ(hallGame.maxPlayers, 8);
    const int32_t plain = Lobby_FindGame("Plain");
    ASSERT_GE(plain, 0);
    EXPECT_EQ(Game(static_cast<size_t>(plain)).port, 2606);
    EXPECT_EQ(Game(static_cast<size_t>(plain)).staging, 0);
    EXPECT_STREQ(Lobby_GetGameAddress(plain), "10.0.0.7");
    EXPECT_EQ(Lobby_FindGame("Hall GAME - 2 port:3000"), -1);
    EXPECT_EQ(Lobby_FindGame("plain"), -1);
    EXPECT_EQ(Lobby_GetGameAddress(2), nullptr);
    EXPECT_EQ(Lobby_GetGameAddress(-1), nullptr);
    EXPECT_FALSE(Lobby_JoinStagingRoom(plain));  // no staging room
    EXPECT_FALSE(Lobby_QueryGamePort(7));
}

TEST_F(LobbyClient, GameListUpdatesByKind) {
    // Updates straight from the kit's callback (no peer: the kit adds no details).
    struct Step {
        int32_t kind;
        const char* name;
        uint32_t handle;
        std::vector<std::string> names;  // the list after the step
    };
    const Step steps[] = {
        {0, "Den port:4000", 1, {"Den"}},
        {0, "Hall", 2, {"Den", "Hall"}},
        {0, "Den port:4001", 3, {"Hall", "Den"}},  // the same name replaces the older game
        {0, "Other", 2, {"Hall", "Den"}},          // a handle already listed is not added again
        {1, "Hall Two", 2, {"Hall Two", "Den"}},
        {1, " port:4002", 2, {"Den"}},             // a now empty name removes the game
        {1, "Ghost", 9, {"Den"}},                  // an unknown handle changes nothing
        {2, "", 3, {}},
        {0, "A", 4, {"A"}},
        {3, "", 0, {}},
    };
    gGameSpyInterface.m_Port = 2606;
    for (const Step& s : steps) {
        SCOPED_TRACE(std::string(s.name) + " kind " + std::to_string(s.kind));
        gGameSpyInterface.m_GamesChanged = 0;
        gGameSpyInterface.OnGameListUpdate(s.kind, s.name, s.handle, 0);
        std::vector<std::string> names;
        for (size_t i = 0; i < GameCount(); ++i) names.push_back(Game(i).name);
        EXPECT_EQ(names, s.names);
        EXPECT_EQ(gGameSpyInterface.m_GamesChanged, 1);
    }
    gGameSpyInterface.OnGameListUpdate(0, "Bad port:99999", 5, 0);
    gGameSpyInterface.OnGameListUpdate(0, "Letters port:12a", 6, 0);
    EXPECT_EQ(Game(0).port, 2606);
    EXPECT_EQ(Game(1).port, 2606);
}

TEST_F(LobbyClient, GameLinesTakeTheHostsValueFromTheNameBeforeItsLastGameMark) {
    gGameSpyInterface.m_Port = 2606;
    gGameSpyInterface.OnGameListUpdate(0, "Bryn GAME - Den GAME - 2 port:3000", 1, 0);
    gGameSpyInterface.OnGameListUpdate(0, "Cato", 2, 0);
    gGameSpyInterface.OnGameListUpdate(0, "(No Name)", 3, 0);
    gGameSpyInterface.OnGameListUpdate(0, "Nobody GAME - 1", 4, 0);
    gGameSpyInterface.OnPlayerPing("Bryn GAME - Den", 40);
    gGameSpyInterface.OnPlayerPing("Cato", 7);
    EXPECT_EQ(Game(0).port, 3000);
    EXPECT_EQ(Lobby_BuildGameLines(),
              (std::vector<std::string>{"Bryn GAME - Den GAME - 2 (40)", "Cato (7)", "Nobody GAME - 1 (0)"}));
    EXPECT_EQ(Lobby_BuildPlayerLines(), (std::vector<std::string>{"Bryn GAME - Den (40)", "Cato (7)"}));
}

TEST_F(LobbyClient, AnEmptiedNameFromTheServiceRemovesTheGame) {
    const auto report = Other("report", {{"game", "vornak"}, {"key", kKey}, {"name", "Den"}, {"port", "4000"}, {"report", "0"}});
    ASSERT_EQ(report.size(), 2u);
    ASSERT_NO_FATAL_FAILURE(ConnectAndEnter());
    ASSERT_NO_FATAL_FAILURE(ListGames(1));
    Other("report", {{"game", "vornak"}, {"key", kKey}, {"name", ""}, {"port", "4000"}, {"report", report[1]}});
    ASSERT_TRUE(PumpUntil([] { return GameCount() == 0; }));
}

TEST_F(LobbyClient, ReportingListsThisMachinesGameWithItsPort) {
    ASSERT_NO_FATAL_FAILURE(ConnectAndEnter());
    gGameSpyInterface.m_Port = 2606;
    Lobby_SetReportName("My Den");
    EXPECT_EQ(gGameSpyInterface.m_ReportName, "My Den port:2606");
    ASSERT_TRUE(Lobby_StartReporting(kLobbyGameName, kKey, 2607));
    EXPECT_EQ(gGameSpyInterface.m_Port, 2607);
    EXPECT_EQ(gGameSpyInterface.m_Reporting, 1);
    ASSERT_TRUE(Lobby_CreateStagingRoom("My Den", 8));
    EXPECT_EQ(gGameSpyInterface.m_StagingState, 1);
    ASSERT_NO_FATAL_FAILURE(ListGames(1));  // the report and the room are one game
    EXPECT_EQ(Game(0).name, "My Den");
    EXPECT_EQ(Game(0).port, 2606);  // from the name
    EXPECT_STREQ(Lobby_GetGameAddress(0), "127.0.0.1");
    gGameSpyInterface.m_Port = 0;
    ASSERT_TRUE(Lobby_QueryGamePort(0));
    EXPECT_EQ(gGameSpyInterface.m_Port, 2607);  // the reported port (key 4)

    const std::string bryn = OtherLogin("Bryn");
    ASSERT_EQ(Other("joinstage", {{"session", bryn}, {"game", std::to_string(Game(0).handle)}})[0], "ok");
    ASSERT_TRUE(PumpUntil([] { return Game(0).players == 2; }));
    Lobby_SendLaunchNotice();
    EXPECT_EQ(gGameSpyInterface.m_Leaving, 1);
    EXPECT_NE(OtherEvents(bryn).find(lobbywire::Line({"say", "2", "Ayla", "The game is starting."})), std::string::npos);

    Lobby_StopReporting();
    EXPECT_EQ(gGameSpyInterface.m_Reporting, 0);
    EXPECT_EQ(server.Handle("query", lobbywire::Form({{"game", "vornak"}, {"key", kKey}, {"id", "99"}}), "10.0.0.5"),
              lobbywire::Line({"fail", "no such game"}));
}

TEST_F(LobbyClient, JoiningAStagingRoomAndTakingItsAddress) {
    const std::string host = OtherLogin("Host");
    Other("stage", {{"session", host}, {"name", "Hall port:3000"}, {"max", "2"}, {"port", "3000"}});
    ASSERT_NO_FATAL_FAILURE(ConnectAndEnter());
    ASSERT_NO_FATAL_FAILURE(ListGames(1));
    const int32_t hall = Lobby_FindGame("Hall");
    ASSERT_EQ(hall, 0);
    ASSERT_TRUE(Lobby_QueryGamePort(hall));
    EXPECT_EQ(gGameSpyInterface.m_Port, 3000);
    ASSERT_TRUE(Lobby_JoinStagingRoom(hall));
    EXPECT_STREQ(Lobby_GetGameAddress(hall), "10.0.0.5");
    ASSERT_TRUE(PumpUntil([] { return Game(0).players == 2; }));
    // Full now: a third player is refused.
    const std::string cato = OtherLogin("Cato");
    EXPECT_EQ(Other("joinstage", {{"session", cato}, {"game", std::to_string(Game(0).handle)}})[0], "fail");
}

TEST_F(LobbyClient, ADropDuringAJoinIsActedOnAfterIt) {
    const std::string host = OtherLogin("Host");
    Other("stage", {{"session", host}, {"name", "Hall"}, {"max", "8"}, {"port", "3000"}});
    ASSERT_NO_FATAL_FAILURE(ConnectAndEnter());
    ASSERT_NO_FATAL_FAILURE(ListGames(1));
    gGameSpyInterface.m_StagingState = 0;
    server.Drop("Ayla", "removed by the lobby");
    EXPECT_FALSE(Lobby_JoinStagingRoom(0));  // the join ends first ...
    EXPECT_EQ(gGameSpyInterface.m_Dropped, 0);
    EXPECT_EQ(gGameSpyInterface.m_HasPeer, 1);
    ASSERT_TRUE(PumpUntil([] { return gGameSpyInterface.m_Dropped != 0; }));  // ... the drop after it
    EXPECT_EQ(gGameSpyInterface.m_Dropped, 3);
    EXPECT_EQ(gGameSpyInterface.m_HasPeer, 0);
    EXPECT_EQ(gGameSpyInterface.m_PumpTimer, 0u);
    EXPECT_FALSE(plat::PumpTimer_Running(kLobbyPumpTimerId));
    EXPECT_EQ(gGameSpyInterface.m_Peer, nullptr);
    EXPECT_EQ(GameCount(), 0u);
    EXPECT_TRUE(Players().empty());
    EXPECT_EQ(ChatLines().back(), "removed by the lobby");
}

TEST_F(LobbyClient, AServiceThatStopsAnsweringCountsAsADrop) {
    ASSERT_NO_FATAL_FAILURE(ConnectAndEnter());
    server.Stop();
    ASSERT_TRUE(PumpUntil([] { return gGameSpyInterface.m_Dropped != 0; }));
    EXPECT_EQ(gGameSpyInterface.m_Dropped, 2);
    EXPECT_FALSE(Lobby_EnterTitleRoom());
}

TEST_F(LobbyClient, ThePumpDoesNotWaitForASlowService) {
    ASSERT_NO_FATAL_FAILURE(ConnectAndEnter());
    // A service that takes connections but never answers stands for a slow one.
    const vxtest::SilentService silent(TestPort(12));
    ASSERT_TRUE(silent.Listening());
    LobbyKit_SetEndpoint("http://127.0.0.1:" + std::to_string(TestPort(12)));
    // A pump that waited on the service would take a fetch's whole limit; one that does not
    // returns at once, however loaded the machine, so the longest of the pumps tells them apart.
    auto longest = std::chrono::steady_clock::duration::zero();
    for (int i = 0; i < 50; ++i) {
        const auto start = std::chrono::steady_clock::now();
        Lobby_Pump();
        longest = std::max(longest, std::chrono::steady_clock::now() - start);
    }
    EXPECT_LT(longest, std::chrono::milliseconds(kLobbyKitEventsMs));
    EXPECT_EQ(gGameSpyInterface.m_Dropped, 0);
}

// Another machine's connection whose request never ends (its game busy elsewhere, a byte
// coming now and then) holds up no one else's call: the call is answered while that request
// is still coming, however long a loaded machine takes over it.
TEST_F(LobbyClient, AConnectionLeftWithoutItsRequestHoldsUpNoOtherCall) {
    const int slow = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(slow, 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_port = htons(server.Port());
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(connect(slow, reinterpret_cast<sockaddr*>(&at), sizeof at), 0);
    std::atomic<bool> answered{false};
    std::thread trickle([&] {
        const std::string head = "POST /lobby/available HTTP/1.1\r\nX-Pad: ";
        for (size_t i = 0; !answered; ++i) {
            const char c = i < head.size() ? head[i] : 'p';
            send(slow, &c, 1, MSG_NOSIGNAL);
            std::this_thread::sleep_for(std::chrono::milliseconds(100));  // the pace of the request
        }
    });
    LobbyKit_SetEndpoint("http://127.0.0.1:" + std::to_string(server.Port()));
    LobbyHttp http;
    LobbyAnswer answer;
    EXPECT_TRUE(LobbyHttp_Call(&http, "available", lobbywire::Form({{"game", "vornak"}}), 20000, &answer));
    answered = true;
    trickle.join();
    close(slow);
}

// The service keeps a session's events until the client names them read: an answer that
// comes too late for the client loses none, and an answer is delivered once.
TEST_F(LobbyClient, EventsStayUntilTheClientHasReadThem) {
    const std::string bryn = OtherLogin("Bryn");
    ASSERT_FALSE(bryn.empty());
    const auto events = [&](const char* read) {
        std::vector<std::pair<std::string, std::string>> form = {{"session", bryn}, {"latency", "0"}};
        if (read) form.emplace_back("read", read);
        return server.Handle("events", lobbywire::Form(form), "10.0.0.5");
    };
    Other("enter", {{"session", bryn}, {"room", "0"}});
    const std::string cato = OtherLogin("Cato");
    Other("enter", {{"session", cato}, {"room", "0"}}, "10.0.0.6");
    const std::string joined = lobbywire::Line({"joined", "Cato"});
    EXPECT_EQ(events("0"), lobbywire::Line({"ok", "1"}) + joined);
    EXPECT_EQ(events("0"), lobbywire::Line({"ok", "1"}) + joined) << "an answer lost on the way is answered again";
    EXPECT_EQ(events("1"), lobbywire::Line({"ok", "1"}));
    Other("leave", {{"session", cato}, {"room", "0"}}, "10.0.0.6");
    EXPECT_EQ(events("1"), lobbywire::Line({"ok", "2"}) + lobbywire::Line({"left", "0", "Cato"}));
    EXPECT_EQ(events(nullptr), lobbywire::Line({"ok"}) + lobbywire::Line({"left", "0", "Cato"}))
        << "a client that names no event read gets each once";
    EXPECT_EQ(events(nullptr), lobbywire::Line({"ok"}));
    EXPECT_EQ(events("x"), lobbywire::Line({"fail", "bad read"}));
}

TEST_F(LobbyClient, MalformedEventsAreDroppedAndTheRestDelivered) {
    ASSERT_NO_FATAL_FAILURE(ConnectAndEnter());
    Lobby_StartGameListing();
    server.SetCannedAnswer("events",
                           "ok\n"
                           "game 0 1 0 0 1 8 999.1.1.1 Bad.address\n"        // address
                           "game 0 2 0 0 99 8 10.0.0.1 Too.many.players\n"   // count
                           "game 7 3 0 0 1 8 10.0.0.1 Bad.kind\n"            // kind
                           "game 0 4 0 0 1 8 10.0.0.1 Bad%zzescape\n"        // escape
                           "joined " + std::string(80, 'n') + "\n"            // nick size
                           "say 0 Bryn bell%07\n"                             // control byte
                           "ping Bryn 99999999999\n"                          // number
                           "what is this\n"
                           "game 0 5 0 12 3 8 10.0.0.1 Good%20port:4000\n"
                           "joined Bryn\n");
    ASSERT_TRUE(PumpUntil([] { return GameCount() == 1 && Players().count("Bryn") == 1; }));
    server.SetCannedAnswer("events", "");
    EXPECT_EQ(Game(0).name, "Good");
    EXPECT_EQ(Game(0).latency, 12);
    EXPECT_EQ(Game(0).players, 3);
    EXPECT_EQ(gGameSpyInterface.m_Dropped, 0);

    server.SetCannedAnswer("enter", std::string(lobbywire::kMaxMessageBytes + 1, 'x'));  // too long: no answer
    EXPECT_FALSE(Lobby_EnterTitleRoom());

    // Each bad line left one line in the log, which names neither the line nor the key.
    std::ifstream file("debug.log");
    const std::string log((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_NE(log.find("Lobby: dropped an answer of events (bad event)"), std::string::npos);
    EXPECT_NE(log.find("Lobby: dropped an answer of events (malformed line)"), std::string::npos);
    EXPECT_EQ(log.find("Bad.kind"), std::string::npos);
    EXPECT_EQ(log.find(kKey), std::string::npos);
}

TEST_F(LobbyClient, LeavingTheRoomsDisconnectsAndEmptiesTheLists) {
    ASSERT_NO_FATAL_FAILURE(ConnectAndEnter());
    const std::string bryn = OtherLogin("Bryn");
    Other("enter", {{"session", bryn}, {"room", "0"}});
    OtherEvents(bryn);
    gLobbyPlayerLines = {"Ayla (0)"};
    gNetSessionRole = 4;
    Lobby_LeaveRooms();
    EXPECT_EQ(gGameSpyInterface.m_Peer, nullptr);
    EXPECT_EQ(gGameSpyInterface.m_HasPeer, 0);
    EXPECT_TRUE(Players().empty());
    EXPECT_TRUE(gLobbyPlayerLines.empty());
    EXPECT_EQ(gGameSpyInterface.m_PlayersChanged + gGameSpyInterface.m_GamesChanged + gGameSpyInterface.m_ChatChanged +
                  gGameSpyInterface.m_StatusChanged,
              4);
    EXPECT_NE(OtherEvents(bryn).find("left 0 Ayla"), std::string::npos);
    gNetSessionRole = 0;
}

TEST(LobbyKit, EventsWaitForThePumpAndStopAtADrop) {
    std::vector<std::string> seen;
    LobbyKitCallbacks cb;
    cb.playerJoined = [&](const char* nick) { seen.push_back(std::string("joined ") + nick); };
    cb.playerLeft = [&](int32_t flag, const char* nick) { seen.push_back("left " + std::to_string(flag) + " " + nick); };
    cb.playerLatency = [&](const char* nick, int32_t ms) { seen.push_back(std::string("ping ") + nick + " " + std::to_string(ms)); };
    cb.playerRenamed = [&](const char* from, const char* to) { seen.push_back(std::string("renamed ") + from + " " + to); };
    cb.leaveAll = [&] { seen.push_back("leaveall"); };
    cb.disconnected = [&](const char* reason) { seen.push_back(std::string("disconnected ") + reason); };
    LobbyKitPeer* peer = LobbyKit_CreatePeer(cb);
    ASSERT_NE(peer, nullptr);
    LobbyKit_ReadEventAnswer(peer,
                             "ok\njoined Bryn\nping Bryn 40\nrenamed Bryn Cato\nleft 0 Cato\nleaveall\n"
                             "drop going%20away\njoined Late\n");
    EXPECT_TRUE(seen.empty());
    int32_t latency = 0;
    EXPECT_TRUE(LobbyKit_PlayerLatency(peer, "Cato", &latency) == false);  // gone again
    LobbyKit_Pump(peer);
    EXPECT_EQ(seen, (std::vector<std::string>{"joined Bryn", "ping Bryn 40", "renamed Bryn Cato", "left 0 Cato", "leaveall",
                                              "disconnected going away"}));
    EXPECT_EQ(LobbyKit_ConnectionState(peer), 0);

    // An answer without its status line, or too long, is dropped whole.
    seen.clear();
    LobbyKit_ReadEventAnswer(peer, "joined%zz Bryn\njoined Bryn\n");
    LobbyKit_ReadEventAnswer(peer, "ok\n" + std::string(lobbywire::kMaxMessageBytes, 'j') + "\n");
    LobbyKit_Pump(peer);
    EXPECT_TRUE(seen.empty());
    LobbyKit_ShutPeer(peer);
}

// One connection to a loopback port, taken and answered by the test's own thread when it
// says, so that an answer is known to have reached the client before the client looks.
class OneRequestService {
public:
    explicit OneRequestService(uint16_t port) : m_listen(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(port);
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        const int one = 1;
        setsockopt(m_listen, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        m_listening = m_listen >= 0 && bind(m_listen, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
                      listen(m_listen, 4) == 0;
    }
    ~OneRequestService() {
        if (m_conn >= 0) close(m_conn);
        if (m_listen >= 0) close(m_listen);
    }
    OneRequestService(const OneRequestService&) = delete;
    OneRequestService& operator=(const OneRequestService&) = delete;
    bool Listening() const { return m_listening; }

    // Takes the connection and reads its whole request, calling `drive` while it waits (the
    // client moves its request on); false when it has not come within 20 s.
    bool TakeRequest(const std::function<void()>& drive) {
        std::string in;
        return WaitUntil(
            [&] {
                drive();
                if (m_conn < 0) {
                    pollfd p{m_listen, POLLIN, 0};
                    if (poll(&p, 1, 1) == 1) m_conn = accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
                    return false;
                }
                pollfd p{m_conn, POLLIN, 0};
                char buf[4096];
                if (poll(&p, 1, 1) == 1) {
                    const ssize_t n = recv(m_conn, buf, sizeof buf, 0);
                    if (n > 0) in.append(buf, static_cast<size_t>(n));
                }
                const size_t head = in.find("\r\n\r\n");
                const size_t length = in.find("Content-Length: ");
                return head != std::string::npos && length != std::string::npos &&
                       in.size() >= head + 4 + std::stoul(in.substr(length + 16));
            },
            20000);
    }
    // Sends `response` whole and closes the connection.
    void Answer(const std::string& response) {
        ASSERT_EQ(send(m_conn, response.data(), response.size(), MSG_NOSIGNAL), static_cast<ssize_t>(response.size()));
        close(m_conn);
        m_conn = -1;
    }

private:
    int m_listen;
    int m_conn = -1;
    bool m_listening = false;
};

// The clock of HTTP requests, moved by the test alone: the caller's absence and its polling
// take the time the test says, however slowly a loaded machine runs them.
class RequestClock {
public:
    RequestClock() { plat::HttpPost_SetClockForTest(&ms); }
    ~RequestClock() { plat::HttpPost_SetClockForTest(nullptr); }
    RequestClock(const RequestClock&) = delete;
    RequestClock& operator=(const RequestClock&) = delete;
    int64_t ms = 5000;
};

// A call that does not block runs its limit while its caller polls. Its caller is busy
// elsewhere (the game thread in a blocking step of its own) for longer than the limit: an
// answer that came meanwhile is read by the next poll, and a call that the service takes only
// after the absence still has its limit; only a service that does not answer while the caller
// polls over the whole limit, or that answers with a failure, fails it, and that is logged. A
// caller away at every poll still ends its call.
TEST(LobbyHttp, TheCallersAbsenceFailsNoCallAndOnlyARealFailureIsLogged) {
    constexpr int32_t kLimitMs = kLobbyKitEventsMs;
    constexpr int64_t kAwayMs = 2 * kLimitMs;
    static_assert(kAwayMs > plat::HttpPost::kAwayAfterMs);
    struct Case {
        const char* what;
        bool listening;
        bool takenAfterAbsence;  // the service takes the call only once the caller is back
        const char* response;    // null: none
        int32_t result;
        const char* logged;  // the one "Lobby:" line, null for none
        int64_t stepMs;      // of the clock between polls of a silent service
        int64_t polledMs;    // the clock's run from the caller's return to the call's end
    };
    const char* const kOk = "HTTP/1.1 200 OK\r\nContent-Length: 5\r\nConnection: close\r\n\r\nok 2\n";
    const char* const kTimeout = "Lobby: available got no answer (Timeout was reached)";
    const Case cases[] = {
        {"answered at once", true, false, kOk, 1, nullptr, 0, 0},
        {"taken and answered after the absence", true, true, kOk, 1, nullptr, 0, 0},
        {"answered with a failure", true, false,
         "HTTP/1.1 500 Internal Server Error\r\nContent-Length: 0\r\nConnection: close\r\n\r\n", -1,
         "Lobby: available answered with status 500", 0, 0},
        {"never answered", true, false, nullptr, -1, kTimeout, 10, kLimitMs},
        {"never answered, the caller away at every poll", true, false, nullptr, -1, kTimeout, kAwayMs,
         kAwayMs * (kLimitMs / plat::HttpPost::kAwayAfterMs)},
        {"nothing listening", false, false, nullptr, -1, "Lobby: available got no answer (Couldn't connect to server)",
         0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::remove("debug.log");
        RequestClock clock;
        std::unique_ptr<OneRequestService> service;
        if (c.listening) {
            service = std::make_unique<OneRequestService>(TestPort(13));
            ASSERT_TRUE(service->Listening());
        }
        LobbyKit_SetEndpoint("http://127.0.0.1:" + std::to_string(TestPort(13)));
        LobbyHttp http;
        LobbyAnswer answer;
        ASSERT_TRUE(LobbyHttp_Start(&http, "available", lobbywire::Form({{"game", "vornak"}}), kLimitMs));
        const auto takeAndAnswer = [&] {
            ASSERT_TRUE(service->TakeRequest([&] { ASSERT_EQ(LobbyHttp_Poll(&http, &answer), 0); }));
            if (c.response) {
                ASSERT_NO_FATAL_FAILURE(service->Answer(c.response));
            }
        };
        if (service && !c.takenAfterAbsence) {
            ASSERT_NO_FATAL_FAILURE(takeAndAnswer());
        }
        clock.ms += kAwayMs;  // the caller is away past the call's limit
        if (service && c.takenAfterAbsence) {
            ASSERT_NO_FATAL_FAILURE(takeAndAnswer());
        }
        // The caller looks again until the call has ended.
        int64_t polledMs = 0;
        int32_t result = 0;
        ASSERT_TRUE(WaitUntil([&] {
            if ((result = LobbyHttp_Poll(&http, &answer)) != 0) return true;
            clock.ms += c.stepMs;
            polledMs += c.stepMs;
            return false;
        }));
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(polledMs, c.polledMs);
        if (c.result == 1) {
            EXPECT_EQ(answer, (LobbyAnswer{{"ok", "2"}}));
            EXPECT_EQ(http.lastCallMs, 0) << "the caller's absence is not the line's round trip";
        }
        std::vector<std::string> logged;
        std::ifstream log("debug.log");
        for (std::string line; std::getline(log, line);)
            if (line.rfind("Lobby:", 0) == 0) logged.push_back(line);
        EXPECT_EQ(logged, c.logged ? std::vector<std::string>{c.logged} : std::vector<std::string>{});
    }
}

// The latency a host tells the service is the time its call was in flight: the caller's
// absence, short of the call's limit or past it, is left out, and the time it polled counts.
TEST(LobbyHttp, TheLatencyIsTheTimeTheCallWasInFlight) {
    constexpr int64_t kPolledMs = 30;
    const struct {
        const char* what;
        int64_t awayMs;  // the caller's absence while the call is under way
    } cases[] = {
        {"no absence", 0},
        {"an absence within the limit", kLobbyKitEventsMs - 200},
        {"an absence past the limit", 2 * kLobbyKitEventsMs},
    };
    static_assert(kLobbyKitEventsMs - 200 > plat::HttpPost::kAwayAfterMs);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RequestClock clock;
        OneRequestService service(TestPort(14));
        ASSERT_TRUE(service.Listening());
        LobbyKit_SetEndpoint("http://127.0.0.1:" + std::to_string(TestPort(14)));
        LobbyHttp http;
        LobbyAnswer answer;
        ASSERT_TRUE(LobbyHttp_Start(&http, "available", lobbywire::Form({{"game", "vornak"}}), kLobbyKitEventsMs));
        ASSERT_TRUE(service.TakeRequest([&] { ASSERT_EQ(LobbyHttp_Poll(&http, &answer), 0); }));
        clock.ms += c.awayMs;
        ASSERT_EQ(LobbyHttp_Poll(&http, &answer), 0);
        for (int64_t ms = 0; ms < kPolledMs; ms += 10) {
            clock.ms += 10;
            ASSERT_EQ(LobbyHttp_Poll(&http, &answer), 0);
        }
        ASSERT_NO_FATAL_FAILURE(service.Answer("HTTP/1.1 200 OK\r\nContent-Length: 5\r\nConnection: close\r\n\r\nok 2\n"));
        int32_t result = 0;
        ASSERT_TRUE(WaitUntil([&] { return (result = LobbyHttp_Poll(&http, &answer)) != 0; }));
        EXPECT_EQ(result, 1);
        EXPECT_EQ(http.lastCallMs, kPolledMs);
    }
}

}  // namespace
