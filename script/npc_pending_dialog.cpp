/*
 * Gives both script entry points empty bodies, so calls change nothing.
 */
#include "script/npc_pending_dialog.h"

void RunNPCScript() {}
void NPC_RunFromStart() {}
