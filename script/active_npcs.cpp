// The active NPC list and NPC activation. NPC_AddListener and NPC_LeaveTalk are least forms
// until the NPC dialogue work builds conversations.
#include "script/active_npcs.h"

#include "net/net_message.h"
#include "script/npc_data.h"
#include "script/npc_registers.h"
#include "script/npc_script.h"
#include "shell/entry.h"
#include "shell/service_calls.h"

int32_t gActiveNPCs[kMaxActiveNPCs];
int32_t gActiveNPCCount = 0;

void NPC_Activate(int row, int slot) {
    if (slot >= 0 && slot < kMaxActiveNPCs) gActiveNPCs[slot] = row;
    NPC_LoadRecord(row);
    NPC_SetCurrent(row, 0);
    // Scripts run where the world's authority is; a joiner learns their effects from the host.
    if (!Net_IsJoiner()) NPC_RunFromStart();
}

int NPC_GetNewNPCIndex() {
    const int index = gActiveNPCCount;
    if (index + 1 >= kMaxActiveNPCs) FatalError("NPC_GetNewNPCIndex: MAX_ACTIVENPC EXCEEDED");
    gActiveNPCCount = index + 1;
    return index;
}

void NPC_AddListener(int npc, int pc) { ServiceCall_Note("NPC_AddListener(%d, %d)", npc, pc); }
void NPC_LeaveTalk(int pc) { ServiceCall_Note("NPC_LeaveTalk(%d)", pc); }
