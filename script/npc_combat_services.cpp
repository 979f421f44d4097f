#include "script/npc_combat_services.h"

#include "script/npc_dialog_rec.h"
#include "shell/service_calls.h"

void NPCAction(NPCDialogRec* npc, int pcRow, int type, int argument) {
    ServiceCall_Note("NPCAction(%d, %d, %d, %d)", npc ? npc->npcNum : -1, pcRow, type, argument);
}
void NPC_EndTalkAll(int row) { ServiceCall_Note("NPC_EndTalkAll(%d)", row); }
void NPC_EndTalk(int row) { ServiceCall_Note("NPC_EndTalk(%d)", row); }
void SetNPCLifeState(int npcNumber, int lifeState) {
    ServiceCall_Note("SetNPCLifeState(%d, %d)", npcNumber, lifeState);
}
