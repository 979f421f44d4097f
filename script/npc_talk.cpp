// The answer to an NPC's question, the lines said locally and the talk-state reset of a
// segment load.
#include "script/npc_talk.h"

#include <string>

#include "characters/pc_record.h"
#include "creatures/creature_names.h"
#include "net/net_state.h"
#include "net/npc_messages.h"
#include "script/npc_data.h"
#include "script/npc_msgq.h"
#include "script/npc_registers.h"
#include "shell/dialog_queue.h"
#include "shell/level_services.h"

int32_t gNPCTalkTimer = 0;

namespace {
bool PartyRow(int pc) { return pc >= 0 && pc < kLevelPartyRows; }
}  // namespace

void NPC_ChooseReply(int npc, int pc, int resume, int index, int firstReply) {
    if (!PartyRow(pc)) return;
    const TalkChoiceState& link = gPCTalkChoice[pc];
    if (link.active) {
        const int last = link.choiceCount - 1;
        // With choiceCount 3 the last reply is 2, so an index of -1 or 7 is sent as 2.
        if (index < 0 || index > last) index = last;
        NetMsg_REPLY(npc, pc, resume, index, firstReply);
    }
    // Runs for an inactive link as well, so a question still held on screen is let go even when
    // there is no reply to send.
    NPC_ClearPCTalkLink(npc, pc, firstReply);
}

void NPC_ClearPCTalkLink(int npc, int pc, int firstReply) {
    if (!PartyRow(pc)) return;
    gPCTalkChoice[pc].active = 0;
    // In a network game the dialog hold belongs to the machine that owns the PC; other machines
    // stop after clearing the choice.
    if (gNetState.running && gPCData[pc].owner != gNetState.localPlayerId) return;
    const NPCMsgQueue& q = gNPCMsgQ;
    if (!q.shown || q.count == 0 || gDialogQueue.state != kNPCQuestionHold) return;
    // The line at the head of the queue must match in speaker, listener and first reply. Without
    // that test, ending one question could release the hold of another that has since reached the
    // screen.
    const NPCMsgLine& l = q.lines[0];
    if (l.replies > 0 && l.speaker == npc && l.listener == pc && l.firstReply == firstReply) gDialogQueue.state = -1;
}

void NPC_SayLine(int speaker, int keyword, const char* text) {
    const char* words = keyword != -1 ? Lexicon_Word(keyword) : text;
    std::string line;
    line += '\x03';
    line += GetMonsterName(speaker);
    line += ": ";
    line += '\x03';
    // Appending a null char pointer to a std::string is undefined, so missing words become an
    // empty text after the name.
    line += words ? words : "";
    NPCMsgQ_Add(line.c_str(), speaker, speaker, 0, 0, kNPCSpeechNone, 0, 0, NPCMSG_SYSTEM);
}

void NPC_SayLine(int speaker, int textIndex, int keyword, const char* text) {
    (void)textIndex;  // the keyword input names its words by lexicon id or text only
    NPC_SayLine(speaker, keyword, text);
}

void NPC_ResetTalkState() {
    NPCMsgQ_Reset();
    gTypedText = nullptr;
    NPC_ClearActionArgs();
    gNPCTalkTimer = 0;
    for (int row = 0; row < kLevelPartyRows; ++row) {
        gPCTalkChoice[row] = TalkChoiceState{};
        PC_ResetTalkState(row, 1, 0);
    }
}
