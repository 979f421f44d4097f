// Internal to the NPC store: the record lookup and the item rules its files share.
#pragma once

#include <cstdint>

#include "characters/item_def.h"
#include "characters/item_instance.h"
#include "script/npc_dialog_rec.h"

namespace npcstore {

// The action types a trade queues for the NPC's script.
constexpr int kActSellItem = 5;
constexpr int kActBuyItem = 6;

// Item definition flags the store reads.
constexpr uint32_t kNoDrop = ITEM_QUEST;  // never leaves its owner but to a wanting NPC
constexpr uint32_t kStackable = ITEM_STACKS;
constexpr uint32_t kHiddenFromSale = ITEM_NOT_LISTED;
constexpr uint32_t kNotRepairable = ITEM_INDESTRUCTIBLE;
constexpr uint32_t kUnique = ITEM_STOCK;

// The dialogue record of NPC row `npc` when the row is in use, else null.
NPCDialogRec* Record(int npc);
bool PartyRow(int pc);
// The PC's inventory slot, null outside the party or the inventory.
ItemInstance* PCSlot(int pc, int slot);
// The record's store slot, null outside its store.
ItemInstance* StoreSlot(const NPCDialogRec* rec, int slot);

// x percent of `value` (truncated); the value itself when percent is 0 or below.
int64_t Percent(int64_t value, int percent);
int SaturateInt(int64_t v);
// value, times the instance's level when that is above 1.
int64_t LevelledValue(const ItemDef& def, const ItemInstance& inst);
// Classes whose stacks go as one (spell items, charged tools, crystals).
bool WholeStackClass(int itemClass);
// Classes bought by the piece (potions, scrolls, reagents).
bool PieceClass(int itemClass);
// Classes a store never runs out of.
bool UnlimitedClass(int itemClass);
// The kinds of item a merchant repairs.
bool RepairableKind(const ItemDef& def);

}  // namespace npcstore
