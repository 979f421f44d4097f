// The NPC store and the trades of a party member with an NPC: the store filled from its
// tables when the NPC record is built, purchases, sales, identification and repair carried
// out on the host, and every price of the merchant page.
//
// The trades check their rows and slots (a bad one refuses the trade with 0) and tell the
// NPC's script what happened by queuing ACT_BUYITEM or ACT_SELLITEM. Prices use integer
// percentages, truncated toward zero, applied only when the percentage is above 0.
#pragma once

#include <cstdint>

struct ItemInstance;
struct NPCDialogRec;

constexpr int kStoreReservedFlag = 0x40;  // instance flag: stock offered only to chosen PCs
constexpr int kStoreChosenCounter = 7;    // cflag[PC][7] nonzero: the PC sees reserved stock

// Fills the record's store from its store tables A and B (storeCount 0 or below: no
// store). Draws the game's random generator.
void NPC_BuildStore(NPCDialogRec* rec);

// The PC buys `count` of store slot `slot`: 1 done, 0 refused (ACT_BUYITEM -1 when the PC
// lacks the gold).
int NPC_BuyFromStore(int npc, int pc, int slot, int count);
// The NPC takes `count` of the PC's inventory slot into its store, paying for it when `pay`
// is set: 1 done, 0 refused.
int NPC_SellToStore(int npc, int pc, int slot, int pay, int count);
// The NPC takes the item of the PC's inventory slot without paying (an item handed over).
int NPC_SellItem(int npc, int pc, int slot);
// The NPC identifies / repairs the item of the PC's inventory slot for its price.
int NPC_IdentifyItem(int npc, int pc, int slot);
int NPC_RepairItem(int npc, int pc, int slot);

// Prices; 0 for a record, row or slot out of range. Read every frame by the merchant page.
int NPC_StoreSlotPrice(const NPCDialogRec* rec, int slot, int count);
int NPC_StoreItemPrice(const NPCDialogRec* rec, int itemId);
int NPC_SellPrice(const NPCDialogRec* rec, int pc, int slot, int count);
int NPC_RepairPrice(const NPCDialogRec* rec, int pc, int slot);
int NPC_IdentifyPrice(const NPCDialogRec* rec, int pc, int slot);
// The worth of `count` of an instance (0 for an empty one); saturates at the int range.
int Item_TradeValue(const ItemInstance* instance, int count);

// The store slots the PC may buy.
int NPC_CountStoreItemsFor(int npc, int pc);
