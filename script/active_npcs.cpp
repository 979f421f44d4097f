// The active NPC list, NPC activation and a PC's way out of its conversation.
#include "script/active_npcs.h"

#include "net/net_message.h"
#include "script/npc_data.h"
#include "script/npc_registers.h"
#include "script/npc_script.h"
#include "script/npc_talk.h"
#include "shell/entry.h"
#include "shell/level_services.h"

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

// The last reply of every question is the way out of the conversation.
void NPC_LeaveTalk(int pc) {
    if (pc < 0 || pc >= kLevelPartyRows) return;
    const TalkChoiceState& link = gPCTalkChoice[pc];
    if (link.active) NPC_ChooseReply(link.npc, pc, link.replyRef, link.choiceCount - 1, link.replyKey);
}
