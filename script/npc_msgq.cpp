// The NPC message queue, its line keys and the questions asked.
#include "script/npc_msgq.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

#include "creatures/monster_data.h"
#include "objects/gobj.h"
#include "script/npc_dialog_rec.h"
#include "script/npc_talk.h"
#include "shell/control_pc.h"
#include "shell/debug_log.h"
#include "shell/dialog_queue.h"
#include "shell/game_math.h"
#include "shell/level_services.h"
#include "world/bsp.h"
#include "world/world_trace.h"

NPCMsgQueue gNPCMsgQ;
NPCMsgKey gNPCMsgKeys[kNPCMsgKeys];
int32_t gNPCMsgKeyCounter = 1;
NPCAskedQuestion gNPCAsked[kNPCAskedQuestions];

namespace {

constexpr uint32_t kWatchFoes = 0x2000;  // the NPC's lines wait while foes watch the listener
// Any one of these flags is enough to leave a creature out of the foe check.
constexpr uint32_t kNotAFoe = MONF_AMBIENT | MONF_REMOVING | MONF_INACTIVE | MONF_NONCOMBAT | MONF_PEACEFUL;
constexpr float kFoeSight = 16384.0f;

// The place the next question is written to; it runs round the table.
int sAskedNext = 0;

bool PartyRow(int row) { return row >= 0 && row < kPartyRows; }

NPCDialogRec* RecordOf(int row) { return Monster_RowInTable(row) ? Monster[row].npc : nullptr; }

// The line for the log: its text without colour codes.
void LogLine(const char* text) {
    // Every byte below 32 is dropped, line breaks included. Reading the bytes as unsigned keeps
    // those above 127.
    std::string plain;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p)
        if (*p >= 32) plain.push_back(static_cast<char>(*p));
    DebugLog("NPCMSG: %s", plain.c_str());
}

// A line may go on screen now (0), must wait (1) or is dropped (2).
int Eligibility(const NPCMsgLine& l) {
    if (PartyRow(l.speaker)) return 0;
    const NPCDialogRec* rec = RecordOf(l.speaker);
    if (!rec) return 2;
    const int pc = gControlPC;
    // A plain line is for us if the controlled PC is a partner of the NPC or the listener; a
    // question only if that PC is the listener. Other lines wait and are judged again at the next
    // pump.
    const bool toUs = (PartyRow(pc) && rec->partner[pc] != 0 && l.replies == 0) || l.listener == pc;
    if (!toUs) return 1;
    if ((Monster[l.speaker].flags & kWatchFoes) && !NPC_MayTalkNow(l.speaker, l.listener)) return 1;
    return 0;
}

bool BodyStateHides(int16_t s) { return s == 8 || s == 9 || s == 13 || s == 17 || s == 18 || s == -1; }

}  // namespace

void NPCMsgQ_Add(const char* text, int speaker, int listener, int resume, int replies, int speech, int key,
                 int firstReply, int kind) {
    if (!text) text = "";
    NPCMsgQueue& q = gNPCMsgQ;
    if (q.count >= kNPCMsgQLines) return;
    const size_t n = std::strlen(text);
    // Room for two terminators: "ab" takes four bytes. The queue owns this copy, so the caller's
    // text need not outlive the call.
    char* copy = static_cast<char*>(Z4Malloc(static_cast<int32_t>(n + 2)));
    std::memcpy(copy, text, n + 1);
    copy[n + 1] = '\0';
    const NPCMsgLine line{copy, speaker, listener, resume, replies, speech, key, firstReply, kind};
    int at = q.count;
    if (kind == NPCMSG_URGENT && q.count > 0) {
        // An urgent line may not displace the line on screen, so it takes place 1 then and place 0
        // otherwise.
        at = q.shown ? 1 : 0;
        if (q.shown && gDialogQueue.state != 0) gDialogQueue.state = -1;
    }
    std::memmove(&q.lines[at + 1], &q.lines[at], sizeof(NPCMsgLine) * static_cast<size_t>(q.count - at));
    q.lines[at] = line;
    ++q.count;
    LogLine(copy);
}

