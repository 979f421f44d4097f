// The item and gold messages of a hero's inventory as the creature and character code uses
// them. Least forms until the multiplayer work sends them to the peers.
#pragma once

#include <cstdint>

#include "characters/item_instance.h"

#include "characters/party_roster.h"
#include "net/net_message.h"  // NetMsg_HostPlayerId
#include "shell/frame_clock.h"

// Network: the item and gold messages of a hero's inventory.
void NetMsg_PCITEM(int32_t playerId, int row, int slot, const ItemInstance& instance);
void NetMsg_PCGOLD(int row, int amount);
void NetMsg_ZEROINVITEM(int row, int slot);
// A changed value of a hero's slot: kind 2 condition, 3 count.
void NetMsg_ITEMUP(int row, int slot, int kind, int value);
// Drops an item into the world at `position` (spread 512), with `instance` or a fresh one;
// a money item whose instance holds less than one coin is not dropped.
void NetMsg_DROPITEM(int itemId, const float* position, const ItemInstance* instance);
// Items dropped into the world by NetMsg_DROPITEM so far.
extern int32_t gDroppedItemCount;
