// The answer to an NPC's question, the lines said locally and the talk-state reset of a
// segment load. Least forms until the NPC work builds the NPC message queue behind them: the
// local line and the end of a question on screen are noted.
#include "script/npc_talk.h"

#include <cstring>

#include "net/script_messages.h"
#include "shell/level_services.h"
#include "shell/service_calls.h"

int32_t gNPCTalkTimer = 0;

namespace {
bool PartyRow(int pc) { return pc >= 0 && pc < kLevelPartyRows; }
}  // namespace

void NPC_ChooseReply(int npc, int pc, int resume, int index, int firstReply) {
    if (!PartyRow(pc)) return;
    const TalkChoiceState& link = gPCTalkChoice[pc];
    if (link.active) {
        const int last = link.choiceCount - 1;
        if (index < 0 || index > last) index = last;
        NetMsg_REPLY(npc, pc, resume, index, firstReply);
    }
    NPC_ClearPCTalkLink(npc, pc, firstReply);
}

void NPC_ClearPCTalkLink(int npc, int pc, int firstReply) {
    if (!PartyRow(pc)) return;
    gPCTalkChoice[pc].active = 0;
    // Least form until the NPC work: the question on screen ends with the message queue's line.
    ServiceCall_Note("NPC_ClearPCTalkLink(%d, %d, %d)", npc, pc, firstReply);
}

// Least form until the NPC work: the line is noted.
void NPC_SayLine(int speaker, int textIndex, int keyword, const char* text) {
    ServiceCall_Note("NPC_SayLine(%d, %d, %d, %.81s)", speaker, textIndex, keyword, text ? text : "");
}

void NPC_ResetTalkState() {
    gNPCTalkTimer = 0;
    for (int row = 0; row < kLevelPartyRows; ++row) {
        gPCTalkChoice[row] = TalkChoiceState{};
        PC_ResetTalkState(row, 1, 0);
    }
}
