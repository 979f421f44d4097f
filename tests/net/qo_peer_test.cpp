/*
 * Runs the global peer functions through three stages: before any session, as a host and as a
 * joiner. Hosting swaps the held transport for a CQDPHost, while the joining test builds its own
 * host beside the global peer so that both ends live in one process. Log files written to the
 * working directory are read back as evidence of the switches. Each test that opens a session ends
 * with qoPeer_Close, since the peer is shared by the whole process.
 */
#include "net/qo_peer.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>

#include "tests/support/test_ports.h"
#include "tests/support/wait_until.h"

namespace {

// A file that cannot be opened gives an empty string, so a search for wanted text fails but a
// search for unwanted text passes.
std::string ReadFile(const char* name) {
    std::ifstream f(name);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// Matches one line such as "05 12:34:56>  text", with two blanks after the bracket. The dot does
// not match a newline, so regex_match rejects text that still holds one.
const std::regex kStampedLine(R"(\d\d \d\d:\d\d:\d\d>  .*)");

}  // namespace

TEST(QoPeer, HoldsOneTransportFromTheStart) {
    ASSERT_NE(qoPeer_GetTransport(), nullptr);
    EXPECT_FALSE(qoPeer_CancelEnumHosts());  // no peer object yet
    EXPECT_FALSE(qoPeer_HasSystemMessage());
    EXPECT_EQ(qoPeer_GetSystemMessage(nullptr), 0);
    QDPConnectionInfo info{};
    // The failed lookup returns 1 yet leaves the last result at 0, so there is no error text
    // either.
    EXPECT_EQ(qoPeer_GetConnectionInfo(0, &info), 1);
    EXPECT_EQ(qoPeer_LastResult(), 0);
    EXPECT_EQ(qoPeer_GetLastErrorText(), nullptr);
}

TEST(QoPeer, HostingSwitchesLogsAndKeepsTheHost) {
    uint16_t port = TestPort(0);
    plat::Peer_SetBroadcastAddress("127.0.0.1");  // the local network of a test is loopback
    qoPeer_SetPort(port);
    ASSERT_EQ(qoPeer_InitPeer(), 0);
    EXPECT_NE(ReadFile("QONE_debug.log").find("New Logfile Start"), std::string::npos);
    EXPECT_EQ(qoPeer_EnumAvailableHost("", 0), 0);  // answers come later
    EXPECT_TRUE(qoPeer_CancelEnumHosts());

    ASSERT_EQ(qoPeer_HostSession("Hosted VX5150 1.60K", "Hoster", "qerb", port, false), 0);
    EXPECT_EQ(qoPeer_GetLastErrorText(), nullptr);
    CQDPPeer* t = qoPeer_GetTransport();
    ASSERT_NE(dynamic_cast<CQDPHost*>(t), nullptr);
    EXPECT_NE(ReadFile("QONE_debug.log").find("Switching Log to: QONE_host.log"), std::string::npos);
    std::string hostLog = ReadFile("QONE_host.log");
    EXPECT_EQ(hostLog.find("New Logfile Start"), std::string::npos);
    std::stringstream lines(hostLog);
    std::string first;
    // getline drops the newline, which kStampedLine could not match. An absent or empty log would
    // fail here, although it passes the check above.
    std::getline(lines, first);
    EXPECT_TRUE(std::regex_match(first, kStampedLine)) << first;
    EXPECT_NE(first.find("Entering Log from QONE_debug.log"), std::string::npos);

    ASSERT_TRUE(qoPeer_HasSystemMessage());
    const uint8_t* header = nullptr;
    ASSERT_EQ(qoPeer_GetSystemMessage(&header), 4);
    EXPECT_EQ(qoPeer_GetLocalPlayerId(), qoPeer_GetHostPlayerId());
    EXPECT_EQ(qoPeer_GetPlayerName(qoPeer_GetLocalPlayerId()), "Hoster");
    EXPECT_EQ(qoPeer_GetPlayerName(12345), "");

    EXPECT_EQ(qoPeer_InitPeer(), 0);  // a host stays held and is initialised again
    EXPECT_EQ(qoPeer_GetTransport(), t);
    EXPECT_EQ(qoPeer_Close(), 0);
}

TEST(QoPeer, JoiningSwitchesToThePlayerLogAndNamesFailures) {
    uint16_t port = TestPort(1);
    // A second transport in the same process plays the remote side, leaving the global one free to
    // join.
    CQDPHost host;
    ASSERT_EQ(host.Initialize(), 0);
    host.SetOwnPlayerName("Elsewhere");
    host.SetSessionName("Remote VX5150 1.60K");
    host.SetRemotePort(port);
    host.SetLocalPort(port);
    ASSERT_EQ(host.Host(nullptr, "qerb"), 0);

    qoPeer_SetPort(port);
    ASSERT_EQ(qoPeer_InitPeer(), 0);
    EXPECT_LE(qoPeer_EnumAvailableHost("127.0.0.1", 0), 1);  // an answer may already be in
    std::vector<std::string> names;
    std::vector<QDPGuid> guids;
    std::vector<int32_t> counts;
    ASSERT_TRUE(WaitUntil([&] {
        qoPeer_UpdateHostList();
        return qoPeer_GetHostList(&names, &guids, &counts) == 1;
    }));
    EXPECT_EQ(names[0], "Remote VX5150 1.60K");
    EXPECT_EQ(counts[0], 1);

    uint8_t join[8] = {};
    // The host was opened with "qerb", so this password is refused. The attempt still moves
    // logging to the player log.
    EXPECT_FALSE(qoPeer_Connect("Me", "bad", guids[0], 8, join));
    EXPECT_STREQ(qoPeer_GetLastErrorText(), "DPNERR_INVALIDPASSWORD");
    EXPECT_NE(ReadFile("QONE_player.log").find("Entering Log from QONE_debug.log"), std::string::npos);
    ASSERT_EQ(qoPeer_Close(), 0);
    ASSERT_EQ(qoPeer_InitPeer(), 0);
    qoPeer_EnumAvailableHost("127.0.0.1", 0);
    // The peer was closed and initialised again, so the guid for the next join is taken from a new
    // enumeration.
    ASSERT_TRUE(WaitUntil([&] { return qoPeer_GetHostList(nullptr, &guids, nullptr) == 1; }));
    EXPECT_TRUE(qoPeer_Connect("Me", "qerb", guids[0], 8, join));
    EXPECT_EQ(qoPeer_GetLastErrorText(), nullptr);

    // Each join starts the player log afresh.
    std::string playerLog = ReadFile("QONE_player.log");
    EXPECT_TRUE(std::regex_match(playerLog, std::regex(R"(\d\d \d\d:\d\d:\d\d>  Entering Log from QONE_player.log\n)")))
        << playerLog;

    QDPConnectionInfo info{};
    EXPECT_EQ(qoPeer_GetConnectionInfo(qoPeer_GetHostPlayerId(), &info), 0);
    const char hello[] = "plepo";
    // sizeof(hello) is 6, five letters and the terminator, which lets the payload be compared as a
    // C string below.
    EXPECT_EQ(qoPeer_SendGuaranteed(qoPeer_GetHostPlayerId(), 1013, hello, sizeof(hello), 2, false, 0), 0);
    ASSERT_TRUE(WaitUntil([&] { return host.GameQueueCount() == 1; }));
    QDPReceiveRecord* r = host.GetNextMessage();
    EXPECT_EQ(r->header.type, 1013);
    EXPECT_EQ(static_cast<uint32_t>(r->header.sender), qoPeer_GetLocalPlayerId());
    EXPECT_STREQ(reinterpret_cast<const char*>(r->payload), "plepo");
    EXPECT_EQ(qoPeer_Close(), 0);
}
