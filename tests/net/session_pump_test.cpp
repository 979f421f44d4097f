// The session pump and the join handshake over real loopback sessions: a session is joined
// only when its name ends with the version string and the join record matches the build; the
// host admits a joiner with 1012 and a greeting, refuses one with 1014 when its table is full
// or the game has started; a refusal is acted on after the frame's other messages; handshake
// messages count only from their side; a host migration ends the session.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "net/front_end_services.h"
#include "net/front_end_status.h"
#include "net/lobby_client.h"
#include "net/msg_types.h"
#include "net/net_session.h"
#include "net/net_state.h"
#include "net/qo_peer.h"
#include "net/session_events.h"
#include "net/session_join.h"
#include "render/string_files.h"
#include "shell/byte_io.h"
#include "shell/entry.h"
#include "tests/support/service_calls.h"
#include "tests/net/loopback_session.h"
#include "tests/net/net_msg_build.h"
#include "tests/support/msg_probe.h"
#include "tests/support/test_ports.h"
#include "tests/support/wait_until.h"
#include "tools/kit/datakit.h"
#include "tools/kit/text_files.h"

namespace {

constexpr char kSessionName[] = "Pump test VX5150 1.60K";

void LoadTexts() {
    std::string error;
    ASSERT_TRUE(kit::WriteFileBytes(".", "Z4STRING.DAT", kit::StringFileBytes(kit::DemoSystemStrings()), &error));
    SysString_Free();
    LoadSTRINGS();
}

// The front end's status box, oldest line first (the box keeps five).
std::vector<std::string> StatusLines() {
    std::vector<std::string> lines;
    for (const auto& line : gStatusBoxLines)
        if (line[0]) lines.emplace_back(line);
    return lines;
}

// Forgets the noted calls and the status lines so far.
void ClearNotes() {
    ServiceCall_Clear();
    FrontEnd_ClearStatusBox();
}

std::vector<uint8_t> JoinRecordBytes(uint32_t magic, int32_t version) {
    ByteWriter w;
    w.u32(magic);
    w.i32(version);
    return w.data();
}

std::unique_ptr<CQDPHost> StartTestHost(uint16_t port) {
    return nettest::StartLoopbackHost(port, kSessionName, &Multi_CheckJoinUserData);
}

std::vector<uint8_t> OwnJoinRecord() {
    const JoinUserData d = Multi_MakeJoinUserData();
    return JoinRecordBytes(d.magic, d.version);
}

struct Taken {
    int32_t type, sender;
    std::vector<uint8_t> payload;
};
// Moves what arrived at `peer` into `out`.
void TakeAll(CQDPPeer* peer, std::vector<Taken>* out) {
    while (peer->GameQueueCount() > 0) {
        const QDPReceiveRecord* r = peer->GetNextMessage();
        out->push_back({r->header.type, r->header.sender,
                        std::vector<uint8_t>(r->payload, r->payload + r->header.length)});
    }
}
bool Has(const std::vector<Taken>& taken, int32_t type) {
    for (const Taken& t : taken)
        if (t.type == type) return true;
    return false;
}

class SessionPump : public ::testing::Test {
protected:
    void SetUp() override {
        LoadTexts();
        Multi_ResetNetState();
        ClearNotes();
        gFrontEndActive = 1;
        gNetConnectionPage = nullptr;
        gFrontEndClosing = 0;
        port = TestPort(0);
        gNetPort = port;
        qoPeer_SetPort(port);
    }
    void TearDown() override {
        gFrontEndActive = 0;
        NetSend_StopCapture();
        qoPeer_Close();
    }
    // The process's own peer joins `host`'s session through the enumerated list, as the
    // front end's join does, and takes the join's system messages.
    void JoinAsThisMachine() {
        ASSERT_EQ(qoPeer_InitPeer(), 0);
        qoPeer_EnumAvailableHost("127.0.0.1", 0);
        ASSERT_TRUE(WaitUntil([] {
            return qoPeer_GetHostList(&gSessionNames, &gSessionInstances, &gSessionPlayerCounts) > 0;
        }));
        std::strcpy(gNetPlayerName, "Traveller");
        ASSERT_TRUE(Multi_JoinSession(0));
        EXPECT_EQ(gNetState.sessionOpen, 1);
        EXPECT_EQ(gNetState.isHost, 0);
        // The connection result, then one arrival per player (host first, this machine last).
        ASSERT_TRUE(WaitUntil([] {
            Multi_CheckForMessages();
            for (const std::string& line : StatusLines())
                if (line == "Traveller has joined the session.") return true;
            return false;
        }));
        gNetState.running = 1;
    }
    uint16_t port = 0;
};

}  // namespace

