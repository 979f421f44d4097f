// The 405 inventory slots of a hero: free-slot choice, giving, stacking, removing,
// identification, gold and the starting kits.
//
// A creature row other than -1 names the hero's creature row (0..7) and makes the change
// known on the network; -1 changes only the record.
#pragma once

#include "characters/pc_record.h"

int PCInv_FindFreeSlot(const PCRecord& pc, int itemId);
// Returns the slot, -1 when the item was dropped or lost, 0 for money (gold added in *gold).
int PCInv_AddItem(PCRecord* pc, int row, int itemId, int mode, ItemInstance* instance, int* gold);
int PCInv_PutInstance(PCRecord* pc, int row, int itemId, ItemInstance* instance);
void PCInv_AddToStack(PCRecord* pc, int row, int slot, int amount);
int PCInv_RemoveItem(PCRecord* pc, int row, int itemId);
int PCInv_FindItem(const PCRecord& pc, int itemId);
int PCInv_FindItemSlot(const PCRecord& pc, int itemId);
int PC_FindEquipped(const PCRecord& pc, int itemId);
void PCInv_AutoIdentify(PCRecord* pc, int slot);
void PCInv_IdentifyItem(PCRecord* pc, int itemId);
void PCInv_UpgradeOld(PCRecord* pc);
void PC_SpendGold(PCRecord* pc, int amount);
void PC_AddGold(PCRecord* pc, int amount);
void PCInv_MarkChanged(PCRecord* pc);
int PCInv_PlaceNew(PCRecord* pc, int itemId);
// Swaps the slot with the equipment slot the item goes to; false when it has none.
bool PCInv_EquipFromSlot(PCRecord* pc, int slot, int preferredSlot);
int PCInv_GiveKitItem(PCRecord* pc, int itemId, int count, int place);
void PC_GiveStartingKit(PCRecord* pc, int full);
