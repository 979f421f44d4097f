// A host's window closed in a network game with a joiner in the world: the host keeps its
// world running until the joiner has left, as its game menu's quit does, and only then tears
// it down; a joiner that never leaves is given up after the session's silence limit.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "tests/support/game_run.h"
#include "tests/support/net_game.h"
#include "tests/support/test_ports.h"

using vxtest::GameRun;
using vxtest::GameRunOptions;

namespace {

std::string At(int pass, const std::string& event) { return std::to_string(pass) + " " + event + "\n"; }
// The replay holds at `pass` until `condition` gives its value; the run's limit ends a wait
// that is never met.
std::string Wait(int pass, const std::string& condition) { return At(pass, "wait " + condition + " 1000000000"); }

// The host (Hela) and the joiner `joinerName` wait until both heroes are in the world; the
// host plays `host` (from its third pass in the world on) and its window closes on its 20th,
// while the joiner plays `joiner` (from its third on). `env` goes to both games. Every game ran
// to its normal end.
std::vector<GameRun> CloseTheHostsWindow(const char* joinerName, const std::string& host, const std::string& joiner,
                                         const std::map<std::string, std::string>& env = {}) {
    const std::string in = Wait(2, "party 2") + Wait(2, "inworld 2");
    const uint16_t port = TestPort(0);
    std::vector<GameRunOptions> games = {vxtest::NetHostOptions(port, 2, "Hela"),
                                         vxtest::NetJoinerOptions(port, joinerName)};
    vxtest::SetWorldReplay(&games[0], "1 draw off\n" + in + host + At(20, "quit"));
    vxtest::SetWorldReplay(&games[1], "1 draw off\n" + in + joiner);
    for (GameRunOptions& game : games)
        for (const auto& [name, value] : env) game.env[name] = value;
    std::vector<GameRun> runs = vxtest::RunGames(games);
    EXPECT_EQ(runs.size(), 2u);
    for (const GameRun& run : runs) {
        EXPECT_FALSE(run.timedOut) << run.report();
        EXPECT_EQ(run.exitCode, 0) << run.report();
    }
    return runs;
}

}  // namespace

TEST(NetClose, AHostWhoseWindowClosesTakesInItsJoinersLeaveBeforeItsWorldGoes) {
    // The host sends Ann out of the world and waits for her leave; she comes to the main menu
    // and quits there.
    const auto runs = CloseTheHostsWindow("Ann", "", Wait(21, "menu 1") + At(22, "quit"));
    ASSERT_EQ(runs.size(), 2u);
    const GameRun& host = runs[0];
    // The host took in Ann's leave, and took her hero out of its world, before it was alone.
    EXPECT_TRUE(vxtest::LogHasPrefixesInOrder(
        host, {"*RETURN TO TOWN* HOST PLAYER LEAVING...", "HOST RECEIVE ProcMsg_PCEXIT( ",
               "HOST SEND NetMsg_DELPARTY( ", "HOST ALONE: READY TO RETURN TO TOWN", "RETURN TO TOWN: SPOKE UNLOADED",
               "End of VORNAK (Status = 0)"}))
        << host.logText();
    EXPECT_EQ(host.find("ZORN4: ERROR - PCEXIT Controller Not In Spoke!"), -1) << host.logText();
    // Ann's leave was answered: the host took her party out of the world while her spoke
    // was still loaded.
    EXPECT_TRUE(vxtest::LogHasPrefixesInOrder(runs[1], {"*RETURN TO TOWN* REMOTE PLAYER LEAVING (WAIT DELPARTY)",
                                                        "RECEIVE ProcMsg_DELPARTY( ", "RETURN TO TOWN: SPOKE UNLOADED"}))
        << runs[1].logText();
}

TEST(NetClose, AHostWhoseWindowClosesGivesUpOnAJoinerThatNeverLeaves) {
    // Once both heroes are in, Bob says a chat line and stops answering on the next pass, before
    // his game reads another message: his game holds still, his connection stays open. The
    // host's window closes once it heard him; the host waits for Bob's leave no longer than the
    // session's silence limit (shortened here), then tears its world down and ends. Bob holds
    // still until the host's departure reaches his session (at the latest for his freeze's
    // limit, a wait that fails the test), finds himself alone and quits.
    // The host's wait counts the game's own clock, 16 ms a pass here and slower in slow
    // motion, so on a loaded machine in the checked build its 30 s of game time took over four
    // minutes of the wall clock: Bob's freeze holds almost as long as his game may run.
    constexpr int kLimitMs = 30000, kFreezeLimitMs = 540000;
    const std::string frozen = At(3, "key 28 down") + At(5, "key 28 up") + Wait(7, "typing 1") +
                               At(13, "text frozen") + At(23, "key 28 down") +
                               Wait(24, "freeze:" + std::to_string(kFreezeLimitMs) + " 1") + At(25, "key 28 up") +
                               Wait(26, "world 0") + At(27, "quit");
    const auto runs = CloseTheHostsWindow("Bob", Wait(3, "chat 1"), frozen,
                                          {{"VORNAK_NET_SILENCE_MS", std::to_string(kLimitMs)}});
    ASSERT_EQ(runs.size(), 2u);
    const GameRun& host = runs[0];
    EXPECT_TRUE(vxtest::LogHasPrefixesInOrder(host, {"*RETURN TO TOWN* HOST PLAYER LEAVING...",
                                                     "HOST ALONE: READY TO RETURN TO TOWN",
                                                     "RETURN TO TOWN: SPOKE UNLOADED", "End of VORNAK (Status = 0)"}))
        << host.logText();
    EXPECT_FALSE(vxtest::LogHasPrefixesInOrder(host, {"HOST RECEIVE ProcMsg_PCEXIT( "})) << "Bob never left";
    EXPECT_TRUE(vxtest::LogHasPrefixesInOrder(runs[1], {"REPLAY: FREEZE ENDED AFTER "})) << runs[1].logText();
}
