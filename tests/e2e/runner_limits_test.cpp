// The runner's limits as RunGame and RunGames check them before each start: the games of a
// test, one after another at their own limits, end inside the time its runner gives it, and
// only a test holding the network lock starts several games at once.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/game_run.h"
#include "tests/support/net_game.h"
#include "tests/support/runner_limits.h"

using vxtest::CheckRunnerLimits;
using vxtest::GameRunOptions;

namespace {

// Builds the games of one start: `count` copies of one option set that differ from the defaults
// only in their time limit, in milliseconds.
std::vector<GameRunOptions> Games(int count, int timeoutMs) {
    GameRunOptions g;
    g.timeoutMs = timeoutMs;
    return std::vector<GameRunOptions>(static_cast<size_t>(count), g);
}

}  // namespace

TEST(RunnerLimits, TheGamesOfATestEndByTheirOwnLimitsInsideTheRunnersAndOnlyALockedTestStartsSeveral) {
    const auto net = [](int count) { return Games(count, vxtest::kNetGameTimeoutMs); };
    // One start: the games launched together, the runner's limit and network lock as text, and
    // whether the start must be allowed. The limit is in seconds while the games' own are in
    // milliseconds, so a 300000 ms game under "300" uses up the whole limit and is refused. Null
    // for both stands for a run without a runner.
    struct Step {
        std::vector<GameRunOptions> games;
        const char* limit;
        const char* lock;
        bool fine;
    };
    // Steps of a case run in order and add up. In "a third game in a row" 600 s and 280 s pass
    // under 1000 s, but 60 s more is refused although the sum is only 940 s: the games must end
    // with time to spare, not just within the limit.
    const struct {
        const char* what;
        std::vector<Step> steps;
    } cases[] = {
        {"a single game within a suite's 300 s", {{Games(1, 240000), "300", "0", true}}},
        {"a game as long as the runner's limit", {{Games(1, 300000), "300", "0", false}}},
        {"a long game and a short one in a row", {{Games(1, 600000), "1000", "0", true}, {Games(1, 280000), "1000", "0", true}}},
        {"a third game in a row", {{Games(1, 600000), "1000", "0", true}, {Games(1, 280000), "1000", "0", true},
                                   {Games(1, 60000), "1000", "0", false}}},
        {"a network game under the 300 s replayed tests once had", {{net(3), "300", "1", false}}},
        {"two network games in a row", {{net(3), "1300", "1", true}, {net(2), "1300", "1", true}}},
        {"three network games in a row", {{net(3), "1300", "1", true}, {net(3), "1300", "1", true},
                                          {net(3), "1300", "1", false}}},
        {"several games at once without the lock", {{net(2), "1000", "0", false}}},
        {"one game without the lock", {{net(1), "1000", "0", true}}},
        {"a run by hand", {{net(3), nullptr, nullptr, true}, {net(3), nullptr, nullptr, true}, {net(3), nullptr, nullptr, true}}},
    };
    for (const auto& c : cases) {
        // Starts at zero for each case and is carried through its steps; declared inside the step
        // loop, it would make every start look like the test's first.
        long long spent = 0;
        for (size_t i = 0; i < c.steps.size(); ++i) {
            const Step& s = c.steps[i];
            // An empty string means the start is allowed; otherwise the text says why not and ends
            // up in the failure message.
            const std::string wrong = CheckRunnerLimits(s.games, s.limit, s.lock, &spent);
            EXPECT_EQ(wrong.empty(), s.fine) << c.what << ", start " << i << ": " << wrong;
        }
    }
}
