// The revive request of the controlled character and its answer. In single player and on the
// host the request reaches its handler at once (a joiner sends it to the host); the handler
// revives the downed hero, with its revival item when it carries one, and answers the hero's
// owner with the item's slot.
#pragma once

#include <cstdint>

// Message sizes, header included.
constexpr int32_t kMsgRevivePCSize = 8;
constexpr int32_t kMsgReviveAckSize = 60;

// Asks for the revival of party row `row`; the row is busy until the answer.
void NetMsg_REVIVEPC(int32_t row);
void ProcMsg_REVIVEPC(const uint8_t* msg);
// The answer: the revival item's inventory slot (-1 none) with its item afterwards.
void NetMsg_REVIVEACK(int row, int slot);
void ProcMsg_REVIVEACK(const uint8_t* msg);