TEST_F(SessionPump, TheJoinRecordMustCarryThisBuildsMagicAndVersion) {
    const JoinUserData own = Multi_MakeJoinUserData();
    EXPECT_EQ(own.magic, kJoinMagic);
    EXPECT_EQ(static_cast<uint32_t>(own.version) >> 24, static_cast<uint8_t>(gLanguage));
    struct Case {
        std::vector<uint8_t> bytes;
        bool null;
        uint32_t expected;
    };
    const std::vector<uint8_t> good = JoinRecordBytes(own.magic, own.version);
    const Case cases[] = {
        {good, false, 0},
        {JoinRecordBytes(own.magic ^ 1, own.version), false, 1},
        {JoinRecordBytes(own.magic, own.version ^ 0x100), false, 1},
        {std::vector<uint8_t>(good.begin(), good.begin() + 4), false, 1},  // cut short
        {{}, false, 1},
        {good, true, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Multi_CheckJoinUserData(static_cast<uint32_t>(c.bytes.size()), c.null ? nullptr : c.bytes.data()),
                  c.expected);
    // Another language of the same build is another version.
    const char language = gLanguage;
    gLanguage = language == 'E' ? 'G' : 'E';
    EXPECT_EQ(Multi_CheckJoinUserData(8, good.data()), 1u);
    gLanguage = language;

    // Over loopback: the host's test refuses a joiner of another build before it is a player.
    auto host = StartTestHost(port);
    int32_t result = 0;
    auto stranger = nettest::JoinLoopbackSession(port, "Stranger", JoinRecordBytes(own.magic, own.version + 1), &result);
    EXPECT_EQ(result, DPNERR_HOSTREJECTEDCONNECTION);
    auto friendly = nettest::JoinLoopbackSession(port, "Friend", good, &result);
    EXPECT_EQ(result, DPN_OK);
}

TEST_F(SessionPump, OnlyASessionNamedWithTheVersionStringIsJoined) {
    struct Case {
        const char* name;
        bool joinable;
    };
    for (const Case c : {Case{"Hosted VX5150 1.60K", true}, Case{"VX5150 1.60K", true},
                         Case{"Hosted VX5150 1.59K", false}, Case{"Hosted VX5150 1.60K (copy)", false},
                         Case{"1.60K", false}, Case{"", false}})
        EXPECT_EQ(Multi_SessionNameHasVersion(c.name), c.joinable) << c.name;

    // Another version's session: the text says so and no connection is tried (the join would
    // have opened the player log).
    gSessionNames = {"Hosted VX5150 1.59K"};
    gSessionInstances = {QDPGuid{}};
    gSessionPlayerCounts = {1};
    EXPECT_FALSE(Multi_JoinSession(0));
    EXPECT_FALSE(Multi_JoinSession(1));   // no such entry
    EXPECT_FALSE(Multi_JoinSession(-1));
    EXPECT_EQ(StatusLines(), (std::vector<std::string>{"That session belongs to another version of the game."}));
    EXPECT_EQ(std::fopen("QONE_player.log", "r"), nullptr);
    EXPECT_EQ(gNetState.sessionOpen, 0);

    // A session of this version is joined: the connection result gives this machine its id.
    auto host = StartTestHost(port);
    ClearNotes();
    JoinAsThisMachine();
    const int32_t ownId = static_cast<int32_t>(qoPeer_GetLocalPlayerId());
    ASSERT_NE(ownId, 0);
    EXPECT_EQ(gNetState.localPlayerId, ownId);
    const std::vector<std::string> lines = StatusLines();
    ASSERT_EQ(lines.size(), 3u) << ::testing::PrintToString(lines);
    // Players read names; the session's ids stay out of the lines.
    EXPECT_EQ(lines[0], "Connected to the session.");
    EXPECT_EQ(lines[1], "Host has joined the session.");
    EXPECT_EQ(lines[2], "Traveller has joined the session.");
}

TEST_F(SessionPump, TheHostAdmitsAJoinerAndRefusesANinthOrALateOne) {
    std::strcpy(gNetSessionName, kSessionName);
    std::strcpy(gNetPlayerName, "Hoster");
    ASSERT_TRUE(gNetworkConnectionPage.HostSession());
    EXPECT_EQ(gNetState.isHost, 1);
    gNetState.running = 1;
    EXPECT_EQ(Multi_CheckForMessages(), 1);  // the host's own arrival takes slot 0
    const int32_t hostId = static_cast<int32_t>(qoPeer_GetLocalPlayerId());
    ASSERT_NE(hostId, 0);
    EXPECT_EQ(gNetPlayerTable.playerId[0], hostId);
    EXPECT_EQ(gNetState.localPlayerId, hostId);
    EXPECT_EQ(Multi_CheckForMessages(), 0);  // nothing more

    struct Case {
        const char* what;
        int otherPlayers;  // players already in the table besides the host
        bool started;
        bool admitted;
    };
    int n = 0;
    for (const Case c : {Case{"room", 0, false, true}, Case{"full table", 7, false, false},
                         Case{"game started", 0, true, false}}) {
        SCOPED_TRACE(c.what);
        for (int slot = 1; slot < kMaxNetPlayers; ++slot)
            gNetPlayerTable.playerId[slot] = slot <= c.otherPlayers ? 0x7000 + slot : 0;
        gFrontEndClosing = c.started ? 1 : 0;
        const std::string name = "Arrival" + std::to_string(n++);
        auto joiner = nettest::JoinLoopbackSession(port, name.c_str(), OwnJoinRecord());
        const int32_t joinerId = static_cast<int32_t>(joiner->OwnPlayerId());
        ASSERT_TRUE(WaitUntil([] { return qoPeer_HasSystemMessage(); }));
        Multi_CheckForMessages();
        std::vector<Taken> taken;
        ASSERT_TRUE(WaitUntil([&] {
            TakeAll(joiner.get(), &taken);
            return c.admitted ? Has(taken, kHandshakeAdmitted) && Has(taken, Z4sys_netchat)
                              : Has(taken, kHandshakeRefused);
        }));
        EXPECT_EQ(Has(taken, kHandshakeAdmitted), c.admitted);
        EXPECT_EQ(Has(taken, kHandshakeRefused), !c.admitted);
        for (const Taken& t : taken) {
            EXPECT_EQ(t.sender, hostId);
            if (t.type == kHandshakeAdmitted || t.type == kHandshakeRefused) {
                EXPECT_EQ(std::string(reinterpret_cast<const char*>(t.payload.data()), t.payload.size()),
                          std::string("plepo", 6));
            }
            if (t.type == Z4sys_netchat) {
                EXPECT_EQ(std::string(reinterpret_cast<const char*>(t.payload.data() + 8)),
                          "Welcome to the session, " + name + "!");
            }
        }
        EXPECT_EQ(Multi_GetPlayerIndex(joinerId) >= 0, c.admitted);
        // The joiner goes; the host's table lets it go too.
        joiner.reset();
        ASSERT_TRUE(WaitUntil([] { return qoPeer_HasSystemMessage(); }));
        Multi_CheckForMessages();
        EXPECT_LT(Multi_GetPlayerIndex(joinerId), 0);
    }
}

TEST_F(SessionPump, ARefusalIsActedOnAfterTheFramesOtherMessages) {
    auto host = StartTestHost(port);
    JoinAsThisMachine();
    gNetConnectionPage = &gNetworkConnectionPage;
    const uint32_t ownId = qoPeer_GetLocalPlayerId();
    vxtest::MsgProbe options(Z4sys_multiops, 12, 2);
    // The refusal arrives first (and at the handshake's priority), two game messages after it.
    ASSERT_EQ(host->SendTo(ownId, kHandshakeRefused, kHandshakeWord, sizeof kHandshakeWord, 2, true, false, 0), 0);
    for (int32_t v : {1, 2}) {
        nettest::MsgBuilder m(Z4sys_multiops, 0);
        m.i32(v);
        ASSERT_EQ(host->SendTo(ownId, Z4sys_multiops, m.data(), 12, 1, true, false, 0), 0);
    }
    ASSERT_TRUE(WaitUntil([] { return qoPeer_GetTransport()->GameQueueCount() == 3; }));
    ClearNotes();
    EXPECT_EQ(Multi_CheckForMessages(), 1);
    EXPECT_EQ(ServiceCall_Lines(),
              (std::vector<std::string>{"Probe" + std::to_string(Z4sys_multiops) + "(0, 1)",
                                        "Probe" + std::to_string(Z4sys_multiops) + "(0, 2)"}));
    EXPECT_EQ(StatusLines(), (std::vector<std::string>{"You have left the session.", "Unable to join the session."}));
    EXPECT_EQ(gNetState.sessionEnded, 1);
    EXPECT_EQ(nettest::LogLinesWith("NET CHECKMSG GAMEMSG: PLAYER REJECT RECEIVED"), 1);
}

TEST_F(SessionPump, HandshakeMessagesCountOnlyFromTheirSide) {
    auto host = StartTestHost(port);
    JoinAsThisMachine();
    gNetConnectionPage = &gNetworkConnectionPage;
    const uint32_t ownId = qoPeer_GetLocalPlayerId();
    auto other = nettest::JoinLoopbackSession(port, "Other", OwnJoinRecord());
    ASSERT_TRUE(WaitUntil([] { return qoPeer_HasSystemMessage(); }));
    Multi_CheckForMessages();  // the other joiner's arrival
    // Another joiner forges the host's admission and refusal (the host passes them on, with
    // their true sender); the host sends a joiner's mode to a joiner.
    ASSERT_EQ(other->SendTo(ownId, kHandshakeAdmitted, kHandshakeWord, sizeof kHandshakeWord, 2, true, false, 0), 0);
    ASSERT_EQ(other->SendTo(ownId, kHandshakeRefused, kHandshakeWord, sizeof kHandshakeWord, 2, true, false, 0), 0);
    ASSERT_EQ(host->SendTo(ownId, kHandshakeMode, "NonGameSpy", 11, 2, true, false, 0), 0);
    ASSERT_TRUE(WaitUntil([] { return qoPeer_GetTransport()->GameQueueCount() == 3; }));
    NetSend_StartCapture();
    ClearNotes();
    EXPECT_EQ(Multi_CheckForMessages(), 1);
    EXPECT_TRUE(NetSend_Captured().empty());  // no answer to the forged admission
    EXPECT_EQ(gNetState.sessionEnded, 0);
    EXPECT_EQ(nettest::LogLinesWith("NET: dropped handshake message"), 3);
    EXPECT_EQ(nettest::LogLinesWith("PLAYER REJECT RECEIVED"), 0);

    // The host's own admission is answered with the joiner's mode.
    ASSERT_EQ(host->SendTo(ownId, kHandshakeAdmitted, kHandshakeWord, sizeof kHandshakeWord, 2, true, false, 0), 0);
    ASSERT_TRUE(WaitUntil([] { return qoPeer_GetTransport()->GameQueueCount() == 1; }));
    Multi_CheckForMessages();
    ASSERT_EQ(NetSend_Captured().size(), 1u);
    const NetSentMessage& answer = NetSend_Captured()[0];
    EXPECT_EQ(answer.dest, static_cast<int32_t>(host->OwnPlayerId()));
    EXPECT_EQ(answer.type, kHandshakeMode);
    EXPECT_EQ(answer.bytes, std::vector<uint8_t>({'N', 'o', 'n', 'G', 'a', 'm', 'e', 'S', 'p', 'y', 0}));
    gNetSessionRole = 5;  // joined through the lobby
    ASSERT_EQ(host->SendTo(ownId, kHandshakeAdmitted, kHandshakeWord, sizeof kHandshakeWord, 2, true, false, 0), 0);
    ASSERT_TRUE(WaitUntil([] { return qoPeer_GetTransport()->GameQueueCount() == 1; }));
    Multi_CheckForMessages();
    ASSERT_EQ(NetSend_Captured().size(), 2u);
    EXPECT_STREQ(reinterpret_cast<const char*>(NetSend_Captured()[1].bytes.data()), "GameSpy");
    gNetSessionRole = 0;
}

TEST_F(SessionPump, SystemMessagesEndTheSessionOrReportAsTheirKindSays) {
    // A host migration ends the session on the host and on a joiner alike.
    struct Migration {
        bool host;
        int32_t kind;
        const char* line;
    };
    for (const Migration c : {Migration{true, 0, "This machine is now the host (I am the host); the session ends."},
                              Migration{false, 1, "Another player is now the host (other host); the session ends."},
                              Migration{false, 9, "The session changed hosts and ends."}}) {
        Multi_ResetNetState();
        gNetState.running = 1;
        gNetState.isHost = c.host;
        ClearNotes();
        QDPHostMigrateRec rec{};
        rec.kind = c.kind;
        std::snprintf(rec.text, sizeof rec.text, "%s", c.kind == 0 ? "I am the host" : "other host");
        rec.newHostId = 77;
        uint8_t header[kQDPSystemHeaderMax] = {};
        std::memcpy(header, &rec, sizeof rec);
        EXPECT_TRUE(Multi_HandleSystemMessage(kQDPKindHostMigrate, header));
        EXPECT_EQ(gNetState.sessionEnded, 1);
        EXPECT_EQ(StatusLines(), std::vector<std::string>{c.line});
    }

    // Connection results.
    struct Result {
        int32_t code;
        bool refused;
        std::vector<std::string> lines;
    };
    const Result results[] = {
        {kQDPConnectOk, false, {"Connected to the session."}},
        {kQDPConnectHostRejected, true,
         {"Unable to join the session.", "That session belongs to another version of the game."}},
        {kQDPConnectInvalidPassword, true, {"Unable to join the session.", "Unable to join the session."}},
        {13, false, {"The session did not answer the join."}},
    };
    for (const Result& c : results) {
        Multi_ResetNetState();
        ClearNotes();
        Multi_OnConnectResult(c.code, 0x1234);
        EXPECT_EQ(gNetState.sessionEnded, c.refused ? 1 : 0) << c.code;
        EXPECT_EQ(gNetState.localPlayerId, c.code == 0 ? 0x1234 : 0);
        EXPECT_EQ(StatusLines(), c.lines) << c.code;
    }

    // A player leaving: a joiner that loses the host or itself leaves; others are reported.
    struct Removal {
        int32_t reason, id;
        bool ends;
        const char* line;
    };
    for (const Removal c : {Removal{1, 0x10, true, "Cara has left the session."},
                            Removal{2, 0x30, false, "Cara lost the connection."},
                            Removal{3, 0x20, true, "Cara left: the session was closed."},
                            Removal{4, 0x30, false, "Host removed player (Cara)"},
                            Removal{0, 0x99, false, "Cara is gone from the session."},
                            Removal{8, 0x30, false, "A player left the session."}}) {
        Multi_ResetNetState();
        gNetState.running = 1;
        gNetState.localPlayerId = 0x20;
        gNetPlayerTable.playerId[0] = 0x10;
        gNetPlayerTable.playerId[1] = 0x20;
        gNetPlayerTable.playerId[2] = 0x30;
        ClearNotes();
        Multi_OnPlayerRemoved(c.reason, c.id, "Cara");
        EXPECT_EQ(gNetState.sessionEnded, c.ends ? 1 : 0) << c.reason;
        EXPECT_EQ(StatusLines(), std::vector<std::string>{c.line});
    }
    // A kind the transport does not post is logged and not counted.
    uint8_t header[kQDPSystemHeaderMax] = {};
    EXPECT_FALSE(Multi_HandleSystemMessage(6, header));
    EXPECT_EQ(nettest::LogLinesWith("CNetworkConnectionPage::CheckForMessages() UNKNOWN MESSAGE RECEIVED"), 1);
}

TEST_F(SessionPump, ANameFromAPeerIsFilledInNeverUsedAsAFormat) {
    Multi_ResetNetState();
    gNetState.running = 1;
    ClearNotes();
    char name[kQDPNameChars];
    std::memset(name, 'n', sizeof name);  // no terminator inside the field
    std::memcpy(name, "%s%n%d", 6);
    QDPPlayerEnteredRec rec{};
    rec.playerId = 0x44;
    std::memcpy(rec.name, name, sizeof rec.name);
    uint8_t header[kQDPSystemHeaderMax] = {};
    std::memcpy(header, &rec, sizeof rec);
    EXPECT_TRUE(Multi_HandleSystemMessage(kQDPKindPlayerEntered, header));
    const std::vector<std::string> lines = StatusLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "%s%n%d" + std::string(kQDPNameChars - 7, 'n') + " has joined the session.");
}

