/*
 * Adds up the longest time a test's games may take and reports when that total could pass the
 * runner's limit, or when several games start without the network lock. CheckBeforeStart supplies
 * the environment settings and a running total; CheckRunnerLimits does the sums and returns the
 * complaints as text, empty when there are none.
 */
#include "tests/support/runner_limits.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "tests/support/game_run.h"

namespace vxtest {

std::string CheckRunnerLimits(const std::vector<GameRunOptions>& games, const char* limitSeconds,
                              const char* netLock, long long* spentMs) {
    // Games started together run side by side, so only the longest limit counts: limits of 60000
    // and 90000 ms add 90000 + 30000 = 120000 ms to the total.
    long long longest = 0;
    for (const GameRunOptions& g : games) longest = std::max<long long>(longest, g.timeoutMs);
    *spentMs += longest + kGameStartAllowanceMs;
    std::string wrong;
    if (limitSeconds) {
        const long long limitMs = std::atoll(limitSeconds) * 1000;
        // Reaching the limit exactly still passes: with "300", a total of 270000 ms plus the 30000
        // ms end allowance is accepted.
        if (*spentMs + kTestEndAllowanceMs > limitMs)
            wrong += "the test's games, one after another at their own limits, may take " +
                     std::to_string((*spentMs + kTestEndAllowanceMs) / 1000) + " s with the allowances, past the " +
                     std::to_string(limitMs / 1000) +
                     " s its runner gives it (a replayed game's test: tests/e2e_rules.cmake); its runner "
                     "would end it before a game could say what went wrong\n";
    }
    if (games.size() > 1 && netLock && std::strcmp(netLock, "1") != 0)
        wrong += "the test starts " + std::to_string(games.size()) +
                 " games at once without the network games' lock: a network game's test belongs to a "
                 "suite whose name begins with \"Net\" (tests/e2e_rules.cmake)\n";
    return wrong;
}

// Checks the games a test is about to start against what its runner told it.
void CheckBeforeStart(const std::vector<GameRunOptions>& games) {
    static long long s_spentMs = 0;  // this test's games so far: each test has a process of its own
    const std::string wrong =
        CheckRunnerLimits(games, std::getenv(kTestLimitSetting), std::getenv(kNetLockSetting), &s_spentMs);
    // ADD_FAILURE marks the test failed but does not leave it, so the caller goes on after this
    // returns.
    if (!wrong.empty()) ADD_FAILURE() << wrong;
}

}  // namespace vxtest