void NPCMsgQ_Remove(int index) {
    NPCMsgQueue& q = gNPCMsgQ;
    if (index < 0 || index >= q.count) return;
    std::free(q.lines[index].text);
    std::memmove(&q.lines[index], &q.lines[index + 1], sizeof(NPCMsgLine) * static_cast<size_t>(q.count - index - 1));
    --q.count;
    // The vacated last place still holds a pointer that now belongs to the line before it, so it
    // is blanked.
    q.lines[q.count] = NPCMsgLine{};
}

void NPCMsgQ_Pump() {
    NPCMsgQueue& q = gNPCMsgQ;
    if (q.count == 0 || q.shown) return;
    // A line the dialog queue would not take would hold the NPC queue until the segment ends.
    if (gDialogQueue.count >= kDialogQueueLines) return;
    // Takes the first line that may be shown. Waiting lines are passed over, so a later line can
    // overtake them. After a removal the index stays, because the next line has slid into its
    // place.
    int i = 0;
    while (i < q.count) {
        const int verdict = q.lines[i].text[0] == '\0' ? 2 : Eligibility(q.lines[i]);
        if (verdict == 2) {
            NPCMsgQ_Remove(i);
            continue;
        }
        if (verdict == 1) {
            ++i;
            continue;
        }
        // The dialog queue knows its line only as index 0, so the chosen one is moved there while
        // the others keep their order: A B C with C chosen becomes C A B.
        const NPCMsgLine line = q.lines[i];
        std::memmove(&q.lines[1], &q.lines[0], sizeof(NPCMsgLine) * static_cast<size_t>(i));
        q.lines[0] = line;
        if (line.kind == NPCMSG_URGENT)
            DialogQueue_PushNext(line.text, 0, line.kind);
        else
            DialogQueue_PushBack(line.text, 0, line.kind);
        // Set already at the hand-over, before NpcMsgStartDialog runs, so that the next pump does
        // not pass on a second line.
        q.shown = 1;
        return;
    }
}

void NPCMsgQ_RemoveByKey(int npc, int pc) {
    for (int p = 0; p < kPartyRows; ++p) {
        if (pc != -1 && p != pc) continue;
        const TalkChoiceState& link = gPCTalkChoice[p];
        if (link.active && link.npc == npc) NPC_ClearPCTalkLink(npc, p, link.replyKey);
    }
    NPCMsgQueue& q = gNPCMsgQ;
    int i = 0;
    while (i < q.count) {
        NPCMsgLine& l = q.lines[i];
        if (l.speaker != npc || (pc != -1 && l.listener != pc)) {
            ++i;
            continue;
        }
        if (l.resume != 0 && l.key != 0) NPCMsgQ_ReleaseKey(l.key);
        if (i == 0 && q.shown) {
            l.resume = 0;
            gDialogQueue.state = -1;
            ++i;
            continue;
        }
        NPCMsgQ_Remove(i);
    }
}

int NPCMsgQ_ReleaseKey(int key) {
    // Zero marks a free entry; without this test a line without a key would match one and be
    // reported as registered.
    if (key == 0) return 0;
    for (NPCMsgKey& k : gNPCMsgKeys) {
        if (k.key != key) continue;
        k = NPCMsgKey{};
        return 1;
    }
    return 0;
}

const NPCMsgKey* NPCMsgQ_FindKey(int key) {
    if (key == 0) return nullptr;
    for (const NPCMsgKey& k : gNPCMsgKeys)
        if (k.key == key) return &k;
    return nullptr;
}

int NPCMsgQ_TakeKey(int speaker, int listener, int resume) {
    // Wraps from INT_MAX to 1, so zero is never handed out. The first key after a reset is 2.
    const int key = gNPCMsgKeyCounter >= INT_MAX ? 1 : gNPCMsgKeyCounter + 1;
    gNPCMsgKeyCounter = key;
    for (NPCMsgKey& k : gNPCMsgKeys) {
        if (k.key != 0) continue;
        k = NPCMsgKey{key, speaker, listener, resume};
        break;
    }
    // With a full table the key is returned all the same, but NPCMsgQ_FindKey and
    // NPCMsgQ_ReleaseKey will not find it.
    return key;
}

