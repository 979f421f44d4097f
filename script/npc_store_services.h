// The NPC store and service operations a party member's requests reach. Least forms until
// the NPC work builds trade: each call is noted.
#pragma once

void NPC_BuyFromStore(int npc, int pc, int slot, int count);
void NPC_SellToStore(int npc, int pc, int slot, int mode, int count);
// The NPC buys the item of the PC's inventory slot for its store.
void NPC_SellItem(int npc, int pc, int slot);
void NPC_IdentifyItem(int npc, int pc, int slot);
void NPC_RepairItem(int npc, int pc, int slot);
void NPC_BuyService(int npc, int pc, int serviceCode, int value);
