// The join record a joiner sends with its join request, and the host's test of it.
#pragma once

#include <cstdint>

// Every session name ends with this string; a joiner joins no other session.
constexpr const char kSessionVersionString[] = "VX5150 1.60K";
// The magic number that opens the join record of this game's peers.
constexpr uint32_t kJoinMagic = 0x56584A31u;

// 8 bytes on the wire, little-endian: the magic, then the version word.
struct JoinUserData {
    uint32_t magic;
    int32_t version;
};
static_assert(sizeof(JoinUserData) == 8, "the join record is 8 bytes on the wire");

// The version word of this build and language: the language letter in the top byte, a hash
// of the version string below it. The same in every copy of one build and language.
int32_t Multi_JoinVersionWord();
// This machine's join record.
JoinUserData Multi_MakeJoinUserData();
// The host's join test: 0 admits the joiner (a record of at least 8 bytes with this build's
// magic and version word), 1 refuses.
uint32_t Multi_CheckJoinUserData(uint32_t size, const void* data);
// True when `name` ends with the version string (a shorter name never does).
bool Multi_SessionNameHasVersion(const char* name);

// Hosts a session through the address resolver (direct-address and lobby hosting) with the
// page's session name, player name and password on gNetPort, host migration off; the join
// test is not installed. False when the transport fails; on success the network game counts
// as running.
bool Multi_HostSessionNat();
// The direct-address and lobby hosts: starts the hosting transport and hosts through the
// resolver. 1 on success (this machine hosts); -1 when the transport does not start (the
// page released) or the session cannot be hosted (page state 5, text 5587).
int Multi_HostThroughResolver();
