#include "creatures/update_creature_services.h"

#include "shell/service_calls.h"

void StealFromMonster(int row, int target) { ServiceCall_Note("StealFromMonster(%d, %d)", row, target); }
void FireStaff(int row, int kind, int slot) { ServiceCall_Note("FireStaff(%d, %d, %d)", row, kind, slot); }
void NetMsg_STEALACK(int row) { ServiceCall_Note("NetMsg_STEALACK(%d)", row); }
void NetMsg_FIREGUNACK(int row) { ServiceCall_Note("NetMsg_FIREGUNACK(%d)", row); }
void NetMsg_BLOCKACK(int row) { ServiceCall_Note("NetMsg_BLOCKACK(%d)", row); }

void PCOrder_Execute(int) {}
int PCOrder_Pending(int) { return 0; }
