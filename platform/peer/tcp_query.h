// Plain TCP and address services the front end needs beside the peer sessions: one bounded
// question to a service over TCP, this machine's address, and the test of a dotted address.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace plat {

// True when `text` is a dotted IPv4 address ("a.b.c.d", each 0..255).
bool IsDottedAddress(const std::string& text);

// The dotted IPv4 address this machine's host name resolves to, or "" when it has none.
std::string HostAddress();

enum class TcpQueryResult {
    NoSocket,      // no socket could be made (no network stack)
    NoConnection,  // the service was not reached within the time limit
    NoAnswer,      // reached, but the request could not be sent or no chunk satisfied `onChunk`
    Answered,      // `onChunk` took a chunk
};

// Connects to `address`:`port` (dotted IPv4) within `timeLimitMs`, sends `request`, then hands
// each received chunk (at most `chunkBytes` bytes) to `onChunk` until it answers true, the
// service closes or fails, or `timeLimitMs` more have passed. Blocks the calling thread for at
// most twice the limit.
TcpQueryResult TcpQuery(const std::string& address, uint16_t port, const std::string& request, uint32_t timeLimitMs,
                        int chunkBytes, const std::function<bool(const char* chunk, int bytes)>& onChunk);

}  // namespace plat
