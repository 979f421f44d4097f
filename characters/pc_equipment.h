// Equipment slots, the weapon-slot table and the action bar.
#pragma once

#include "characters/pc_record.h"

constexpr int kFirstEquipSlot = 120;
constexpr int kLastEquipSlot = 139;
constexpr int kItemClassCount = 24;  // item classes 0..23
constexpr int kSortedSubtypes = 12;  // subtypes ranked within a class (class 4 has the most)

// Sort rank of each item class, and of each subtype within classes 1, 3, 4, 17 and 19 (0 for
// the others); item lists sort by class rank, then by subtype rank. Filled by Item_InitSortOrder.
extern int16_t gItemClassOrder[kItemClassCount];
extern int16_t gItemSubtypeOrder[kItemClassCount][kSortedSubtypes];

// Fills the two sort tables; once during game-data start-up.
void Item_InitSortOrder();

// The equipment slot for an item (preferring `preferredSlot` where the item may go there),
// -1 when the item has no equipment slot.
int Item_EquipSlotFor(int itemId, int preferredSlot);
// Rebuilds the weapon-slot table from slots 131..133.
void PC_UpdateWeaponSlots(PCRecord* pc);
void ActionBar_Clear(PCRecord* pc);
// Entry becomes {1, slot, the slot's item id}; entries outside 0..35 are ignored.
void ActionBar_Set(PCRecord* pc, int entry, int slot);

// 1 for items of class 8, 9, 13 or 16 and for items whose definition has a use rule.
int Item_IsUsable(int itemId);
// 1 when `slot` holds an item of a class a hero can wear (weapon, armour, shield, jewellery).
int PC_IsWearableClass(const PCRecord& pc, int slot);
// 1 when the hero may put the item of `slot` into `equipSlot`.
int PC_CanEquip(const PCRecord& pc, int slot, int equipSlot);
// The slot itself when it is empty; else the equipment slot of its item when the hero may
// wear it there; else -1.
int PCInv_EquipTarget(const PCRecord& pc, int slot, int preferredSlot);
// Equips, takes off or swaps between inventory slot `slot` and `equipSlot` of party row
// `row` (an equipment slot 120..139, else nothing); the hand rules refuse with the error sound.
void PCInv_EquipItem(int row, int equipSlot, int slot);
// The hand rules for weapons and shields: 0 done, -1 refused.
int PC_EquipHands(int row, int equipSlot, int slot);
void PC_SwapEquip(int row, int equipSlot, int slot);
// After any equipment change of party row `row`: the weapon-slot table, the derived values,
// the appearance and the creature row's copy of the record; with `sendFlag` the update of a
// hero of this machine goes to the host in a network game.
void PC_RecalcEquipment(int row, int sendFlag);
// Swaps two inventory slots as they are and sends both.
void PCInv_SwapSlots(int row, int slotA, int slotB);
// Drops an inventory item at the hero's position; equipped or no-drop items are refused.
void PCInv_DropItem(int slot, int row);
// Repairs `target` with the kit in `kit`: 1 when the kit was used up, 0 when not, -1 when refused.
int PCInv_RepairItem(int row, int target, int kit);
// Refreshes the not-usable-now bit of the instance in `slot` of party row `row` for item `item`:
// set for the spell items that cannot be cast in the present fight or at the present target.
void PCInv_UpdateUsableFlag(int row, int slot, int item);
// Forgets the first-row action-bar entries naming `slot` once it no longer holds their item.
void ActionBar_DropSlot(int row, int slot);
