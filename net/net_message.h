// The game-message layer: the header that opens every game message, the one send buffer,
// the two send operations with their capture seam for tests, the session's player table
// operations and the four sender patterns every NetMsg_ sender follows.
//
// Patterns (dest 0 means every other player; a machine never receives its own messages):
//   host broadcast       host with at least 2 players: send to 0; otherwise nothing.
//   request              joiner of a running game: send to the host; otherwise the handler
//                        runs at once on the built message.
//   local then broadcast the handler runs at once on the built message, then the message is
//                        sent to 0 when at least 2 players are present.
//   to the owner         the handler runs at once when the owner is this machine (or no
//                        network game runs); otherwise the message is sent to the owner.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

constexpr int32_t NETMSG_SEND_BUFFERSIZE = 65536;  // bytes of the one send buffer
constexpr int32_t kNetMsgHeaderSize = 8;
constexpr int32_t kNetChatMaxChars = 891;  // characters a session chat line carries

// The first 8 bytes of every game message (little-endian on the wire).
struct NetMsgHeader {
    int32_t type;   // NetMsgType 1..244
    int32_t param;  // by type: the sender's id, a party or creature row, a count, or body
};
static_assert(sizeof(NetMsgHeader) == kNetMsgHeaderSize);

// Every sender that is not a stream builds its message at the start of this buffer and sends
// it before returning.
extern uint8_t gNetMsgBuffer[NETMSG_SEND_BUFFERSIZE];

// --- Sending -------------------------------------------------------------------------------

// Sends reliably (priority 1, not synchronous). A size of 65,536 or more shows "SEND:
// MESSAGE TOO LONG (%d bytes)" as a warning and is still handed on. Returns the transport's
// result.
int32_t NetMsg_SendGuaranteed(int32_t dest, int32_t type, const void* msg, int32_t size);
// Sends unreliably with a time-out of twice the frame time; the streams use it.
int32_t NetMsg_SendNonGuaranteed(int32_t dest, int32_t type, const void* msg, int32_t size);
// The session pump's sends over the peer API: no time-out, and twice gFrameMs.
int32_t Multi_SendGuaranteed(int32_t dest, int32_t type, const void* data, int32_t size, int32_t priority,
                             bool synchronous);
int32_t Multi_SendNonGuaranteed(int32_t dest, int32_t type, const void* data, int32_t size, int32_t priority,
                                bool synchronous);

// Test seam: while capturing, the two Multi_Send operations record each message here and
// send nothing (result 0).
struct NetSentMessage {
    int32_t dest;
    int32_t type;
    bool guaranteed;
    std::vector<uint8_t> bytes;
};
void NetSend_StartCapture();
void NetSend_StopCapture();
const std::vector<NetSentMessage>& NetSend_Captured();
void NetSend_ClearCaptured();

// --- Session state -------------------------------------------------------------------------

// Slot 0..7 of a nonzero player id, or -1.
int Multi_GetPlayerIndex(int32_t playerId);
// First slot whose id is 0, or -1.
int Multi_FindFreePlayerSlot();
// Number of nonzero ids, the local player included.
int Multi_GetPlayerCount();
// 1 when the id is in the table with location PLOC_WORLD, else 0.
int Multi_IsPlayerInWorld(int32_t playerId);
// Host: takes the first free slot (location and ready 0), broadcasts the table and the ready
// flags and sends the new player the network save roster, the session options, every party
// hero and the party list. The slot, or -1 when full.
int Multi_AddPlayer(int32_t playerId, const char* name);
// Takes the player's heroes out of the world and out of the party (also for an id the table
// does not hold), then clears its slot (every per-slot word) and broadcasts the table and
// ready flags.
void Multi_RemovePlayer(int32_t playerId);
// Sets the local location word and, when the local id is in the table, its own entry, and
// sends the location to the others (NetMsg_PLOC).
void Multi_SetPlayerLocation(int32_t state);
// Every NetState word 0, every table entry and the network save roster cleared, and the
// party reset.
void Multi_ResetNetState();
// Zeroes the message layer's counters at start-up.
void NetMsg_Init();

// True on the host of a running network game.
bool Net_IsNetworkHost();
// True on a joiner of a running network game.
bool Net_IsJoiner();
// The host's player id (the id in slot 0).
int32_t NetMsg_HostPlayerId();
// True when the local player is in the world: its table entry's location in a network game,
// the local location word in single player.
bool Net_LocalInWorld();
// True when at least 2 players are in the session.
bool Net_HasPeers();

// --- Sender patterns -----------------------------------------------------------------------

// Host broadcast: true when the message should be built and sent (host, at least 2 players).
bool NetMsg_HostBroadcasts();
// Sends a built host broadcast to every other player.
void NetMsg_Broadcast(const void* msg, int32_t size);
// Request: a joiner of a running game sends to the host; otherwise the type's handler runs
// on the message at once (sender = the local id).
void NetMsg_Request(const void* msg, int32_t size);
// Local then broadcast to `dest` (0 = all): the type's handler runs on the message, then the
// message is sent when at least 2 players are present.
void NetMsg_LocalThenBroadcast(const void* msg, int32_t size, int32_t dest = 0);
// To the owner: handled at once when `owner` is the local id or no network game runs, else
// sent to `owner`.
void NetMsg_ToOwner(int32_t owner, const void* msg, int32_t size);

// --- Receiving -----------------------------------------------------------------------------

// A warning raised while handling a message: shown without waiting for Enter; for a received
// message only once per peer and type.
void NetMsg_Warn(const char* text);
// A refused message or field: one debug-log line (for a received message once per peer and
// type), never fatal. Counts every refusal.
void NetMsg_Refuse(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Refusals so far (for tests).
int NetMsg_RefusalCount();
// Forgets which peers' warnings and refusals were reported (a new session reports afresh).
void NetMsg_ResetReports();
// The party row a received message names, or -1: refused as "<what>: party row N refused".
int NetMsg_PartyRow(int32_t row, const char* what);

// --- Building ------------------------------------------------------------------------------

class ByteWriter;
// Starts a message in `w`: the header's type and parameter.
void NetMsg_Begin(ByteWriter& w, int32_t type, int32_t param);
// Copies the built message to the start of gNetMsgBuffer; returns its size. A message longer
// than the buffer is not copied (one log line): 0, and the buffer holds type 0, which every
// sender and local handler passes over.
int32_t NetMsg_Finish(const ByteWriter& w);
