// A session's traffic figures: game messages sent and received per player, messages the
// receive gate dropped, players removed from the session and the largest wall-clock time
// between two frames of the world. The session's end writes them to the log ("NET STATS: ..."
// lines), where long runs (scripts/soak) read them.
#pragma once

#include <cstdint>

// What one peer exchanged with this machine; sends to player id 0 (everyone) have an entry
// of their own with `playerId` 0.
struct NetStatsPeer {
    int32_t playerId = 0;
    uint32_t sent = 0;       // game messages handed to the transport for this player
    uint32_t received = 0;   // game messages from this player, through the gate or not
    uint32_t gateDrops = 0;  // of those, dropped by the receive gate
    // The transport's packet counts of the connection as last seen (every kNetStatsSampleEvery
    // messages received from the player, and at the log): a player that left keeps its last.
    bool sampled = false;
    uint32_t packetsSent = 0, packetsReceived = 0, packetsRetried = 0, packetsDropped = 0;
};
constexpr uint32_t kNetStatsSampleEvery = 64;

// Peers counted apart; further ones add to the totals alone.
constexpr int kNetStatsPeers = 16;

struct NetStatsTotals {
    uint32_t sent = 0, received = 0, gateDrops = 0;
    uint32_t refusals = 0;      // messages a handler refused (NetMsg_Refuse) since the reset
    uint32_t removals = 0;      // players removed from the session (every reason)
    uint32_t lost = 0;          // of those, connections lost
    uint32_t largestFrameMs = 0;
};

// Starts the counts afresh (a session opens).
void NetStats_Reset();
// One game message sent to `playerId` (0: everyone).
void NetStats_Sent(int32_t playerId);
// One game message received from `sender`; `dropped` when the gate refused it.
void NetStats_Received(int32_t sender, bool dropped);
// A player left the session for `reason` (the transport's: 2 is a lost connection).
void NetStats_PlayerRemoved(int32_t reason);
// One frame of the world took `ms` milliseconds of the wall clock.
void NetStats_WorldFrame(uint32_t ms);
// A frame of the world begins at `nowMs` of the wall clock: the time since the previous one
// began is a frame, whatever ran between them (a screen that keeps the world running, such as
// the chat line, counts each of its frames).
void NetStats_WorldFrameBegins(uint32_t nowMs);
// The world was left on purpose (its entry, a spoke change): the next frame is not measured
// from the last one before.
void NetStats_WorldFrameBreak();

NetStatsTotals NetStats_Totals();
// The entry of `playerId`, or null when it has none.
const NetStatsPeer* NetStats_Peer(int32_t playerId);

// Writes the figures to the log: one "NET STATS: player ..." line for this machine, then a
// "NET STATS: peer ..." line for every other player it exchanged messages with (peer 0x0: the
// sends to everyone), with the transport's packet counts of the connection (as last seen for a
// player that left). Called before the session closes, while the connections are still there.
void NetStats_Log();