void NPCMsgQ_ReleaseKeysOf(int speaker) {
    for (NPCMsgKey& k : gNPCMsgKeys)
        if (k.key != 0 && k.speaker == speaker) k = NPCMsgKey{};
}

void NPCMsgQ_Clear() { NPCMsgQ_Reset(); }

// A reset that only forgot the texts would lose every line still queued when a segment loads
// over a running one; the texts are the queue's own, so they are freed here as well.
void NPCMsgQ_Reset() {
    const int count = gNPCMsgQ.count < kNPCMsgQPlaces ? gNPCMsgQ.count : kNPCMsgQPlaces;
    for (int i = 0; i < count; ++i) std::free(gNPCMsgQ.lines[i].text);
    // Zeroing after the frees also clears the old pointers and the count, so a second reset frees
    // nothing twice.
    std::memset(&gNPCMsgQ, 0, sizeof gNPCMsgQ);
    std::memset(gNPCMsgKeys, 0, sizeof gNPCMsgKeys);
    std::memset(gNPCAsked, 0, sizeof gNPCAsked);
    gNPCMsgKeyCounter = 1;
    sAskedNext = 0;
}

// Looks for one foe that is active, targets the listener or a partner of the NPC, is within
// kFoeSight and has a clear line to its target. The cheap tests come first and the world trace
// last.
int NPC_MayTalkNow(int npc, int pc) {
    const NPCDialogRec* rec = RecordOf(npc);
    const int used = gMonsterCount < MAX_MONSTER ? gMonsterCount : MAX_MONSTER;
    for (int row = kPartyRows; row < used; ++row) {
        const MonsterData& m = Monster[row];
        if (!m.inUse || m.lifeState != LIFE_ACTIVE || (m.flags & kNotAFoe)) continue;
        if (m.npc && m.npc->hostileTo == -1) continue;
        if (BodyStateHides(m.bodyState)) continue;
        // A foe standing in the normal state with both timers run out does not count as a threat.
        if (m.bodyState == BODY_NORMAL && m.bodyTimer <= 0 && m.actionTimer <= 0) continue;
        const int target = m.targetRow;
        if (!PartyRow(target) || !Monster[target].inUse) continue;
        if (target != pc && !(rec && rec->partner[target] != 0)) continue;
        const GOBJ* from = m.obj;
        const GOBJ* to = Monster[target].obj;
        if (!from || !to) continue;
        float d[3];
        Vec3_SubOut(to->centre, from->centre, d);
        if (Vec3_Length(d) > kFoeSight) continue;
        float end[3] = {to->centre[0], to->centre[1], to->centre[2]};
        // Without a world grid nothing can block the view, so distance alone decides.
        const bool blocked =
            gWorldGrid && (TraceWorld(gWorldGrid, from->centre, end, 0, 0, 0) & (TRACE_STOPPED | TRACE_VERTICAL_PLANE));
        if (!blocked) return 0;
    }
    return 1;
}

void NPCAsked_Note(int npc, int pc, int resume, int replies, int firstReply) {
    // The table is a ring: after 32 questions the next one overwrites the oldest, answered or not.
    gNPCAsked[sAskedNext] = NPCAskedQuestion{1,
                                             static_cast<int16_t>(npc),
                                             static_cast<int16_t>(pc),
                                             static_cast<int16_t>(resume),
                                             static_cast<int16_t>(replies),
                                             static_cast<int16_t>(firstReply)};
    sAskedNext = (sAskedNext + 1) % kNPCAskedQuestions;
}

bool NPCAsked_Take(int npc, int pc, int resume, int index, int firstReply) {
    for (NPCAskedQuestion& a : gNPCAsked) {
        if (!a.used || a.npc != npc || a.pc != pc || a.resume != resume || a.firstReply != firstReply) continue;
        // With three replies, 0 to 2 are accepted. A bad index leaves the question in place, so a
        // proper answer can still follow.
        if (index < 0 || index >= a.replies) return false;
        // Clearing the entry means that one question is answered only once.
        a = NPCAskedQuestion{};
        return true;
    }
    return false;
}
