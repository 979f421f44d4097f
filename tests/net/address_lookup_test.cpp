// The address lookups against a small echo server on loopback: the request sent, an answer
// whose last line is an address (in the first chunk or in a later one), answers that hold no
// address, a service that does not listen or does not answer, and no socket at all.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "net/address_lookup.h"
#include "net/front_end_services.h"
#include "tests/support/demo_strings.h"
#include "tests/support/test_ports.h"

namespace {

// The text that must follow the host name in the request. Its closing blank line is also what ends
// the read loop in EchoServer::Serve.
constexpr char kRequestTail[] = "\r\nConnection: Close\r\n\r\n";

// Accepts one connection on 127.0.0.1:port, reads the request, sends `reply` in one piece and
// closes, or, with `hold`, keeps the connection open until it is destroyed.
class EchoServer {
public:
    // The socket is bound and listening before the thread starts, so a lookup made right after
    // construction can connect even if Serve has not yet reached accept. If bind or listen fails,
    // no thread is started and Listening() returns false, which the tests assert on before going
    // further.
    EchoServer(uint16_t port, std::string reply, bool hold = false) : reply_(std::move(reply)), hold_(hold) {
        listener_ = socket(AF_INET, SOCK_STREAM, 0);
        const int on = 1;
        // Several tests bind the same port one after another; without this, connections of an
        // earlier server still in TIME_WAIT could make the bind fail.
        setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_in at{};
        at.sin_family = AF_INET;
        at.sin_port = htons(port);
        at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        listening_ = bind(listener_, reinterpret_cast<sockaddr*>(&at), sizeof at) == 0 && listen(listener_, 1) == 0;
        if (listening_) thread_ = std::thread([this] { Serve(); });
    }
    // The flag is set under the lock so that a holding Serve cannot miss it between its check and
    // its sleep. The join has to come before the socket is closed and the members go, since the
    // thread uses them all. When nobody connected, the join lasts until Serve's poll gives up, at
    // most 5 seconds.
    ~EchoServer() {
        {
            std::lock_guard<std::mutex> g(lock_);
            released_ = true;
        }
        wake_.notify_all();
        if (thread_.joinable()) thread_.join();
        close(listener_);
    }
    bool Listening() const { return listening_; }
    // The server thread writes the text, hence the lock and the copy. Serve stores it before it
    // sends the reply, so a test that has received the answer finds the request here.
    std::string Request() {
        std::lock_guard<std::mutex> g(lock_);
        return request_;
    }

private:
    void Serve() {
        pollfd p{listener_, POLLIN, 0};
        if (poll(&p, 1, 5000) != 1) return;  // nobody came
        const int fd = accept(listener_, nullptr, nullptr);
        if (fd < 0) return;
        std::string got;
        char buf[512];
        // TCP may deliver the request in pieces, so reading goes on until the blank line that ends
        // the header. A closed connection or an error ends it early with what has come so far.
        while (got.find("\r\n\r\n") == std::string::npos) {
            const ssize_t n = recv(fd, buf, sizeof buf, 0);
            if (n <= 0) break;
            got.append(buf, static_cast<size_t>(n));
        }
        {
            std::lock_guard<std::mutex> g(lock_);
            request_ = got;
        }
        // An empty reply sends nothing, and the client only sees the connection close.
        // MSG_NOSIGNAL makes sending to a client that has already gone an error instead of a
        // SIGPIPE, which would end the test program.
        if (!reply_.empty()) send(fd, reply_.data(), reply_.size(), MSG_NOSIGNAL);
        if (hold_) {
            std::unique_lock<std::mutex> g(lock_);
            wake_.wait(g, [this] { return released_; });
        }
        close(fd);
    }

