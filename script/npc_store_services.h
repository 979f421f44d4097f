// The NPC store and service operations a party member's requests reach. Least forms until
// NPC trade lands: each call is noted.
#pragma once

void NPC_BuyFromStore(int npc, int pc, int slot, int count);
void NPC_SellToStore(int npc, int pc, int slot, int mode, int count);
void NPC_IdentifyItem(int npc, int pc, int slot);
void NPC_RepairItem(int npc, int pc, int slot);
void NPC_BuyService(int npc, int pc, int serviceCode, int value);
