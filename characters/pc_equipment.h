// Equipment slots, the weapon-slot table and the action bar.
#pragma once

#include "characters/pc_record.h"

constexpr int kFirstEquipSlot = 120;
constexpr int kLastEquipSlot = 139;

// The equipment slot for an item (preferring `preferredSlot` where the item may go there),
// -1 when the item has no equipment slot.
int Item_EquipSlotFor(int itemId, int preferredSlot);
// Rebuilds the weapon-slot table from slots 131..133.
void PC_UpdateWeaponSlots(PCRecord* pc);
void ActionBar_Clear(PCRecord* pc);
// Entry becomes {1, slot, the slot's item id}; entries outside 0..35 are ignored.
void ActionBar_Set(PCRecord* pc, int entry, int slot);