    std::string reply_;
    bool hold_;
    int listener_ = -1;
    bool listening_ = false;
    // Started in the constructor's body rather than its initialiser list, because the lock and the
    // other members declared below must exist before Serve touches them.
    std::thread thread_;
    std::mutex lock_;
    std::condition_variable wake_;
    bool released_ = false;
    std::string request_;
};

// Reads the log from the working directory afresh on each call, so the last element is the newest
// line at that moment. A file that cannot be opened gives an empty list.
std::vector<std::string> DebugLogLines() {
    std::vector<std::string> lines;
    std::ifstream in("debug.log");
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
}

std::string Line(std::initializer_list<std::string> pieces) {
    std::string s;
    for (const std::string& p : pieces) s += p;
    return s;
}

// A reply whose first receive is exactly `header`, padding header lines and `tail`; then `rest`.
std::string OneChunkThen(const std::string& header, const std::string& tail, const std::string& rest) {
    // The header and the pad's name are counted before the filler is added: "HTTP/1.1 200 OK" is
    // 15 characters and the pad's start 9, so with an empty tail kEchoChunkBytes - 24 letters
    // follow. Header and tail together must leave room in the chunk, or the unsigned subtraction
    // wraps round.
    std::string chunk = header + "\r\nX-Pad: ";
    chunk += std::string(static_cast<size_t>(kEchoChunkBytes) - chunk.size() - tail.size(), 'p');
    return chunk + tail + rest;
}

// SetUp writes the settings anew for every test because some tests change the port or the address.
// It also empties gNetOwnAddressText, so that text found there afterwards was put there by the
// lookup under test.
class AddressLookup : public ::testing::Test {
protected:
    uint16_t port = TestPort(0);
    std::string local;
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(vxtest::LoadDemoStringsAndItems());
        setenv("VORNAK_ECHO_ADDRESS", "127.0.0.1", 1);
        setenv("VORNAK_ECHO_PORT", std::to_string(port).c_str(), 1);
        setenv("VORNAK_ECHO_HOST", "echo.test", 1);
        local = FrontEnd_LocalAddress();
        gNetOwnAddressText[0] = 0;
    }
    // Runs the lookup with a short time limit; the numbers stay -1 unless an address is found.
    std::string Lookup(int32_t parts[4], uint32_t limitMs = 2000) {
        for (int k = 0; k < 4; ++k) parts[k] = -1;
        return FrontEnd_PublicAddress(parts, limitMs);
    }
    // The demo string file's texts 5595 and 5596 round the local address.
    std::string NoAnswerLine() const { return Line({"Only the local address is known: ", local, " (the address service did not answer)"}); }
};

// Only what follows the last CR or LF counts, or the whole chunk if it has neither, and it must be
// four numbers up to 255 with nothing around them. A chunk that ends in a line break therefore has
// an empty last line and is refused, even with a good address just before it.
TEST(AddressChunks, TheLastLineOfAChunkIsTakenWhenItIsADottedAddress) {
    struct Case {
        std::string chunk;
        const char* address;  // null: not taken
    };
    const Case cases[] = {
        {"HTTP/1.1 200 OK\r\nContent-Length: 11\r\n\r\n203.0.113.7", "203.0.113.7"},
        {"line\n10.0.0.1", "10.0.0.1"},
        {"a\rb\r255.255.255.255", "255.255.255.255"},
        {"198.51.100.23", "198.51.100.23"},
        {"0.0.0.0", "0.0.0.0"},
        {"HTTP/1.1 200 OK\r\n\r\n1.2.3", nullptr},
        {"HTTP/1.1 200 OK\r\n\r\n1.2.3.4.5", nullptr},
        {"HTTP/1.1 200 OK\r\n\r\n1.2.3.4\r\n", nullptr},
        {"1.2.3.256", nullptr},
        {"1.2.x.4", nullptr},
        {"1..3.4", nullptr},
        {"1.2.3.", nullptr},
        {" 1.2.3.4", nullptr},
        {"-1.2.3.4", nullptr},
        {"001.002.003.0004", nullptr},
        {"Content-Type: text/plain", nullptr},
        {"", nullptr},
    };
    for (const Case& c : cases) {
        // The marker shows that a refused chunk leaves the caller's string as it was.
        std::string address = "untouched";
        int32_t parts[4] = {-1, -1, -1, -1};
        const bool taken =
            AddressLookup_ChunkAddress(c.chunk.data(), static_cast<int>(c.chunk.size()), &address, parts);
        EXPECT_EQ(taken, c.address != nullptr) << c.chunk;
        if (c.address) EXPECT_EQ(address, c.address) << c.chunk;
        else EXPECT_EQ(address, "untouched") << c.chunk;
    }
    std::string address;
    int32_t parts[4] = {};
    // The length is given without the terminating zero: 2 characters for "x\n" and 11 for the
    // address.
    ASSERT_TRUE(AddressLookup_ChunkAddress("x\n203.0.113.7", 13, &address, parts));
    EXPECT_EQ(std::vector<int32_t>(parts, parts + 4), (std::vector<int32_t>{203, 0, 113, 7}));
}

