#include "script/npc_combat_services.h"

#include "script/npc_data.h"
#include "shell/service_calls.h"

void NPC_PushAction(NPCDialogRec* npc, int pcRow, int type, int argument) {
    ServiceCall_Note("NPC_PushAction(%d, %d, %d, %d)", npc ? npc->npcNum : -1, pcRow, type, argument);
}
void NPC_EndTalkAll(int row) { ServiceCall_Note("NPC_EndTalkAll(%d)", row); }
void NPC_EndTalk(int row) { ServiceCall_Note("NPC_EndTalk(%d)", row); }
void SetNPCLifeState(int npcNumber, int lifeState) {
    if (npcNumber < 0 || npcNumber >= kNpcNumbers) return;
    gNPCScriptCounters[npcNumber] = static_cast<int16_t>(lifeState);
}
