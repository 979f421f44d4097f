// The steal and fire-gun requests of a party member and their answers. The host handlers
// store the row's request, which the creature update carries out and answers to the hero's
// owner (handled at once when that is the local player); the answer frees the hero again.
#pragma once

#include <cstdint>

// Message sizes, header included.
constexpr int32_t kMsgStealSize = 12;
constexpr int32_t kMsgStealAckSize = 30;
constexpr int32_t kMsgFireGunSize = 36;
constexpr int32_t kMsgFireGunAckSize = 30;

// Steal from creature `target` (the request has no sender of its own yet).
void ProcMsg_STEAL(const uint8_t* msg);
// The answer of a theft: the row's action state and action pool; the hero has used an object.
void NetMsg_STEALACK(int row);
void ProcMsg_STEALACK(const uint8_t* msg);
// Fire the staff or gun of inventory slot `value` along the sent aim; the row's target stays
// (the request has no sender of its own yet).
void ProcMsg_FIREGUN(const uint8_t* msg);
// The answer of a shot: the row's action state, action pool and pool word.
void NetMsg_FIREGUNACK(int row);
void ProcMsg_FIREGUNACK(const uint8_t* msg);
