// Least forms: the talk and trade messages until the NPC work, the loot request until the
// head-up display work. Each notes its call.
#include "net/hud_messages.h"

#include "shell/service_calls.h"

void NetMsg_NPCDONETALK(int npc, int row) { ServiceCall_Note("NetMsg_NPCDONETALK(%d, %d)", npc, row); }
void NetMsg_NPCDONETRADE(int npc, int row) { ServiceCall_Note("NetMsg_NPCDONETRADE(%d, %d)", npc, row); }
void NetMsg_NPCTALK(int npc, int row, int argument, int keyword, const char* text) {
    ServiceCall_Note("NetMsg_NPCTALK(%d, %d, %d, %d, %.*s)", npc, row, argument, keyword, kNpcTalkTextChars,
                     text ? text : "");
}
void NetMsg_REQLOOT(int row, int bag, int entry) { ServiceCall_Note("NetMsg_REQLOOT(%d, %d, %d)", row, bag, entry); }
