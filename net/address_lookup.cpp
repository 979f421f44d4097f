// The local and public address lookups over POSIX sockets.
#include "net/address_lookup.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "net/front_end_services.h"
#include "platform/sys/files.h"
#include "platform/sys/sys.h"
#include "render/string_files.h"

namespace {

constexpr int32_t kTextYourAddress = 5593;    // then the public address
constexpr int32_t kTextYourLocal = 5594;      // then the local address
constexpr int32_t kTextNoPublic = 5595;       // then the local address
constexpr int32_t kTextNoAnswer = 5596;
constexpr int32_t kTextNoConnection = 5597;
constexpr int32_t kTextNoEchoService = 5598;  // a status line of its own
constexpr int32_t kTextNoNetwork = 5732;

constexpr char kBuiltInEchoAddress[] = "192.0.2.1";
constexpr char kBuiltInEchoHost[] = "echo.invalid";
constexpr char kEchoAddressFile[] = "whatismypublicip.txt";
constexpr char kNoAddress[] = "0.0.0.0";

bool sFailSocket = false;

using Clock = std::chrono::steady_clock;

bool IsDottedAddress(const std::string& text) {
    in_addr a{};
    return inet_pton(AF_INET, text.c_str(), &a) == 1;
}

// The first word of the address file when it names a dotted address; "" otherwise.
std::string AddressFromFile() {
    FILE* f = plat::OpenFile(kEchoAddressFile, "rb");
    if (!f) return {};
    char word[64] = {};
    const int got = std::fscanf(f, "%63s", word);
    std::fclose(f);
    if (got != 1 || !IsDottedAddress(word)) return {};
    return word;
}

// The message line := the four pieces one after the other, cut to the line's size.
void SetMessageLine(const char* a, const char* b = "", const char* c = "", const char* d = "") {
    std::snprintf(gNetMessageLine, sizeof gNetMessageLine, "%s%s%s%s", a, b, c, d);
}

int MillisecondsLeft(Clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

// Connects `fd` to the service, giving up at `deadline`.
bool ConnectBy(int fd, const EchoService& service, Clock::time_point deadline) {
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(service.port);
    if (inet_pton(AF_INET, service.address.c_str(), &to.sin_addr) != 1) return false;
    const int flags = fcntl(fd, F_GETFL, 0);
    if (flags < 0 || fcntl(fd, F_SETFL, flags | O_NONBLOCK) < 0) return false;
    if (connect(fd, reinterpret_cast<const sockaddr*>(&to), sizeof to) == 0) return true;
    if (errno != EINPROGRESS) return false;
    pollfd p{fd, POLLOUT, 0};
    int ready;
    do ready = poll(&p, 1, MillisecondsLeft(deadline));
    while (ready < 0 && errno == EINTR);
    if (ready <= 0) return false;
    int error = 0;
    socklen_t size = sizeof error;
    return getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0;
}

bool SendAll(int fd, const std::string& bytes) {
    size_t sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n = send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) {
            pollfd p{fd, POLLOUT, 0};
            if (poll(&p, 1, 100) < 0 && errno != EINTR) return false;
            continue;
        }
        if (n <= 0) return false;
        sent += static_cast<size_t>(n);
    }
    return true;
}

// Receives chunk by chunk until one ends with an address, the service closes or fails, or
// `deadline` passes.
bool ReceiveAddress(int fd, Clock::time_point deadline, std::string* address, int32_t parts[4]) {
    char chunk[kEchoChunkBytes];
    for (;;) {
        const int left = MillisecondsLeft(deadline);
        if (left == 0) return false;
        pollfd p{fd, POLLIN, 0};
        const int ready = poll(&p, 1, left);
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) return false;
        const ssize_t n = recv(fd, chunk, sizeof chunk, 0);
        if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) continue;
        if (n <= 0) return false;  // closed or failed: nothing more will come
        if (AddressLookup_ChunkAddress(chunk, static_cast<int>(n), address, parts)) return true;
    }
}

}  // namespace

