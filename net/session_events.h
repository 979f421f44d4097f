// The transport's system messages as the session acts on them: the outcome of a join, a host
// migration, a player leaving and a player arriving (with the host's admission or refusal),
// and the refusal of this machine by the host. Each adds its status line; texts from peers
// (names) are filled into the system texts, never used as formats.
#pragma once

#include <cstdint>

// The payloads of the front-end handshake: no game-message header, priority 2.
constexpr int32_t kHandshakeAdmitted = 1012;  // host to joiner
constexpr int32_t kHandshakeMode = 1013;      // joiner to host: "GameSpy" or "NonGameSpy"
constexpr int32_t kHandshakeRefused = 1014;   // host to joiner
constexpr int32_t kHandshakePriority = 2;
constexpr char kHandshakeWord[] = "plepo";  // the admitted and refused payloads, 6 bytes

// Hands one system record (kind 1 to 4, its header as the transport copied it) to its
// handler. False for any other kind, which is logged and dropped.
bool Multi_HandleSystemMessage(int32_t kind, const uint8_t* header);

// Kind 1: code 0 stores the local id (text 5558); code 1 is the host's refusal (text 5170),
// codes 2 to 12 the transport's (text 5559), both through Multi_OnConnectionRefused; any
// other code adds text 5560.
void Multi_OnConnectResult(int32_t code, int32_t localPlayerId);
// Kind 2: the session ends (a migrated session is never continued); text 5563 (this machine
// became the host), 5564 (another did) or 5565.
void Multi_OnHostMigration(int32_t kind, const char* text, int32_t newHostId);
// Kind 3: the host removes the player from the table; a joiner that lost the host or itself
// leaves the session. Then the removal text of the reason.
void Multi_OnPlayerRemoved(int32_t reason, int32_t playerId, const char* name);
// Kind 4: the host admits the player (1012 and a greeting chat line) or refuses it (1014)
// when the game has started or the table is full; a joiner only reports it.
void Multi_OnPlayerJoining(int32_t playerId, const char* name, bool isHost);
// This machine was refused: leave through the page when it exists, end the session, text 5559.
void Multi_OnConnectionRefused();
