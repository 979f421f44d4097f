// A long network game for finding what only shows over time: a host and its joiners (eight
// players unless told otherwise), each in a process of its own as in the network game tests,
// walk, run and turn in small squares, strike at whatever comes near and chat now and then,
// for the minutes asked. At the end every process has logged its traffic figures ("NET STATS"
// lines); the test prints them as one table. scripts/soak builds and runs it; it is no part of
// the test suite (its program is not given to ctest).
//
// Settings: VORNAK_SOAK_MINUTES (default 2), VORNAK_SOAK_PLAYERS (2 to 8, default 8).
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "net/net_state.h"
#include "tests/support/game_run.h"
#include "tests/support/net_game.h"
#include "tests/support/test_paths.h"
#include "tests/support/test_ports.h"

namespace {

// The replays pace themselves on the wall clock: a round of play takes kRoundPasses passes,
// then waits until its kRoundMs have passed since the replay's start (the main menu: the
// front end takes the first round's time or some of it). Eight processes on
// a loaded machine of eight cores play about fifteen passes a second each; a machine slower
// than kRoundPasses passes in kRoundMs runs late by what it lacks (the report shows the run's
// length).
constexpr int kRoundPasses = 120;
constexpr int kRoundMs = 12000;
// The host stays this long after the joiners' last round, and a few hundred passes more, so
// that it leaves last.
constexpr int kHostStaysMs = 45000;
constexpr int kHostStaysPasses = 300;

constexpr int kKeyW = 17, kKeyEnter = 28, kKeyCapsLock = 0x3A, kKeyStrike = 0x4F;

int SettingOr(const char* name, int fallback) {
    const char* v = std::getenv(name);
    return v && *v ? std::atoi(v) : fallback;
}

std::string At(int pass, const std::string& event) { return std::to_string(pass) + " " + event + "\n"; }
std::string Press(int pass, int key, int hold = 2) {
    return At(pass, "key " + std::to_string(key) + " down") + At(pass + hold, "key " + std::to_string(key) + " up");
}

// One round of player `who` starting at pass `at`: run lock toggled every other round (so
// the squares alternate walking and running), a square of four sides, three strikes, and
// every third round (shifted by player) a chat line. The first round has none: the heroes
// walk into the building's gate in it, and a spoke change closes an open chat line, after
// which the replay's Return presses would open each line where they should close it (the
// line then stays open, the world running, until the next round of chat).
std::string Round(int at, int round, int who, const std::string& name) {
    std::string r;
    if (round % 2 == 1) r += Press(at + 2, kKeyCapsLock);
    // The square: forward a while, a quarter turn (about a fifth of a degree a pixel); the
    // players turn alternately left and right.
    const int turn = who % 2 == 0 ? 450 : -450;
    for (int side = 0; side < 4; ++side) {
        const int s = at + 6 + side * 18;
        r += Press(s, kKeyW, 12) + At(s + 14, "move " + std::to_string(turn) + " 0");
    }
    for (int k = 0; k < 3; ++k) r += Press(at + 78 + k * 6, kKeyStrike);
    if (round > 0 && (round + who) % 3 == 0)
        r += Press(at + 96, kKeyEnter) + At(at + 98, "wait typing 1 200") +
             At(at + 100, "text " + name + " round " + std::to_string(round)) +
             Press(at + 104, kKeyEnter);
    return r;
}

std::string Replay(int who, const std::string& name, int rounds, bool host) {
    std::string r = "1 draw off\n";
    int at = 5;
    for (int round = 0; round < rounds; ++round, at += kRoundPasses) {
        r += Round(at, round, who, name);
        r += At(at + kRoundPasses - 1, "clock " + std::to_string((round + 1) * kRoundMs));
    }
    if (host) {
        r += At(at, "clock " + std::to_string(rounds * kRoundMs + kHostStaysMs));
        at += kHostStaysPasses;
    }
    return r + At(at + 2, "quit");
}

// One "NET STATS: player" line read back, with its peers' transport figures summed.
struct Figures {
    bool found = false;
    unsigned id = 0;
    int host = 0;
    unsigned sent = 0, received = 0, gateDrops = 0, refused = 0, removed = 0, lost = 0, largestMs = 0;
    unsigned packetsSent = 0, packetsReceived = 0, retried = 0, dropped = 0;
};

Figures Read(const vxtest::GameRun& run) {
    Figures f;
    for (const std::string& line : run.log) {
        const size_t at = line.find("NET STATS: ");
        if (at == std::string::npos) continue;
        const char* s = line.c_str() + at;
        unsigned id = 0, sent = 0, received = 0, drops = 0, ps = 0, pr = 0, retried = 0, dropped = 0;
        if (std::sscanf(s,
                        "NET STATS: player 0x%x host %d sent %u received %u gate drops %u refused %u removed %u "
                        "lost %u largest frame %u ms",
                        &f.id, &f.host, &f.sent, &f.received, &f.gateDrops, &f.refused, &f.removed, &f.lost,
                        &f.largestMs) == 9) {
            f.found = true;
        } else if (std::sscanf(s,
                               "NET STATS: peer 0x%x sent %u received %u gate drops %u packets sent %u received %u "
                               "retried %u dropped %u",
                               &id, &sent, &received, &drops, &ps, &pr, &retried, &dropped) == 8) {
            f.packetsSent += ps;
            f.packetsReceived += pr;
            f.retried += retried;
            f.dropped += dropped;
        }
    }
    return f;
}

}  // namespace

