// Least forms until the NPC work builds trade: each call is noted.
#include "script/npc_store_services.h"

#include "shell/service_calls.h"

// Turns each store or service request into a ServiceCall_Note call that carries the function's
// name and integer arguments, and does nothing else: no row or slot is checked here, no gold or
// item moves, and nothing is returned to the caller.
void NPC_BuyFromStore(int npc, int pc, int slot, int count) {
    ServiceCall_Note("NPC_BuyFromStore(%d, %d, %d, %d)", npc, pc, slot, count);
}
void NPC_SellToStore(int npc, int pc, int slot, int mode, int count) {
    ServiceCall_Note("NPC_SellToStore(%d, %d, %d, %d, %d)", npc, pc, slot, mode, count);
}
void NPC_SellItem(int npc, int pc, int slot) { ServiceCall_Note("NPC_SellItem(%d, %d, %d)", npc, pc, slot); }
void NPC_IdentifyItem(int npc, int pc, int slot) { ServiceCall_Note("NPC_IdentifyItem(%d, %d, %d)", npc, pc, slot); }
void NPC_RepairItem(int npc, int pc, int slot) { ServiceCall_Note("NPC_RepairItem(%d, %d, %d)", npc, pc, slot); }
void NPC_BuyService(int npc, int pc, int serviceCode, int value) {
    ServiceCall_Note("NPC_BuyService(%d, %d, %d, %d)", npc, pc, serviceCode, value);
}
