// The full hero records the host gathers before it saves a network game: the host asks each
// hero's owner for its whole record, the owner keeps it in its roster and sends it back, and
// the host marks the party row as received.
#pragma once

#include <cstdint>

#include "characters/pc_record.h"

// Message sizes, header included.
constexpr int32_t kMsgPCFullSize = 16;
constexpr int32_t kMsgPCFullAckHead = 20;  // then the whole record
constexpr int32_t kMsgPCFullAckSize = kMsgPCFullAckHead + kPCRecordSize;

// Host: 1 once party row n's whole record is here for the save being prepared;
// kPCFullRefused when its owner's answer was refused (the save cannot be complete).
constexpr int32_t kPCFullRefused = -1;
extern int32_t gPCFullReceived[kPartySize];

// Host (or single player): asks the owner of party row `row` for its whole record; the
// host's own rows are handled at once. Nothing on a joiner, nothing for a row outside 0..7,
// and nothing for another player's row without a second player in the session.
void NetMsg_PCFULL(int row);
// The owner of the row (only when the row's owner, the message's owner and this machine
// agree, and the message names the session's host): stores the hero in roster slot 2; on
// the host it marks the row received, a joiner sends the whole record to the host.
void ProcMsg_PCFULL(const uint8_t* msg);
// Host: a whole record from the row's owner, taken (and the row marked received) only when
// its length is a whole record and the row's owner, the message's owner, the record's owner
// and the sender agree, and the record passes the hero checks; anything else is refused and
// logged, and the row marked refused.
void ProcMsg_PCFULLACK(const uint8_t* msg);
