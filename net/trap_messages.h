// The trap action request of the lock and trap minigame and its answer: the owner's machine
// asks the host to open, jam, spring or force the trapped object the player character faces;
// the host answers with the outcome, which the minigame reads while it runs.
#pragma once

#include <cstdint>

#include "characters/pc_record.h"

// Trap actions the minigame sends.
enum : int32_t {
    TRAPACT_PICKED = 0,        // picked or disarmed: the object opens
    TRAPACT_FAILED = 2,        // a lock jams, a trap springs
    TRAPACT_FORCE_FAILED = 3,  // forcing failed
    TRAPACT_FORCED = 4,        // forced open
};
constexpr int32_t kTrapActionMax = 4;
constexpr int32_t kTrapKinds = 14;  // 0 a lock, 1..13 traps

// The host's answer to the last trap action of each party row (2: the lock was jammed).
extern int32_t gPCTrapResult[kPartySize];

constexpr int32_t kMsgDisarmTrapSize = 72;
constexpr int32_t kMsgDisarmTrapAckSize = 64;

// Party row `row` asks to act on the trapped `object` of kind `kind` (0 a lock) with the
// tool of inventory slot `toolSlot` (-1 none; its instance travels with the request). The
// row is busy until the answer. Request pattern: handled at once in single player.
void NetMsg_DISARMTRAP(int row, int32_t object, int kind, int action, int toolSlot);
// Host: takes the tool's instance and uses one charge of it, then carries the action out on
// the object; answers the owner with the result and the tool afterwards. A row, kind, action
// or slot out of range is refused and logged.
void ProcMsg_DISARMTRAP(const uint8_t* msg);
// Owner: stores the tool's instance and the result, and clears the row's busy word.
void ProcMsg_DISARMTRAPACK(const uint8_t* msg);