TEST_F(SessionPump, ClosingRemovesEveryPlayerAndClearsTheFrontEndsFlags) {
    auto host = StartTestHost(port);
    JoinAsThisMachine();
    gNetPlayerTable.playerId[0] = static_cast<int32_t>(host->OwnPlayerId());
    gNetPlayerTable.playerId[3] = gNetState.localPlayerId;
    gLobbyConnected = gLobbyBusy = gFrontEndClosing = 1;
    ASSERT_EQ(FrontEnd_StartTimer(kConnectWaitTimerId, 1000, [](uint32_t, uint32_t) {}), 5u);
    gLobbyGameLines = {"a game (2)"};
    ClearNotes();
    Multi_CloseSession();
    EXPECT_FALSE(plat::PumpTimer_Running(kConnectWaitTimerId));
    EXPECT_TRUE(gLobbyGameLines.empty());  // the lobby's rooms were left and its lines emptied
    EXPECT_EQ(Multi_GetPlayerCount(), 0);
    EXPECT_EQ(gLobbyConnected + gLobbyBusy + gFrontEndClosing, 0);
    EXPECT_EQ(gConnectWaitTimer, 0u);
    EXPECT_EQ(gNetState.sessionOpen, 0);
    EXPECT_FALSE(qoPeer_GetTransport()->SessionOpen());
    // The host hears the joiner go.
    std::vector<int32_t> kinds;
    ASSERT_TRUE(WaitUntil([&] {
        while (host->SystemQueueCount() > 0) kinds.push_back(host->TakeSystemMessage(nullptr));
        return !kinds.empty() && kinds.back() == kQDPKindPlayerLeft;
    }));
}
