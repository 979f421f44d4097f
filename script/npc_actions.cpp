// The NPC action queues, the conversation partners and the end of a conversation.
#include "script/npc_actions.h"

#include <cstdlib>
#include <cstring>
#include <iterator>

#include "creatures/monster_data.h"
#include "net/npc_messages.h"
#include "script/npc_data.h"
#include "script/npc_msgq.h"
#include "script/message_packs.h"
#include "script/npc_lexicon.h"
#include "script/npc_registers.h"
#include "script/npc_talk.h"
#include "shell/frame_clock.h"
#include "shell/level_services.h"
#include "script/npc_script.h"

namespace {

// Indexed by type + 2, so the names must follow the enum in order from LOCACT_DELAY (-2):
// ACT_REPLY (8) is entry 10.
constexpr const char* kActionNames[] = {
    "LOCACT_DELAY", "LOCACT_GREET", "ACT_ATTACK",     "ACT_EXIT",     "ACT_USE",      "ACT_STEAL",
    "ACT_GIVEITEM", "ACT_SELLITEM", "ACT_BUYITEM",    "ACT_GIVEGOLD", "ACT_REPLY",    "ACT_TALK",
    "ACT_MSGRETURN", "ACT_ALONE",   "ACT_INITTALK",   "ACT_DONETALK", "ACT_DONETRADE", "ACT_FREE4",
};
constexpr char kBlankWord[] = "$BLANK$";

bool PartyRow(int row) { return row >= 0 && row < kPartyRows; }
bool PcActive(int pc) { return PartyRow(pc) && Monster[pc].inUse; }

NPCDialogRec* RecordOf(int row) { return Monster_RowInTable(row) ? Monster[row].npc : nullptr; }

bool AnyPartner(const NPCDialogRec& rec) {
    for (int pc = 0; pc < kPartyRows; ++pc)
        if (rec.partner[pc]) return true;
    return false;
}

// Closes the gap and keeps the order of the rest; index must lie below count. The entry's text is
// not freed here, so the caller must have freed it or taken it over.
void RemoveAction(NPCActQueue& q, int index) {
    std::memmove(&q.entries[index], &q.entries[index + 1], sizeof(NPCAction) * static_cast<size_t>(q.count - index - 1));
    --q.count;
    // Clears the slot behind the new end: its text pointer now also sits one place lower, and
    // NPC_PushAction does not set resume and arg2 itself.
    q.entries[q.count] = NPCAction{};
}

void RemoveLocal(NPCLocalActQueue& q, int index) {
    std::memmove(&q.entries[index], &q.entries[index + 1],
                 sizeof(NPCLocalAction) * static_cast<size_t>(q.count - index - 1));
    --q.count;
    q.entries[q.count] = NPCLocalAction{};
}

// The last entry (from the end) that a full queue may give up for a type of `keep`; -1 none.
template <size_t N>
int LastDroppable(const NPCActQueue& q, const int16_t (&keep)[N]) {
    for (int i = q.count - 1; i >= 0; --i) {
        bool kept = false;
        for (int16_t t : keep) kept = kept || q.entries[i].type == t;
        if (!kept) return i;
    }
    return -1;
}

void DropEntry(NPCActQueue& q, int index) {
    std::free(q.entries[index].text);
    RemoveAction(q, index);
}

// Runs the current NPC's script at `ip`; false when the NPC lost its record meanwhile.
bool RunAt(int ip, const NPCDialogRec* rec) {
    gScriptIP = ip;
    RunNPCScript();
    // The script may have released the record, so the old pointer is compared and not read. After
    // false the callers must not touch rec again.
    return RecordOf(gNPCRow) == rec;
}

// A PC whose open choice belongs to this NPC has that link closed as well; a partner without one
// gets just the message, and a link to another NPC stays open.
void Farewell(int row, int pc, const NPCDialogRec& rec) {
    TalkChoiceState& link = gPCTalkChoice[pc];
    if (link.active && link.npc == row) {
        link.active = 0;
        NetMsg_NPCADIOS(row, pc);
    } else if (rec.partner[pc]) {
        NetMsg_NPCADIOS(row, pc);
    }
}

// Stops what the PC's machine still plays of `speaker`'s lines.
void StopSpeechOf(int pc, int speaker) { NetMsg_NPCKILLSPEECH(pc, speaker); }

// One entry of the action queue; false when the NPC lost its record.
bool RunAction(NPCDialogRec* rec, NPCAction& a) {
    const int pc = a.from;
    const int type = a.type;
    switch (type) {
        case ACT_EXIT:
            NPC_DropLocalActionsForPC(gNPCRow, pc);
            // A party row without a creature in use stops here, its local entries already dropped;
            // a sender outside the party rows still reaches the exit handler.
            if (PcActive(pc) || !PartyRow(pc)) {
                if (rec->onAct[ACT_EXIT] != -1) return RunAt(rec->onAct[ACT_EXIT], rec);
                NetMsg_NPCADIOS(gNPCRow, pc);
            }
            return true;
        case ACT_REPLY: {
            if (!PcActive(pc)) return true;
            const TalkChoiceState link = gPCTalkChoice[pc];
            StopSpeechOf(pc, link.npc);
            NPC_ClearPCTalkLink(link.npc, pc, link.replyKey);
            NPC_SayReplyEcho(pc, a.arg + a.arg2);
            gReplyIndex = a.arg;
            return RunAt(a.resume, rec);
        }
        case ACT_TALK:
            if (!PcActive(pc) || gPCTalkChoice[pc].active) return true;
            StopSpeechOf(pc, gNPCRow);
            NPC_HandleTalk(a);
            return RecordOf(gNPCRow) == rec;
        case ACT_MSGRETURN:
            if (!PcActive(pc)) return true;
            return RunAt(a.resume, rec);
        case ACT_ALONE:
            if (rec->onAct[ACT_ALONE] != -1) return RunAt(rec->onAct[ACT_ALONE], rec);
            return true;
        default: break;
    }
    if (type < 0 || type >= kNpcActTypes) return true;
    if (type > ACT_DONETRADE) return rec->onAct[type] == -1 || RunAt(rec->onAct[type], rec);
    if (type == ACT_DONETALK && PartyRow(pc)) StopSpeechOf(pc, gNPCRow);
    if (PartyRow(pc) && !PcActive(pc)) return true;
    if (rec->onAct[type] == -1) return true;
    // ACT_INITTALK joins even an existing partner, which resets its timers; other types join just
    // a PC that is not one yet. The join comes first, so the script runs with the PC as a partner.
    if (PartyRow(pc) && (type == ACT_INITTALK || !rec->partner[pc])) NPC_JoinPartner(rec, pc);
    return RunAt(rec->onAct[type], rec);
}

// Step 3 of the dispatch: one pass over the local queue; false when the NPC lost its record.
bool RunLocalQueue(NPCDialogRec* rec) {
    // Marks the PCs served in this pass. With one entry per PC and call, a script that queues
    // another delay for the same PC does not run again at once, and the loop ends.
    bool handled[kPartyRows] = {};
    for (;;) {
        NPCLocalActQueue& q = rec->localActQ;
        // The search starts over each time, because a script run may have added or removed
        // entries.
        int i = 0;
        while (i < q.count && PartyRow(q.entries[i].pc) && handled[q.entries[i].pc]) ++i;
        if (i >= q.count) return true;
        const NPCLocalAction e = q.entries[i];
        gTalkPC = e.pc;
        gTypedText = nullptr;
        if (!PcActive(e.pc)) {
            RemoveLocal(q, i);
            continue;
        }
        handled[e.pc] = true;
        if (e.kind == LOCAL_DELAY) {
            // With 100 ms left and frames of 40 ms the entry goes to 60, then to 20, and runs on
            // the third call.
            if (e.delay > gFrameMs) {
                q.entries[i].delay = e.delay - gFrameMs;
                continue;
            }
            RemoveLocal(q, i);
            if (!RunAt(e.resume, rec)) return false;
        } else if (e.kind == LOCAL_GREET) {
            RemoveLocal(q, i);
            if (rec->partner[e.pc] && !RunAt(e.resume, rec)) return false;
        } else {
            RemoveLocal(q, i);
        }
    }
}

}  // namespace

