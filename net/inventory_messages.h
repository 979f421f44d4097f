// The messages of a hero's inventory and purse: one slot sent whole, a slot emptied, a
// slot's condition, count or identification, an item dropped into the world, gold added or
// spent, and the host's corrections of counts, items and gold. A message that changes a hero
// is taken only from the hero's owner or the host.
#pragma once

#include <cstdint>

#include "characters/item_instance.h"
#include "net/net_message.h"

constexpr int32_t kMsgPCItemSize = 60;
constexpr int32_t kMsgZeroInvItemSize = 12;
constexpr int32_t kMsgItemUpSize = 24;
constexpr int32_t kMsgDropItemSize = 24;  // 72 with the instance
constexpr int32_t kMsgPCGoldSize = 12;
constexpr int32_t kMsgPCMoneySize = 12;
constexpr int32_t kMsgDePruneSize = 92;
constexpr int32_t kMsgI2ItemSize = 24;
constexpr int kDePrunePairs = 10;  // slot and count pairs of the count correction

// Kinds of NetMsg_ITEMUP.
enum : int32_t { ITEMUP_IDENTIFY = 1, ITEMUP_CONDITION = 2, ITEMUP_COUNT = 3 };

// In a network game, to player `playerId` unless that is this machine: slot `slot` of party
// row `row` holds `instance`.
void NetMsg_PCITEM(int32_t playerId, int row, int slot, const ItemInstance& instance);
// Stores the instance into the slot (0..404; the item id empty or in the item table) and
// marks the inventory changed.
void ProcMsg_PCITEM(const uint8_t* msg);

// Empties slot `slot` (0..404) of party row `row` here, then tells the peers when at least 2
// players are present.
void NetMsg_ZEROINVITEM(int row, int slot);
// Empties the slot and rebuilds the weapon slots; clears the slot from the hero's slot
// references. An equipped item also recomputes the hero into its creature row where this
// machine speaks for the hero (single player, host, or the hero's owner), and takes the
// item's look off the body: armour and weapons rebuild the visible equipment; a visible
// shield leaves attachment 3 on model 1, else 15; a visible item of class 16 attachment 1.
void ProcMsg_ZEROINVITEM(const uint8_t* msg);

// In a network game, to player `playerId` unless that is this machine: a change of slot
// `slot` of party row `row` of kind ITEMUP_... with `value`; the slot's item id goes along.
void NetMsg_ITEMUP(int32_t playerId, int row, int slot, int kind, int value);
// Applied only while the slot still holds the sent item: identify its kind, set its
// condition (an item that keeps one) or its count; then the hero is recomputed.
void ProcMsg_ITEMUP(const uint8_t* msg);

// Request: drops an item at `position` (spread 512), with `instance` or a fresh one. Money
// whose instance holds less than one coin is not dropped.
void NetMsg_DROPITEM(int itemId, const float* position, const ItemInstance* instance);
// Host or single player, in the world: DropItemAt with the checked item, point and instance.
void ProcMsg_DROPITEM(const uint8_t* msg);

// Adds a positive `amount` to party row `row`'s gold, or spends the size of one of 0 or less
// (never below 0 gold), here and then on the peers when at least 2 players are present.
void NetMsg_PCGOLD(int row, int amount);
void ProcMsg_PCGOLD(const uint8_t* msg);
// The hero's gold set outright (not negative).
void ProcMsg_PCMONEY(const uint8_t* msg);
// For a hero of this machine: up to 10 {slot, count} pairs set the counts of charged items.
void ProcMsg_DEPRUNE(const uint8_t* msg);
// While the slot still holds the expected item: it becomes a new instance of another item
// with the sent count.
void ProcMsg_I2ITEM(const uint8_t* msg);
