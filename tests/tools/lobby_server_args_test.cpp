// The lobby server program's command line: every word is checked, --help prints the usage and
// ends, anything it does not take prints the usage and ends with 2, and a good command line
// serves.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/end_with_parent.h"
#include "tests/support/test_paths.h"
#include "tests/support/test_ports.h"
#include "tests/support/wait_until.h"

namespace {

constexpr char kUsage[] = "usage: vornak-lobby-server [--port N] [--bind ADDRESS] | --help\n";

std::string FileText(const char* path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The lobby server started with `args`, its standard output and error going to out.txt and
// err.txt. A server still running when it goes is ended.
class ServerRun {
public:
    explicit ServerRun(const std::vector<std::string>& args) {
        const pid_t test = getpid();
        m_pid = fork();
        if (m_pid != 0) return;
        if (!vxtest::EndWithParent(test)) _exit(127);
        const int out = open("out.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = open("err.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (out < 0 || err < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0) _exit(127);
        std::vector<char*> argv{const_cast<char*>(vxtest::kLobbyServerBinary)};
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(vxtest::kLobbyServerBinary, argv.data());
        _exit(127);
    }
    ~ServerRun() {
        if (m_pid <= 0 || m_ended) return;
        kill(m_pid, SIGKILL);
        waitpid(m_pid, nullptr, 0);
    }
    ServerRun(const ServerRun&) = delete;
    ServerRun& operator=(const ServerRun&) = delete;

    // Its exit status once it has ended within `capMs`; -1 when it is still running (it
    // serves) or did not end normally.
    int ExitWithin(int capMs) {
        int status = 0;
        m_ended = m_pid > 0 && WaitUntil([&] { return waitpid(m_pid, &status, WNOHANG) == m_pid; }, capMs);
        return m_ended && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    void Signal(int signal) const { kill(m_pid, signal); }

private:
    pid_t m_pid = -1;
    bool m_ended = false;
};

}  // namespace

TEST(LobbyServerProgram, EveryWordIsCheckedAndOnlyAGoodCommandLineServes) {
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string out;  // standard output
        std::string err;  // standard error
    };
    const std::string port = std::to_string(TestPort(0));
    const std::string badPort = "lobby server: bad port\n" + std::string(kUsage);
    const Case cases[] = {
        {{"--help"}, 0, kUsage, ""},
        {{"--bind", "127.0.0.1", "--port", port, "--help"}, 0, kUsage, ""},
        {{"--port"}, 2, "", kUsage},
        {{"--bind"}, 2, "", kUsage},
        {{"serve"}, 2, "", kUsage},
        {{"--bind", "127.0.0.1", "--port"}, 2, "", kUsage},
        {{"--port", port, "--bind"}, 2, "", kUsage},
        {{"--port", port, "--verbose", "1"}, 2, "", kUsage},
        {{"--port", "0"}, 2, "", badPort},
        {{"--port", "65536"}, 2, "", badPort},
        {{"--port", "-80"}, 2, "", badPort},
        {{"--port", "80x"}, 2, "", badPort},
        {{"--port", "http"}, 2, "", badPort},
        {{"--port", ""}, 2, "", badPort},
        {{"--port", "99999999999999999999"}, 2, "", badPort},
    };
    for (const Case& c : cases) {
        std::string words;
        for (const std::string& a : c.args) words += " [" + a + "]";
        SCOPED_TRACE(words);
        ServerRun run(c.args);
        EXPECT_EQ(run.ExitWithin(10000), c.status) << "-1: still running, serving";
        EXPECT_EQ(FileText("out.txt"), c.out);
        EXPECT_EQ(FileText("err.txt"), c.err);
    }
}

TEST(LobbyServerProgram, AGoodCommandLineServesUntilItIsStopped) {
    const std::string port = std::to_string(TestPort(1));
    ServerRun run({"--port", port, "--bind", "127.0.0.1"});
    const std::string listening = "lobby server: listening on 127.0.0.1:" + port + "\n";
    ASSERT_TRUE(WaitUntil([&] { return FileText("out.txt") == listening; }, 10000)) << FileText("err.txt");
    run.Signal(SIGTERM);
    EXPECT_EQ(run.ExitWithin(10000), 0);
}
