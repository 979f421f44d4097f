// One bounded TCP question over POSIX sockets, and this machine's address.
#include "platform/peer/tcp_query.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <vector>

namespace plat {
namespace {

using Clock = std::chrono::steady_clock;

// A part of a millisecond is cut off, so 0.9 ms left counts as none. A passed deadline gives 0 and
// not a negative number, which poll would take as a wait without end.
int MillisecondsLeft(Clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

// Connects `fd` to `address`:`port`, giving up at `deadline`.
bool ConnectBy(int fd, const std::string& address, uint16_t port, Clock::time_point deadline) {
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    if (inet_pton(AF_INET, address.c_str(), &to.sin_addr) != 1) return false;
    const int flags = fcntl(fd, F_GETFL, 0);
    // The socket stays non-blocking after the connect, which is why SendAll and ReceiveUntil both
    // wait with poll and take EAGAIN as a reason to try again.
    if (flags < 0 || fcntl(fd, F_SETFL, flags | O_NONBLOCK) < 0) return false;
    if (connect(fd, reinterpret_cast<const sockaddr*>(&to), sizeof to) == 0) return true;
    if (errno != EINPROGRESS) return false;
    pollfd p{fd, POLLOUT, 0};
    int ready;
    // The time left is worked out anew for each try, so interruptions by signals cannot stretch
    // the wait.
    do ready = poll(&p, 1, MillisecondsLeft(deadline));
    while (ready < 0 && errno == EINTR);
    if (ready <= 0) return false;
    int error = 0;
    socklen_t size = sizeof error;
    // A refused connection also ends the poll, so being ready does not prove success. SO_ERROR
    // holds the real outcome, 0 when connected.
    return getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0;
}

bool SendAll(int fd, const std::string& bytes, Clock::time_point deadline) {
    size_t sent = 0;
    while (sent < bytes.size()) {
        // send may take only part of the bytes, and the rest goes in later rounds. MSG_NOSIGNAL
        // turns a connection closed by the other side into an error return, where SIGPIPE would by
        // default end the process.
        const ssize_t n = send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (MillisecondsLeft(deadline) == 0) return false;
            pollfd p{fd, POLLOUT, 0};
            if (poll(&p, 1, 100) < 0 && errno != EINTR) return false;
            continue;
        }
        if (n <= 0) return false;
        sent += static_cast<size_t>(n);
    }
    return true;
}

// Receives chunk by chunk until `onChunk` takes one, the service closes or fails, or
// `deadline` passes.
bool ReceiveUntil(int fd, Clock::time_point deadline, int chunkBytes,
                  const std::function<bool(const char*, int)>& onChunk) {
    // At least one byte: with an empty buffer recv would return 0, which below reads as a closed
    // connection.
    std::vector<char> chunk(static_cast<size_t>(chunkBytes > 0 ? chunkBytes : 1));
    for (;;) {
        const int left = MillisecondsLeft(deadline);
        if (left == 0) return false;
        pollfd p{fd, POLLIN, 0};
        const int ready = poll(&p, 1, left);
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) return false;
        const ssize_t n = recv(fd, chunk.data(), chunk.size(), 0);
        if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) continue;
        if (n <= 0) return false;  // closed or failed: nothing more will come
        // Chunks come as TCP delivers them, so one answer may be split over several calls, and
        // nothing is joined here. The buffer is reused, so `onChunk` must copy what it wants to
        // keep.
        if (onChunk(chunk.data(), static_cast<int>(n))) return true;
    }
}

}  // namespace

bool IsDottedAddress(const std::string& text) {
    in_addr a{};
    return inet_pton(AF_INET, text.c_str(), &a) == 1;
}

std::string HostAddress() {
    char name[256] = {};
    if (gethostname(name, sizeof name - 1) != 0) return {};
    addrinfo hints{};
    hints.ai_family = AF_INET;
    addrinfo* found = nullptr;
    if (getaddrinfo(name, nullptr, &hints, &found) != 0 || !found) return {};
    char text[INET_ADDRSTRLEN] = {};
    const auto* in = reinterpret_cast<const sockaddr_in*>(found->ai_addr);
    const bool ok = inet_ntop(AF_INET, &in->sin_addr, text, sizeof text) != nullptr;
    freeaddrinfo(found);
    return ok ? text : std::string();
}

TcpQueryResult TcpQuery(const std::string& address, uint16_t port, const std::string& request, uint32_t timeLimitMs,
                        int chunkBytes, const std::function<bool(const char* chunk, int bytes)>& onChunk) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return TcpQueryResult::NoSocket;
    TcpQueryResult result = TcpQueryResult::NoConnection;
    if (ConnectBy(fd, address, port, Clock::now() + std::chrono::milliseconds(timeLimitMs))) {
        // Sending and receiving share a fresh limit counted from the connect: with 3000 ms, a
        // connect that took 2900 still leaves 3000 for the answer.
        const Clock::time_point answerBy = Clock::now() + std::chrono::milliseconds(timeLimitMs);
        result = SendAll(fd, request, answerBy) && ReceiveUntil(fd, answerBy, chunkBytes, onChunk)
                     ? TcpQueryResult::Answered
                     : TcpQueryResult::NoAnswer;
    }
    close(fd);
    return result;
}

}  // namespace plat
