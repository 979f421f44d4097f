// What the runner of a test (ctest for a replayed game, tests/e2e_rules.cmake; the suite runner
// for the rest, tests/support/test_main.cpp) tells it through its environment: how long it
// lets the test run, and whether the test holds the network lock. RunGame and RunGames check
// them before each game starts and fail the test clearly when its games could outlast the
// runner's limit, or when it starts several games at once without the lock. Run by hand, a
// test is told neither and checks neither.
#pragma once

#include <string>
#include <vector>

namespace vxtest {

struct GameRunOptions;

// Seconds the runner gives the whole test before it ends it.
constexpr const char* kTestLimitSetting = "VORNAK_TEST_LIMIT_S";
// "1" when the test holds the lock of the network games, "0" when it does not.
constexpr const char* kNetLockSetting = "VORNAK_TEST_NET_LOCK";

// Allowed for each start of games besides their own limits: the copies of the demo tree, and
// the reading of what the games left.
constexpr int kGameStartAllowanceMs = 30000;
// Allowed at the end of the test besides its games.
constexpr int kTestEndAllowanceMs = 30000;

// What is wrong with starting `games` together after games whose own limits, one after another
// with their allowances, came to `spentMs` ("" when nothing is), given the runner's settings
// (nullptr when it gave none). Adds the games' longest limit and an allowance to `spentMs`.
std::string CheckRunnerLimits(const std::vector<GameRunOptions>& games, const char* limitSeconds,
                              const char* netLock, long long* spentMs);

// CheckRunnerLimits for the games this test is about to start, with the runner's settings and
// the test's games so far; a failure of the test when something is wrong (RunGame and RunGames
// call it).
void CheckBeforeStart(const std::vector<GameRunOptions>& games);

}  // namespace vxtest
