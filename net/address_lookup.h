// This machine's addresses for the multiplayer front end: the local one, from the host name,
// and the public one, as an address-echo service sees it.
//
// The echo service is asked once over TCP with a plain HTTP request; any service that answers
// with the caller's address as the last line of its reply serves. Where it is reached comes from
// the first word of "whatismypublicip.txt" when that names a dotted address, else from the
// settings VORNAK_ECHO_ADDRESS (the built-in address), VORNAK_ECHO_PORT (80) and
// VORNAK_ECHO_HOST (the name sent in the request's "Host:" line).
#pragma once

#include <cstdint>
#include <string>

constexpr uint32_t kEchoTimeLimitMs = 10000;  // for the connection and the whole answer
constexpr int kEchoChunkBytes = 1024;         // one receive at most

// Where the echo service is asked.
struct EchoService {
    std::string address;  // dotted IPv4
    uint16_t port = 80;
    std::string hostName;
};
EchoService AddressLookup_EchoService();

// The dotted IPv4 address of this machine's host name, or "" when it has none.
std::string FrontEnd_LocalAddress();

// Asks the echo service for this machine's public address, within `timeLimitMs`.
// - An answer: returns it, copies it to gNetOwnAddressText and, when `parts` is not null, puts its
//   four numbers in parts[0..3]; the message line tells the address and the local one.
// - No connection: returns the local address, after a status line saying so.
// - No address in the answer before the time runs out or the service closes: the local address.
// - No socket at all: "0.0.0.0".
// Each way the message line (gNetMessageLine) ends up in the front end's status box.
std::string FrontEnd_PublicAddress(int32_t* parts, uint32_t timeLimitMs = kEchoTimeLimitMs);

// Looks at one received chunk of `bytes` bytes by itself: its last line is what follows its last
// CR or LF (the whole chunk without one). That line is an address when it has exactly four
// parts between dots, each one to three digits of at most 255: then true with the text in
// `address` and the numbers in `parts`.
bool AddressLookup_ChunkAddress(const char* chunk, int bytes, std::string* address, int32_t parts[4]);

// Test hook: the lookup's socket cannot be made (a machine without a network stack).
void AddressLookup_FailSocketForTest(bool fail);
