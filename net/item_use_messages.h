// The item-use and spell requests of a party member and their answers. A request reaches its
// host handler at once in single player and on the host (a joiner sends it to the host); the
// handler stores the party row's action request, which the creature update carries out and
// answers to the hero's owner (handled at once when that is the local player).
#pragma once

#include <cstdint>

// Message sizes, header included.
constexpr int32_t kMsgUseItemSize = 92;
constexpr int32_t kMsgUseAckSize = 102;
constexpr int32_t kMsgSpellSize = 40;
constexpr int32_t kMsgSpellAckSize = 94;

// Party row `row` uses inventory `slot` on creature `target` (-1 none).
void NetMsg_USEITEM(int row, int target, int slot);
void ProcMsg_USEITEM(const uint8_t* msg);
// The answer of a use: the slot's item afterwards, the row's action state, cast and mana,
// and `target` (the use's target row, -1 none), which becomes the row's engaged target.
void NetMsg_USEACK(int row, int slot, int result, int target);
void ProcMsg_USEACK(const uint8_t* msg);
// The cast request (handled; nothing sends it): the row's target and the spell item's slot.
void ProcMsg_SPELL(const uint8_t* msg);
// The answer of a cast: the slot's item afterwards, the action pool and the row's state.
void NetMsg_SPELLACK(int row, int slot, int result);
void ProcMsg_SPELLACK(const uint8_t* msg);
