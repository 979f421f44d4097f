// Shared by the item-use files.
#pragma once

#include "characters/item_instance.h"

// The item of inventory `slot` of party row `row`, or the monster's carried item of that
// index; null for a bad row or slot.
ItemInstance* ItemUse_Slot(int row, int slot);
// Spell items: the item classes whose use casts a spell and costs mana or a reagent.
bool ItemUse_IsSpellItem(int itemClass);
