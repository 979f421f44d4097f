// The block request of a party member and its answer. The request reaches its host handler
// at once in single player and on the host (a joiner sends it to the host); the handler
// stores the row's block request, which the creature update carries out and answers to the
// hero's owner (handled at once when that is the local player).
#pragma once

#include <cstdint>

// Message sizes, header included.
constexpr int32_t kMsgBlockSize = 8;
constexpr int32_t kMsgBlockAckSize = 34;

// Party row `row` asks to raise its guard (the block key's request).
void NetMsg_BLOCK(int row);
void ProcMsg_BLOCK(const uint8_t* msg);
// The answer of a block: the row's action state, action pool and second flag word. When the
// row now blocks and is the controlled hero here, its movement keys are frozen until the
// block ends.
void NetMsg_BLOCKACK(int row);
void ProcMsg_BLOCKACK(const uint8_t* msg);