const char* NPC_ActionName(int type) {
    const int i = type + 2;
    return i >= 0 && i < static_cast<int>(std::size(kActionNames)) ? kActionNames[i] : "?";
}

void NPC_PushAction(NPCDialogRec* npc, int from, int type, int argument) {
    if (!npc || npc->npcActQ.count >= kMaxNpcActions) return;
    NPCAction& a = npc->npcActQ.entries[npc->npcActQ.count++];
    a.from = static_cast<int16_t>(from);
    a.type = static_cast<int16_t>(type);
    a.arg = static_cast<int16_t>(argument);
    a.text = nullptr;
}

bool NPC_QueueAction(NPCDialogRec* npc, const NPCAction& action, bool reserved) {
    if (!npc) return false;
    NPCActQueue& q = npc->npcActQ;
    // Without `reserved` an action is refused from 15 entries on, which leaves the sixteenth place
    // for callers that set it.
    if (!reserved && q.count >= kMaxNpcActions - 1) return false;
    if (q.count >= kMaxNpcActions) {
        static constexpr int16_t kKeep[] = {ACT_EXIT, ACT_REPLY, ACT_MSGRETURN, ACT_ALONE};
        const int drop = LastDroppable(q, kKeep);
        if (drop < 0) return false;
        DropEntry(q, drop);
    }
    // The pointer to the text is copied, not the text, so from here on the queue owns it and the
    // caller must not free it.
    q.entries[q.count++] = action;
    return true;
}

