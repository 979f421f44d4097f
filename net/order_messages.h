// The order, give and mount messages of a hero: what the order logic and the mount actions
// send, and their handlers.
#pragma once

#include <cstdint>

// Message sizes, header included.
constexpr int32_t kMsgPCOrdersSize = 32;
constexpr int32_t kMsgGiveItemSize = 64;
constexpr int32_t kMsgGiveAckSize = 60;
constexpr int32_t kMsgDoMountSize = 72;

// In a network game only: the 24-byte order of party row `row`, to the host from a joiner and
// to the hero's owner when that is another player (each machine at most once). Received from
// the hero's owner or the host, the order is stored; an unknown order kind or a give order
// naming no inventory slot is refused.
void NetMsg_PCORDERS(int row);
void ProcMsg_PCORDERS(const uint8_t* msg);
// Request: give the item of inventory slot `slot` to creature `target`. Marks the hero busy;
// the host stores the sent item into the slot, hands it over and answers the owner with the
// slot afterwards (Z4sys_giveack), which frees the hero again. In single player and on the
// host both halves run before the call returns.
void NetMsg_GIVEITEM(int row, int target, int slot);
void ProcMsg_GIVEITEM(const uint8_t* msg);
void ProcMsg_GIVEACK(const uint8_t* msg);
// The host's broadcast of a mount change (mount index -1 after the last rider left): the
// rider's and the mount's mount words, the mount record, both heights, the rider's seat
// flags, action state and position. Joiners store it and move the rider there.
void NetMsg_DOMOUNT(int rider, int mount, int mountIndex);
void ProcMsg_DOMOUNT(const uint8_t* msg);
// Single player or host: takes world object `object` off mover `mover`'s riders here (the
// mover's extension goes with its last rider), then tells the peers; a joiner does nothing.
void NetMsg_DELOEXT(int mover, int object);
