// The dialog queue's callbacks for the lines of the NPC message queue.
#include "script/npc_messages.h"

#include <cstring>

#include "characters/pc_record.h"
#include "creatures/monster_data.h"
#include "net/net_state.h"
#include "net/npc_messages.h"
#include "script/npc_msgq.h"
#include "script/message_packs.h"
#include "script/npc_lexicon.h"
#include "shell/dialog_queue.h"
#include "shell/entry.h"
#include "shell/speech_queue.h"
#include "script/npc_script.h"

namespace {

constexpr int kVoiceTiming = 'C';  // speech files of an NPC's lines

bool PartyRow(int row) { return row >= 0 && row < kPartyRows; }

bool NpcWithRecord(int row) { return row >= kPartyRows && row < MAX_MONSTER && Monster[row].inUse && Monster[row].npc; }

// Rows without a speaker slot are ignored, so callers may pass any creature row.
void SetSpeechState(int row, int8_t state) {
    if (row >= 0 && row < kSpeakerSlots) gSpeechState[row] = state;
}

const NPCMsgLine* Line0(int index, const char* fatal) {
    if (index != 0) FatalError(fatal);
    return gNPCMsgQ.count > 0 ? &gNPCMsgQ.lines[0] : nullptr;
}

bool PoseAllowed(int16_t s) { return s == 0 || s == -1 || s == 8 || s == 9 || s == 12 || s == 18; }

}  // namespace

int NpcMsgTalker(int index) {
    const NPCMsgLine* l = Line0(index, "NpcMsgTalker Message INDEX != 0");
    if (!l) return -1;
    // Any negative speech value counts as voiceless. A PC in row 2 speaking to NPC 40 gives 40;
    // NPC 40 speaking to PC 2 gives 40 with a voice and 2 without one.
    if (PartyRow(l->speaker) || (l->speech < 0 && PartyRow(l->listener))) return l->listener;
    return l->speaker;
}

int NpcMsgOwner(int index) {
    const NPCMsgLine* l = Line0(index, "NpcMsgOwner Message INDEX != 0");
    return l ? l->speaker : -1;
}

int NpcMsgStartDialog(int index, int pose) {
    const NPCMsgLine* found = Line0(index, "NpcMsgStartDialog Message INDEX != 0");
    if (!found) return -1;
    NPCMsgLine& l = gNPCMsgQ.lines[0];
    const bool npcSpeaker = !PartyRow(l.speaker);
    // The NPC may have lost its record since the line was queued. This returns before anything is
    // marked, spoken or taught.
    if (npcSpeaker && !NpcWithRecord(l.speaker)) return -1;
    gNPCMsgQ.shown = 1;
    if (npcSpeaker) {
        if (l.speech == kNPCSpeechNone) {
            if (PartyRow(l.listener)) SetSpeechState(l.listener, SPEECH_NOT_FOUND);
        } else if (l.speech == kNPCSpeechClear) {
            SetSpeechState(l.speaker, SPEECH_NOT_FOUND);
        } else if (l.speech >= 0) {
            SpeechQueue_Add(l.speaker, l.speech, kVoiceTiming);
        }
    } else if (PartyRow(l.listener)) {
        SetSpeechState(l.listener, SPEECH_NOT_FOUND);
    }
    Lexicon_LearnMarkedWords(l.text, l.speaker, l.listener);
    // A PC's line with a listener gets -1 and ends at once; other lines last as long as their text
    // needs.
    int time = !npcSpeaker && l.listener >= 0 ? -1 : DialogQueue_LineDuration(l.text);
    if (pose && npcSpeaker && l.speech != kNPCSpeechNone) NPC_SetTalkPose(l.speaker);
    if (npcSpeaker && l.replies > 0) {
        NetMsg_RLOCK(l.speaker, l.listener, l.resume, l.replies, l.firstReply);
        time = kNPCQuestionHold;
        // If the key was still registered here, clearing the resume stops NpcMsgTerminate from
        // requesting it as well. The lock message above needs the old value, so it goes first. `l`
        // is a reference, so the change reaches the queue.
        if (NPCMsgQ_ReleaseKey(l.key)) l.resume = 0;
    }
    return time;
}

void NpcMsgTerminate(int index) {
    const NPCMsgLine* found = Line0(index, "NpcMsgTerminate Message INDEX != 0");
    // Cleared even when no line is left; otherwise NPCMsgQ_Pump would keep waiting for a line to
    // end.
    gNPCMsgQ.shown = 0;
    if (!found) return;
    const NPCMsgLine l = *found;
    if (NpcWithRecord(l.speaker) && l.speech != kNPCSpeechNone) NPC_ClearTalkPose(l.speaker);
    // In a network game only the machine that owns the listening PC asks for the resume, so the
    // other machines showing the line do not repeat the request.
    const bool ownListener =
        PartyRow(l.listener) && (!gNetState.running || gPCData[l.listener].owner == gNetState.localPlayerId);
    if (l.resume != 0 && l.replies == 0 && ownListener) NetMsg_NPCMDR(l.speaker, l.listener, l.resume, l.key);
    // Frees the text and moves the next line into place 0.
    NPCMsgQ_Remove(0);
}

void NPC_SetTalkPose(int row) {
    if (!NpcWithRecord(row)) return;
    MonsterData& m = Monster[row];
    // The pose starts only on a creature that is not dead, does not have it yet and is in one of
    // the allowed body states.
    if (m.lifeState >= LIFE_DEAD || (m.flags & MONF_TALK_POSE) || !PoseAllowed(m.bodyState)) return;
    if (m.poseFlags & kPoseNoTalkPose) return;
    m.flags |= MONF_TALK_POSE;
}

void NPC_ClearTalkPose(int row) {
    // Checks less than the setter does, so the flag also goes when the creature has died or lost
    // its record.
    if (Monster_RowInTable(row)) Monster[row].flags &= ~static_cast<uint32_t>(MONF_TALK_POSE);
}