void NPC_DispatchActions() {
    const int row = gNPCRow;
    NPCDialogRec* rec = RecordOf(row);
    if (!rec) return;
    const MonsterData& m = Monster[row];
    if (!m.inUse || m.lifeState != LIFE_ACTIVE) {
        for (int i = 0; i < rec->npcActQ.count; ++i) std::free(rec->npcActQ.entries[i].text);
        rec->npcActQ = NPCActQueue{};
    }
    // The entry being run stays at the front until its script returns, so it still counts towards
    // the 16 places. Actions the script appends are handled in this same loop.
    while (rec->npcActQ.count > 0) {
        NPCAction& a = rec->npcActQ.entries[0];
        gTalkPC = a.from;
        gTypedText = nullptr;
        if (a.type == ACT_USE || a.type == ACT_GIVEITEM || a.type == ACT_SELLITEM || a.type == ACT_BUYITEM)
            gActionArg = a.arg;
        if (a.type == ACT_GIVEGOLD) gGoldArg = a.arg;
        NPCAction copy = a;  // the run may move the queue; a keyword's text goes with the copy
        // Ownership moves to the copy, so a script that drops this queue entry frees a null
        // pointer and not the text in use.
        a.text = nullptr;
        const bool kept = RunAction(rec, copy);
        std::free(copy.text);
        if (!kept) return;
        NPCActQueue& q = rec->npcActQ;
        if (q.count == 0) break;
        std::free(q.entries[0].text);
        RemoveAction(q, 0);
    }
    RunLocalQueue(rec);
}

void NPC_HandleTalk(NPCAction& entry) {
    NPCDialogRec* rec = gNPCRec;
    char typed[kTalkTextBytes] = {};
    if (entry.text) std::strncpy(typed, entry.text, sizeof typed - 1);
    // The words live on in `typed`, and the null makes the dispatcher's later free do nothing.
    std::free(entry.text);
    entry.text = nullptr;
    gNoKeywordMatch = 1;
    // An arg2 other than -1 is a ready lexicon id. Otherwise the typed text is looked up; an
    // unknown word gives -1, and the script then gets the typed text itself.
    const int id = entry.arg2 != -1 ? entry.arg2 : Lexicon_FindKey(typed);
    const char* word = Lexicon_Word(id);
    const char* echo = typed[0] ? typed : word;
    if (echo) NPC_SayPCWords(echo);
    if (!rec || rec->onAct[ACT_TALK] == -1) return;
    gMatchedKey = id;
    gTypedText = word ? word : typed;
    // A run that leaves gNoKeywordMatch at 1 is followed by a second run of the same handler with
    // the blank word, provided the record still exists.
    if (!RunAt(rec->onAct[ACT_TALK], rec) || gNoKeywordMatch != 1) return;
    const int blank = Lexicon_FindKey(kBlankWord);
    const char* blankWord = Lexicon_Word(blank);
    gTypedText = blankWord ? blankWord : kBlankWord;
    gMatchedKey = blank;
    RunAt(rec->onAct[ACT_TALK], rec);
}

