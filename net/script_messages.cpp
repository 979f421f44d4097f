// Least forms, each send noted: the NPC reply, farewell, text and quest-flag messages until the NPC
// work, the others until the multiplayer work.
#include "net/script_messages.h"

#include "net/net_state.h"
#include "objects/script_object_services.h"
#include "shell/service_calls.h"

void NetMsg_TEXTMSG(int32_t playerId, int text, int extra) {
    ServiceCall_Note("NetMsg_TEXTMSG(%d, %d, %d)", playerId, text, extra);
}

void NetMsg_DELTERRO(int index) {
    ServiceCall_Note("NetMsg_DELTERRO(%d)", index);
    DestroyTerrObject(index);
}

void NetMsg_ADDPUSHPACKLIST(int index) { ServiceCall_Note("NetMsg_ADDPUSHPACKLIST(%d)", index); }

void NetMsg_PCQFLAG(int row, int flag, int value) { ServiceCall_Note("NetMsg_PCQFLAG(%d, %d, %d)", row, flag, value); }

void NetMsg_PMAN(int row) { ServiceCall_Note("NetMsg_PMAN(%d)", row); }
void NetMsg_NPCBYE(int npc, int row) { ServiceCall_Note("NetMsg_NPCBYE(%d, %d)", npc, row); }

void NetMsg_REPLY(int npc, int row, int resume, int index, int firstReply) {
    ServiceCall_Note("NetMsg_REPLY(%d, %d, %d, %d, %d)", npc, row, resume, index, firstReply);
}
