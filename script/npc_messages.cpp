// Least forms of the NPC system's dialog-queue answers until the NPC work: every call is noted.
#include "script/npc_messages.h"

#include "creatures/monster_data.h"
#include "shell/service_calls.h"

namespace {
int gTestTalker = -1;
int gTestStartState = -1;

bool Row(int row) { return row >= 0 && row < MAX_MONSTER; }
}  // namespace

int NpcMsgTalker(int speaker) {
    ServiceCall_Note("NpcMsgTalker(%d)", speaker);
    return gTestTalker;
}

int NpcMsgOwner(int speaker) {
    ServiceCall_Note("NpcMsgOwner(%d)", speaker);
    return gTestTalker;
}

int NpcMsgStartDialog(int speaker, int inBox) {
    ServiceCall_Note("NpcMsgStartDialog(%d, %d)", speaker, inBox);
    return gTestStartState;
}

void NpcMsgTerminate(int speaker) { ServiceCall_Note("NpcMsgTerminate(%d)", speaker); }

void NPC_SetTalkPose(int row) {
    ServiceCall_Note("NPC_SetTalkPose(%d)", row);
    if (Row(row)) Monster[row].flags |= MONF_TALK_POSE;
}

void NPC_ClearTalkPose(int row) {
    ServiceCall_Note("NPC_ClearTalkPose(%d)", row);
    if (Row(row)) Monster[row].flags &= ~static_cast<uint32_t>(MONF_TALK_POSE);
}

void NpcMsg_SetAnswersForTest(int talker, int startState) {
    gTestTalker = talker;
    gTestStartState = startState;
}