TEST_F(AddressLookup, AnAnswerEndingInAnAddressGivesThatAddress) {
    EchoServer server(port, "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\n\r\n203.0.113.7");
    ASSERT_TRUE(server.Listening());
    int32_t parts[4];
    EXPECT_EQ(Lookup(parts), "203.0.113.7");
    EXPECT_EQ(server.Request(), std::string("GET /n09230945.asp HTTP/1.1\r\nHost: echo.test") + kRequestTail);
    EXPECT_EQ(std::vector<int32_t>(parts, parts + 4), (std::vector<int32_t>{203, 0, 113, 7}));
    EXPECT_STREQ(gNetOwnAddressText, "203.0.113.7");
    // Texts 5593 and 5594 of the demo string file, the public address, then the local one.
    const std::string line = Line({"Your address: ", "203.0.113.7", "   local address: ", local});
    EXPECT_EQ(gNetMessageLine, line);
    EXPECT_EQ(DebugLogLines().back(), line);  // the status box's line
}

TEST_F(AddressLookup, TheAddressMayComeInALaterChunk) {
    const std::string reply = OneChunkThen("HTTP/1.1 200 OK", "", "\r\nContent-Length: 12\r\n\r\n198.51.100.9");
    // Makes sure the address really begins after the first chunk: the rest opens with a line break
    // (2), the length line (18) and two more line breaks (4), which is 24 bytes.
    ASSERT_EQ(reply.find("198.51"), static_cast<size_t>(kEchoChunkBytes) + 24);
    EchoServer server(port, reply);
    int32_t parts[4];
    EXPECT_EQ(Lookup(parts), "198.51.100.9");
    EXPECT_EQ(parts[3], 9);
}

// Each chunk is looked at by itself: neither half of an address cut by the chunk's end is one,
// nor is a last line of three or five parts.
TEST_F(AddressLookup, AnswersWithoutAnAddressLineGiveTheLocalAddress) {
    const std::string answers[] = {
        "HTTP/1.1 200 OK\r\n\r\n203.0.113",
        "HTTP/1.1 200 OK\r\n\r\n203.0.113.7.1",
        OneChunkThen("HTTP/1.1 200 OK", "\r\n\r\n203.0.", "113.7"),
        "",
    };
    // Each answer has a port of its own, TestPort(1) to TestPort(4), so no server depends on the
    // one before having released its port. The setting has to be changed along with it, before the
    // lookup runs.
    uint16_t k = 0;
    for (const std::string& answer : answers) {
        setenv("VORNAK_ECHO_PORT", std::to_string(TestPort(++k)).c_str(), 1);
        EchoServer server(TestPort(k), answer);
        ASSERT_TRUE(server.Listening());
        int32_t parts[4];
        EXPECT_EQ(Lookup(parts), local) << answer;
        EXPECT_EQ(parts[0], -1);
        EXPECT_EQ(gNetMessageLine, NoAnswerLine());
        EXPECT_STREQ(gNetOwnAddressText, "");
    }
}

