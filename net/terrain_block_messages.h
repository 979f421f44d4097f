// The terrain map block transfer: when the host's terrain window moves, it locks every machine,
// tells the joiners which objects and creatures leave, sends those that enter and the party's
// places, and holds the session until each joiner has acknowledged. Terrain spokes (0 to 3)
// only: on the others every sender and handler does nothing, save the acknowledgement, which a
// joiner always gives so that the host never waits for it in vain.
#pragma once

#include <cstdint>

constexpr int32_t kMsgTerrMapBlockHead = 16;       // type, block x, block z, record count
constexpr int32_t kTerrMapBlockMaxRecords = 8190;  // release records one message carries
constexpr int32_t kMsgTmbPartySize = 112;
constexpr int32_t kMsgTmbAckSize = 8;

// Host of a network game with at least 2 players: sets the lock, marks every other player as
// waiting and broadcasts the lock.
void NetMsg_TMBLOCK();
// A joiner in the world sets its lock.
void ProcMsg_TMBLOCK(const uint8_t* msg);

// Host: the window's new origin with the terrain code's release list (its first 8,190 records;
// a longer list shows a warning), then the entering objects and creatures in packs, the
// party's places and the world's counts, all to every player.
void NetMsg_TERRMAPBLOCK(int blockX, int blockZ);
// A joiner in the world: locks, removes the released objects and creatures (each kind and
// index checked; other kinds skipped) and moves its window.
void ProcMsg_TERRMAPBLOCK(const uint8_t* msg);

// The terrain transfer's world-object and creature packs (sync formats, always to all).
int32_t NetMsg_ADDTMBOBJPACK(int index, uint8_t* buffer, int32_t offset);
void NetMsg_TMBOBJPACK(uint8_t* buffer, int32_t size);
int32_t NetMsg_ADDTMBMONPACK(int row, uint8_t* buffer, int32_t offset);
void NetMsg_TMBMONPACK(uint8_t* buffer, int32_t size);
// A joiner in the world applies them; without the lock it warns first.
void ProcMsg_TMBOBJPACK(const uint8_t* msg);
void ProcMsg_TMBMONPACK(const uint8_t* msg);

// Host or single player: terrain party sent := 1; with re-place set each party member is first
// put back on the ground. Sends the party's places to `dest` (0 all) with at least 2 players.
void NetMsg_TMBPARTY(int32_t dest);
// Places each present party row; with the parameter set also resets the view and the rows'
// falls.
void ProcMsg_TMBPARTY(const uint8_t* msg);

// Host: the world's counts after a transfer (srqdone's first 540 bytes), to all.
void NetMsg_TERRMAPBDONE();
// Answers the host with an acknowledgement whatever its state; a joiner in the world on a
// terrain spoke then takes the counts over (checked first).
void ProcMsg_TERRMAPBDONE(const uint8_t* msg);

// A joiner acknowledges the transfer to the host.
void NetMsg_TMBACK();
// Host: the sender no longer waits.
void ProcMsg_TMBACK(const uint8_t* msg);

// Host with at least 2 players: the transfer is over.
void NetMsg_TMBEND();
// A joiner clears its lock.
void ProcMsg_TMBEND(const uint8_t* msg);
