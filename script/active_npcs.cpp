// Least form until the NPC work fills the list.
#include "script/active_npcs.h"

ActiveNPCList gActiveNPCList;

#include "shell/entry.h"
#include "shell/service_calls.h"

void NPC_Activate(int row, int slot) { ServiceCall_Note("NPC_Activate(%d, %d)", row, slot); }

int NPC_GetNewNPCIndex() {
    const int index = gActiveNPCList.count;
    if (index + 1 >= kMaxActiveNPCs) FatalError("NPC_GetNewNPCIndex: MAX_ACTIVENPC EXCEEDED");
    gActiveNPCList.count = index + 1;
    return index;
}

void NPC_AddListener(int npc, int pc) { ServiceCall_Note("NPC_AddListener(%d, %d)", npc, pc); }
void NPC_LeaveTalk(int pc) { ServiceCall_Note("NPC_LeaveTalk(%d)", pc); }
