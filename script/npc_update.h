// The per-frame NPC update and the pump of the NPC message queue.
#pragma once

void NPC_UpdateAll();
void NPCMsgQ_Pump();