void NPC_JoinPartner(NPCDialogRec* rec, int pc) {
    if (!rec || !PartyRow(pc)) return;
    rec->partner[pc] = 1;
    rec->greetBlock[pc] = 0;
    rec->pcTimer[pc] = 0;
    rec->talkTimer = 0;
    // Squeezes the PC out in place: for pc 2, {2, 5, 2} becomes {5} with a count of 1. The count
    // is clamped to 0..8 so that a bad value cannot index past the list.
    int kept = 0;
    const int count = rec->leaveCount < 0 ? 0 : (rec->leaveCount > kNpcDialogPCs ? kNpcDialogPCs : rec->leaveCount);
    for (int i = 0; i < count; ++i)
        if (rec->leaveList[i] != pc) rec->leaveList[kept++] = rec->leaveList[i];
    rec->leaveCount = kept;
}

void NPC_AddListener(int npc, int pc) {
    NPCDialogRec* rec = RecordOf(npc);
    // A full local queue returns before the join, so the PC does not become a partner here without
    // its greeting.
    if (!rec || !PartyRow(pc) || rec->localActQ.count >= kMaxNpcActions) return;
    NPC_JoinPartner(rec, pc);
    NPCLocalAction& e = rec->localActQ.entries[rec->localActQ.count++];
    // The resume address stays 0, so the greeting runs the script from address 0.
    e = NPCLocalAction{};
    e.pc = static_cast<int16_t>(pc);
    e.kind = LOCAL_GREET;
}

void NPC_EndTalk(int row) {
    NPCDialogRec* rec = RecordOf(row);
    if (!rec) return;
    rec->exitMode = 0;
    rec->localActQ.count = 0;
    NetMsg_NPCKILLMSGQ(row, -1);
    NPCMsgQ_ReleaseKeysOf(row);
    rec->talkTimer = 0;
    rec->wasTalking = 0;
    std::memset(rec->noReply, 0, sizeof rec->noReply);
    if (Monster[row].lifeState >= LIFE_DEAD) return;
    NPCActQueue& q = rec->npcActQ;
    NPCAction alone{};
    alone.type = ACT_ALONE;
    if (q.count >= kMaxNpcActions) {
        // Unlike in NPC_QueueAction, an ACT_ALONE already queued may be given up here, since a new
        // one takes its place.
        static constexpr int16_t kKeep[] = {ACT_EXIT, ACT_MSGRETURN, ACT_REPLY};
        const int drop = LastDroppable(q, kKeep);
        if (drop >= 0) {
            DropEntry(q, drop);
        } else {
            // All 16 entries are of kept types, so the last one is replaced and the count stays.
            std::free(q.entries[q.count - 1].text);
            q.entries[q.count - 1] = alone;
            return;
        }
    }
    q.entries[q.count++] = alone;
}

void NPC_EndTalkAll(int row) {
    const NPCDialogRec* rec = RecordOf(row);
    if (!rec) return;
    NetMsg_NPCKILLMSGQ(row, -1);
    for (int pc = 0; pc < kPartyRows; ++pc) Farewell(row, pc, *rec);
    NPC_EndTalk(row);
}

void NPC_EndTalkWithPC(int row, int pc) {
    const NPCDialogRec* rec = RecordOf(row);
    if (!rec || !PartyRow(pc)) return;
    NetMsg_NPCKILLMSGQ(row, pc);
    Farewell(row, pc, *rec);
    // The flags are tested after the farewell; while a partner is still marked, the NPC's queues
    // and timers are left alone.
    if (!AnyPartner(*rec)) NPC_EndTalk(row);
}

void NPC_DropLocalActionsForPC(int row, int pc) {
    NPCDialogRec* rec = RecordOf(row);
    if (!rec) return;
    NPCLocalActQueue& q = rec->localActQ;
    // Runs backwards, so a removal shifts just the entries already checked.
    for (int i = q.count - 1; i >= 0; --i)
        if (q.entries[i].pc == pc) RemoveLocal(q, i);
}

void NPC_DropTalkerLocalActions(NPCDialogRec* rec, int keep) {
    if (!rec) return;
    NPCLocalActQueue& q = rec->localActQ;
    // With keep 0 the greeting counts as kept from the start, so the talker's greetings go as
    // well.
    bool keptGreeting = !keep;
    int i = 0;
    while (i < q.count) {
        const NPCLocalAction& e = q.entries[i];
        if (e.pc != gTalkPC) {
            ++i;
        } else if (!keptGreeting && e.kind == LOCAL_GREET) {
            keptGreeting = true;
            ++i;
        } else {
            RemoveLocal(q, i);
        }
    }
}