TEST(NetSoak, PlayersWalkFightAndChatForTheMinutesAsked) {
    const int minutes = SettingOr("VORNAK_SOAK_MINUTES", 2);
    const int players = SettingOr("VORNAK_SOAK_PLAYERS", kMaxNetPlayers);
    ASSERT_GE(minutes, 1);
    ASSERT_TRUE(players >= 2 && players <= kMaxNetPlayers) << "VORNAK_SOAK_PLAYERS: 2 to " << kMaxNetPlayers;
    const int rounds = minutes * 60000 / kRoundMs;
    const uint16_t port = TestPort(0);
    const char* names[kMaxNetPlayers] = {"Hela", "Ann", "Bob", "Cara", "Dun", "Eda", "Finn", "Gro"};

    std::vector<vxtest::GameRunOptions> games;
    for (int who = 0; who < players; ++who) {
        const int heroClass = who % 2 == 0 ? 1 : 2;
        games.push_back(who == 0 ? vxtest::NetHostOptions(port, players, names[who], heroClass)
                                 : vxtest::NetJoinerOptions(port, names[who], heroClass));
        vxtest::SetWorldReplay(&games.back(), Replay(who, names[who], rounds, who == 0));
        // Every process may run late on a loaded machine; the join and the world's entry take
        // a few minutes at most.
        games.back().timeoutMs = (minutes * 60 + 600) * 1000;
    }
    const auto start = std::chrono::steady_clock::now();
    const std::vector<vxtest::GameRun> runs = vxtest::RunGames(games);
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start);

    // The logs are kept for reading after the run.
    const std::string kept = std::string(vxtest::kTestOutput) + "/soak";
    std::filesystem::create_directories(kept);
    std::printf("\nSoak: %d players, %d minutes asked, %lld s from start to the last exit\n", players, minutes,
                static_cast<long long>(seconds.count()));
    std::printf("%-5s %-6s %4s %9s %9s %5s %5s %5s %5s %9s %9s %7s %7s %8s\n", "who", "role", "exit", "sent",
                "received", "gate", "refus", "remov", "lost", "pkts out", "pkts in", "retried", "dropped",
                "frame ms");
    for (size_t i = 0; i < runs.size(); ++i) {
        const vxtest::GameRun& run = runs[i];
        std::error_code ec;
        std::filesystem::copy_file(run.dir + "/debug.log", kept + "/" + names[i] + ".log",
                                   std::filesystem::copy_options::overwrite_existing, ec);
        const Figures f = Read(run);
        std::printf("%-5s %-6s %4d %9u %9u %5u %5u %5u %5u %9u %9u %7u %7u %8u\n", names[i],
                    i == 0 ? "host" : "joiner", run.timedOut ? -1 : run.exitCode, f.sent, f.received, f.gateDrops,
                    f.refused, f.removed, f.lost, f.packetsSent, f.packetsReceived, f.retried, f.dropped,
                    f.largestMs);
        EXPECT_FALSE(run.timedOut) << names[i] << "\n" << run.report();
        EXPECT_EQ(run.exitCode, 0) << names[i] << "\n" << run.report();
        EXPECT_GE(run.find("LOAD SEGMENT: 0 DONE!"), 0) << names[i] << "\n" << run.report();
        EXPECT_TRUE(f.found) << names[i] << ": no NET STATS line\n" << run.report();
    }
    std::printf("Logs: %s\n", kept.c_str());
}