EchoService AddressLookup_EchoService() {
    EchoService s;
    s.address = AddressFromFile();
    if (s.address.empty()) s.address = plat::Setting("VORNAK_ECHO_ADDRESS", kBuiltInEchoAddress);
    const long port = std::strtol(plat::Setting("VORNAK_ECHO_PORT", "80").c_str(), nullptr, 10);
    s.port = (port >= 1 && port <= 65535) ? static_cast<uint16_t>(port) : 80;
    s.hostName = plat::Setting("VORNAK_ECHO_HOST", kBuiltInEchoHost);
    s.hostName = s.hostName.substr(0, s.hostName.find_first_of("\r\n"));  // one header line
    return s;
}

std::string FrontEnd_LocalAddress() {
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

bool AddressLookup_ChunkAddress(const char* chunk, int bytes, std::string* address, int32_t parts[4]) {
    if (!chunk || bytes <= 0) return false;
    int start = bytes;
    while (start > 0 && chunk[start - 1] != '\r' && chunk[start - 1] != '\n') --start;
    const int length = bytes - start;
    if (length < 7 || length > 15) return false;  // "0.0.0.0" to "255.255.255.255"
    const char* line = chunk + start;
    int32_t numbers[4] = {};
    int count = 0, digits = 0, value = 0;
    for (int i = 0; i <= length; ++i) {
        if (i == length || line[i] == '.') {
            if (digits == 0 || value > 255 || count == 4) return false;
            numbers[count++] = value;
            digits = value = 0;
        } else if (line[i] >= '0' && line[i] <= '9' && digits < 3) {
            value = value * 10 + (line[i] - '0');
            ++digits;
        } else {
            return false;
        }
    }
    if (count != 4) return false;
    address->assign(line, static_cast<size_t>(length));
    for (int k = 0; k < 4; ++k) parts[k] = numbers[k];
    return true;
}

std::string FrontEnd_PublicAddress(int32_t* parts, uint32_t timeLimitMs) {
    std::string result = kNoAddress;
    SetMessageLine(SysString(kTextNoNetwork));
    const int fd = sFailSocket ? -1 : socket(AF_INET, SOCK_STREAM, 0);
    if (fd >= 0) {
        const EchoService service = AddressLookup_EchoService();
        const Clock::time_point connectBy = Clock::now() + std::chrono::milliseconds(timeLimitMs);
        const std::string local = FrontEnd_LocalAddress();
        if (!ConnectBy(fd, service, connectBy)) {
            SetMessageLine(SysString(kTextNoPublic), local.c_str(), SysString(kTextNoConnection));
            result = local;
            FrontEnd_AddStatusLine(SysString(kTextNoEchoService));
        } else {
            const Clock::time_point answerBy = Clock::now() + std::chrono::milliseconds(timeLimitMs);
            const std::string request = "GET /n09230945.asp HTTP/1.1\r\nHost: " + service.hostName +
                                        "\r\nConnection: Close\r\n\r\n";
            std::string address;
            int32_t numbers[4] = {};
            if (SendAll(fd, request) && ReceiveAddress(fd, answerBy, &address, numbers)) {
                result = address;
                std::snprintf(gNetOwnAddressText, sizeof gNetOwnAddressText, "%s", address.c_str());
                SetMessageLine(SysString(kTextYourAddress), address.c_str(), SysString(kTextYourLocal),
                               local.c_str());
                if (parts)
                    for (int k = 0; k < 4; ++k) parts[k] = numbers[k];
            } else {
                SetMessageLine(SysString(kTextNoPublic), local.c_str(), SysString(kTextNoAnswer));
                result = local;
            }
        }
        close(fd);
    }
    FrontEnd_AddStatusLine(gNetMessageLine);
    return result;
}

void AddressLookup_FailSocketForTest(bool fail) { sFailSocket = fail; }
