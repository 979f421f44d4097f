// Least forms: the trade message until the NPC work, the loot request until the head-up
// display work. Each notes its call.
#include "net/hud_messages.h"

#include "shell/service_calls.h"

void NetMsg_NPCBUYSELL(int row, int merchant, int kind, int index, int count) {
    ServiceCall_Note("NetMsg_NPCBUYSELL(%d, %d, %d, %d, %d)", row, merchant, kind, index, count);
}
void NetMsg_REQLOOT(int row, int bag, int entry) { ServiceCall_Note("NetMsg_REQLOOT(%d, %d, %d)", row, bag, entry); }
