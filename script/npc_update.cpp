// Least form until NPC behaviour is built: every call is noted.
#include "script/npc_update.h"

#include "shell/service_calls.h"

void NPC_UpdateAll() { ServiceCall_Note("NPC_UpdateAll()"); }
void NPCMsgQ_Pump() { ServiceCall_Note("NPCMsgQ_Pump()"); }
