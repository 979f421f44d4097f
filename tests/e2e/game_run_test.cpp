// A game a test starts ends with the test program: a program that dies (a crash, its runner's
// time limit) leaves no game running and listening on the ports of the block it held.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "tests/support/game_run.h"
#include "tests/support/test_paths.h"
#include "tests/support/wait_until.h"

namespace fs = std::filesystem;

namespace {

// A look at the process table now and then: the game takes seconds to start.
constexpr auto kLookEvery = std::chrono::milliseconds(20);

// The processes whose parent is `parent`, from the process table.
std::vector<pid_t> ChildrenOf(pid_t parent) {
    std::vector<pid_t> children;
    std::error_code ec;
    for (const fs::directory_entry& e : fs::directory_iterator("/proc", ec)) {
        const std::string name = e.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::ifstream in(e.path() / "stat");
        std::string stat;
        std::getline(in, stat);
        // "pid (name) state ppid ...": the name may hold blanks and parentheses.
        const size_t end = stat.rfind(')');
        if (end == std::string::npos || end + 4 >= stat.size()) continue;
        if (std::atoi(stat.c_str() + stat.find(' ', end + 2) + 1) == parent) children.push_back(std::atoi(name.c_str()));
    }
    return children;
}

// True when process `pid` runs the game's binary (it has been executed, not only forked).
bool RunsTheGame(pid_t pid) {
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/" + std::to_string(pid) + "/exe", ec);
    return !ec && fs::equivalent(exe, vxtest::kGameBinary, ec);
}

}  // namespace

TEST(GameRuns, AGameEndsWithTheTestProgramThatStartedIt) {
    // This process takes in the processes its children leave behind, so that it can tell
    // whether the game ended, and end it when it did not.
    ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    pid_t program = fork();
    ASSERT_GE(program, 0);
    if (program == 0) {
        // The test program: starts a game that would stay at its main menu until its own limit.
        vxtest::GameRunOptions options;
        options.timeoutMs = vxtest::kShortGameLimitMs;
        vxtest::RunGame(options);
        std::_Exit(0);
    }
    pid_t game = -1;
    struct Ended {
        const pid_t& pid;
        ~Ended() {
            if (pid <= 0) return;
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    } gameEnded{game}, programEnded{program};
    ASSERT_TRUE(WaitUntil(
        [&] {
            for (const pid_t child : ChildrenOf(program))
                if (RunsTheGame(child)) game = child;
            if (game <= 0) std::this_thread::sleep_for(kLookEvery);
            return game > 0;
        },
        120000))
        << "the test program started no game";
    // The game is under way: its log has begun.
    ASSERT_TRUE(WaitUntil(
        [] {
            std::error_code ec;
            if (fs::file_size("run1/debug.log", ec) > 0 && !ec) return true;
            std::this_thread::sleep_for(kLookEvery);
            return false;
        },
        120000));

    // The test program dies as a crash or its runner would end it.
    ASSERT_EQ(kill(program, SIGKILL), 0);
    ASSERT_EQ(waitpid(program, nullptr, 0), program);
    const pid_t programPid = program;
    program = -1;

    // The game ended with it: handed to this process, it is collected here.
    int status = 0;
    const bool ended = WaitUntil(
        [&] {
            if (waitpid(game, &status, WNOHANG) == game) return true;
            std::this_thread::sleep_for(kLookEvery);
            return false;
        },
        30000);
    EXPECT_TRUE(ended) << "the game " << game << " outlived the test program " << programPid;
    if (!ended) return;  // ended by the guard
    game = -1;
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status;
}
