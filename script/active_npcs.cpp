// The active NPC list. NPC_Activate, NPC_AddListener and NPC_LeaveTalk are least forms until
// the NPC work builds activation and conversations.
#include "script/active_npcs.h"

#include "script/npc_talk.h"
#include "shell/entry.h"
#include "shell/level_services.h"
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

// The last reply of every question is the way out of the conversation.
void NPC_LeaveTalk(int pc) {
    if (pc < 0 || pc >= kLevelPartyRows) return;
    const TalkChoiceState& link = gPCTalkChoice[pc];
    if (link.active) NPC_ChooseReply(link.npc, pc, link.replyRef, link.choiceCount - 1, link.replyKey);
}