TEST_F(AddressLookup, AServiceThatDoesNotAnswerInTimeGivesTheLocalAddress) {
    // The reply ends in a line break and so holds no address, and the held connection never
    // signals its end; only the 100 ms limit can finish the lookup. The 2 second bound leaves room
    // for a slow machine.
    EchoServer server(port, "HTTP/1.1 200 OK\r\n", /*hold=*/true);
    int32_t parts[4];
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(Lookup(parts, 100), local);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    EXPECT_EQ(gNetMessageLine, NoAnswerLine());
}

TEST_F(AddressLookup, NoServiceListeningGivesTheLocalAddressAndSaysSo) {
    int32_t parts[4];
    EXPECT_EQ(Lookup(parts), local);
    const std::string line = Line({"Only the local address is known: ", local, " (the address service could not be reached)"});
    EXPECT_EQ(gNetMessageLine, line);
    const std::vector<std::string> log = DebugLogLines();
    // Keeps the index size() - 2 below from wrapping when the log is shorter than expected.
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(log[log.size() - 2], "The address service cannot be reached.");
    EXPECT_EQ(log.back(), line);
}

TEST_F(AddressLookup, NoSocketGivesNoAddress) {
    // The switch outlives the call, so it is turned off again before the checks; left on, it would
    // reach the tests that follow. The lookup ends before it writes a result line, which is why
    // its opening message is still the last one.
    AddressLookup_FailSocketForTest(true);
    int32_t parts[4];
    EXPECT_EQ(Lookup(parts), "0.0.0.0");
    AddressLookup_FailSocketForTest(false);
    EXPECT_STREQ(gNetMessageLine, "Looking for this machine's address...");
    EXPECT_EQ(DebugLogLines().back(), "Looking for this machine's address...");
    EXPECT_EQ(parts[0], -1);
}

TEST_F(AddressLookup, TheAddressFileNamesTheService) {
    setenv("VORNAK_ECHO_ADDRESS", "192.0.2.1", 1);
    // The temporary stream is destroyed at the end of the statement, so the file is closed and
    // complete before the lookup reads it. The setting above names an address reserved for
    // documentation, so the answer can only come by way of the file.
    std::ofstream("whatismypublicip.txt") << "127.0.0.1 is the echo service\n";
    EchoServer server(port, "\r\n192.0.2.77");
    int32_t parts[4];
    EXPECT_EQ(Lookup(parts), "192.0.2.77");
    // A first word that is no address leaves the setting in force.
    std::ofstream("whatismypublicip.txt") << "echo.example\n";
    EXPECT_EQ(AddressLookup_EchoService().address, "192.0.2.1");
}

TEST(AddressLookupSettings, DefaultsAndABadPort) {
    unsetenv("VORNAK_ECHO_ADDRESS");
    unsetenv("VORNAK_ECHO_HOST");
    // 70000 is above 65535, the highest port number, so the default 80 is used instead. This is a
    // plain TEST because the fixture's SetUp would set the three variables again.
    setenv("VORNAK_ECHO_PORT", "70000", 1);
    const EchoService s = AddressLookup_EchoService();
    EXPECT_EQ(s.address, "192.0.2.1");
    EXPECT_EQ(s.port, 80);
    EXPECT_EQ(s.hostName, "echo.invalid");
}

TEST(AddressLookupLocal, TheLocalAddressIsDottedOrEmpty) {
    // A machine without a network may have no address to report, so an empty text passes too.
    const std::string a = FrontEnd_LocalAddress();
    in_addr parsed{};
    EXPECT_TRUE(a.empty() || inet_pton(AF_INET, a.c_str(), &parsed) == 1) << a;
}

}  // namespace
