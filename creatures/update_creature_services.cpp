#include "creatures/update_creature_services.h"

#include "shell/service_calls.h"

int UseMonsterItem(int row, int target, int mode, int slot) {
    ServiceCall_Note("UseMonsterItem(%d, %d, %d, %d)", row, target, mode, slot);
    return 0;
}
int UseItemFromSlot(int row, int target, int slot, int subCode, int* out) {
    ServiceCall_Note("UseItemFromSlot(%d, %d, %d, %d)", row, target, slot, subCode);
    if (out) *out = 0;
    return 0;
}
void NetMsg_SPELLACK(int row, int slot, int result) {
    ServiceCall_Note("NetMsg_SPELLACK(%d, %d, %d)", row, slot, result);
}
void NetMsg_USEACK(int row, int slot, int result, int out) {
    ServiceCall_Note("NetMsg_USEACK(%d, %d, %d, %d)", row, slot, result, out);
}
void NetMsg_STEALACK(int row) { ServiceCall_Note("NetMsg_STEALACK(%d)", row); }
void NetMsg_FIREGUNACK(int row) { ServiceCall_Note("NetMsg_FIREGUNACK(%d)", row); }
void NetMsg_BLOCKACK(int row) { ServiceCall_Note("NetMsg_BLOCKACK(%d)", row); }
