// The active NPC list. NPC_Activate, NPC_AddListener and NPC_LeaveTalk are least forms until
// the NPC work builds activation and conversations.
#include "script/active_npcs.h"

#include "shell/entry.h"
#include "shell/service_calls.h"

int32_t gActiveNPCs[kMaxActiveNPCs];
int32_t gActiveNPCCount = 0;

void NPC_Activate(int row, int slot) { ServiceCall_Note("NPC_Activate(%d, %d)", row, slot); }

int NPC_GetNewNPCIndex() {
    const int index = gActiveNPCCount;
    if (index + 1 >= kMaxActiveNPCs) FatalError("NPC_GetNewNPCIndex: MAX_ACTIVENPC EXCEEDED");
    gActiveNPCCount = index + 1;
    return index;
}

void NPC_AddListener(int npc, int pc) { ServiceCall_Note("NPC_AddListener(%d, %d)", npc, pc); }
void NPC_LeaveTalk(int pc) { ServiceCall_Note("NPC_LeaveTalk(%d)", pc); }
