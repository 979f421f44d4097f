// The mount, camp and hand-mode requests of a party member (none has a sender of its own yet;
// their handlers run on messages built here or received) and the camp lock every machine
// keeps.
#pragma once

#include <cstdint>

// Message sizes, header included.
constexpr int32_t kMsgMountSize = 12;
constexpr int32_t kMsgMountAckSize = 8;
constexpr int32_t kMsgCampSize = 12;
constexpr int32_t kMsgCampLockSize = 12;
constexpr int32_t kMsgSetPCModeSize = 24;

// Host: the hero mounts (or leaves) the creature row in the low 16 bits of the sent word, has
// used an object, and the owner is answered (Z4sys_mountack), which frees the hero again.
void ProcMsg_MOUNT(const uint8_t* msg);
void ProcMsg_MOUNTACK(const uint8_t* msg);
// Host: a camp at the campfire of the sent object tag, when the campfire may be used: the camp
// request is set for the hero's row, the campfire remembered and the lock sent to the others.
void ProcMsg_CAMP(const uint8_t* msg);
// To every other player when at least 2 are present: the camp lock of party row `row` set
// (1) or cleared (0). Received, a set lock sets the camp request for that row, a clear one
// clears it.
void NetMsg_CAMPLOCK(int row, int32_t lock);
void ProcMsg_CAMPLOCK(const uint8_t* msg);
// The hero's hand mode, its subject and value.
void ProcMsg_SETPCMODE(const uint8_t* msg);
