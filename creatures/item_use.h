// Item use and casting by a creature: drinking a potion, reading a scroll, casting a spell
// item or a monster's spell, and the charges an item uses up. Single player or host only:
// the party's action requests, the monster turn and NPC scripts call them.
#pragma once

#include "characters/pc_record.h"  // kInventorySlots

// Uses the item in inventory slot `slot` (a party row's inventory, or a monster's carried
// item of that index): potions heal, restore mana or cure, spell items cast their spell
// through UseMonsterItem. `out` (three ints, may be null) is filled with {-1, 0, target}.
// 0, or -1 when a party member may not use the item now. `unused` is not read.
int UseItemFromSlot(int row, int target, int slot, int unused, int* out);
// Casts a spell at `target`: a party row casts the spell item of inventory `slot` and pays
// its price (mana, reagent, the item's own count); a monster casts `spellId` from its school
// pool. Chooses the cast animation and timing, then launches the spell. 0, or -1 when a
// party member's cast is refused (what it paid is given back).
int UseMonsterItem(int row, int target, int spellId, int slot);
// Uses up `amount` charges of the item in the party row's inventory slot; an item that runs
// out is emptied from the slot unless it keeps its place when empty.
void UseItemCharge(int row, int slot, int amount);
// Holds the body still for `seconds` (body state 12).
void SetMonsterHitStun(int row, float seconds);
// The count of the item in the party row's inventory slot; 0 for an empty or bad slot.
int GetItemCount(int row, int slot);
