// Keyword learning and the NPC's keyword operations.
#include "script/npc_lexicon.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "characters/pc_record.h"
#include "creatures/monster_data.h"
#include "net/net_message.h"
#include "net/npc_trade_messages.h"
#include "script/npc_data.h"
#include "shell/status_message.h"

// Scratch space shared by the scan and the teaching step: a scan fills it from the front, and the
// count passed along says how many entries are current. Entries past that count are left from
// earlier scans.
int32_t gMarkedWords[kMaxMarkedWords];

namespace {

constexpr uint16_t kAllPCs = 0xFFFF;

// Null for a row outside the table, an unused row or a creature without a dialogue record, so
// callers need only this one test.
NPCDialogRec* Record(int npc) {
    if (!Monster_RowInTable(npc) || !Monster[npc].inUse) return nullptr;
    return Monster[npc].npc;
}

bool PartyRow(int pc) { return pc >= 0 && pc < kPartySize; }
bool NpcNumber(int npcNum) { return npcNum >= 0 && npcNum < kNpcMemoryEntries; }

// The casts matter because tolower is undefined for negative char values. The words match only if
// both end at the same place, so "ask" does not match "asks".
bool SameWord(const char* a, const char* b) {
    for (;; ++a, ++b) {
        if (std::tolower(static_cast<unsigned char>(*a)) != std::tolower(static_cast<unsigned char>(*b))) return false;
        if (!*a) return true;
    }
}

// The lexicon id of the NPC's keyword `text` (the last of its keywords that matches), or -1.
int NpcKeyId(const NPCDialogRec* rec, const char* text) {
    if (!text) return -1;
    int found = -1;
    for (int k = 0; k < NPCText_Count(rec->rspBuff); ++k)
        if (SameWord(NPCText_Get(rec->rspBuff, k), text)) found = k;
    return found < 0 ? -1 : Lexicon_FindKey(NPCText_Get(rec->rspBuff, found));
}

// A copy of the PC's keyword memory for an NPC number: the entries and the count word (the
// record is packed, so its words are copied out and back).
struct KnownKeys {
    // The constructor indexes the PC table unchecked, so callers test both numbers first. Changes
    // stay in the copy until store() is called.
    int pc, npcNum;
    int16_t words[kNpcMemoryWords];
    KnownKeys(int p, int n) : pc(p), npcNum(n) { std::memcpy(words, gPCData[pc].npcMemory[npcNum], sizeof words); }
    void store() const { std::memcpy(gPCData[pc].npcMemory[npcNum], words, sizeof words); }
    // Clamps the stored count so that a value out of range cannot carry the loops past the
    // entries.
    int count() const {
        const int n = words[kNpcMemoryWords - 1];
        return n < 0 ? 0 : (n > MAX_LEXIKEYS ? MAX_LEXIKEYS : n);
    }
    // Compares magnitudes, so a word is found whether it is new (negative) or already asked.
    int find(int id) const {
        for (int i = 0; i < count(); ++i)
            if (std::abs(static_cast<int>(words[i])) == id) return i;
        return -1;
    }
    void append(int id) {
        const int n = count();
        if (n >= MAX_LEXIKEYS) return;  // the memory is full: the word is not learnt
        // With three words known, id 12 goes to words[3] as -12 and the count becomes 4.
        words[n] = static_cast<int16_t>(-id);
        words[kNpcMemoryWords - 1] = static_cast<int16_t>(n + 1);
    }
};

}  // namespace

// Collects the ids first and teaches them in one go. "Ask ~old_mill~ or ~ferry~" looks up "old
// mill" and "ferry"; words the lexicon lacks are skipped.
void Lexicon_LearnMarkedWords(const char* text, int npc, int pc) {
    if (!text) return;
    int count = 0;
    for (const char* p = text; *p;) {
        if (*p++ != '~') continue;
        char word[kMaxMarkedWordChars + 1];
        int n = 0;
        // Reads on past the length limit so that the closing marker is still found; the surplus
        // characters are dropped.
        for (; *p && *p != '~'; ++p)
            if (n < kMaxMarkedWordChars) word[n++] = *p == '_' ? ' ' : *p;
        word[n] = 0;
        const int id = Lexicon_FindKey(word);
        const bool added = id >= 0 && count < kMaxMarkedWords;
        if (added) gMarkedWords[count++] = id;
        if (!*p) {
            // The test on `added` keeps an earlier, properly closed word from being taken back
            // instead.
            if (added) --count;  // no closing marker: the last word is not taught
            break;
        }
        // Steps over the closing marker, which would otherwise open a new word made of the text
        // that follows.
        ++p;
    }
    if (count > 0 && PartyRow(pc)) NPC_TeachMarkedKeywords(npc, pc, count);
}

void PC_LearnKeywordList(int pc, int npcNum, int count) {
    if (!PartyRow(pc) || !NpcNumber(npcNum)) return;
    if (count > kMaxMarkedWords) count = kMaxMarkedWords;
    // All changes go into one copy, written back once. An id that occurs twice in the list is
    // found the second time and entered once.
    KnownKeys known(pc, npcNum);
    for (int i = 0; i < count; ++i)
        if (known.find(gMarkedWords[i]) < 0) known.append(gMarkedWords[i]);
    known.store();
}

void PC_LearnKeyword(int pc, int npcNum, const char* text) {
    if (!PartyRow(pc) || !NpcNumber(npcNum) || !text) return;
    const int id = Lexicon_FindKey(text);
    if (id < 0) return;
    KnownKeys known(pc, npcNum);
    const int at = known.find(id);
    if (at >= 0)
        known.words[at] = static_cast<int16_t>(-id);
    else
        known.append(id);
    known.store();
}

// Turns the creature row into its NPC number. Memory is kept by number, so creatures sharing a
// number share what the PC has learnt.
void NPC_TeachMarkedKeywords(int npc, int pc, int count) {
    const NPCDialogRec* rec = Record(npc);
    if (rec) PC_LearnKeywordList(pc, rec->npcNum, count);
}

void NPC_AddLexiOp(int npc, const char* text) {
    NPCDialogRec* rec = Record(npc);
    if (!rec) return;
    if (rec->lexiOpCount >= kMaxNpcLexiOps) {
        ShowStatusMessage("NPC MAX_NPCLEXIOPS EXCEEDED!", 0);
        return;
    }
    const int id = NpcKeyId(rec, text);
    if (id < 0) {
        char line[160];
        std::snprintf(line, sizeof line, "NPC#%d OP KEY: %s NOT IN KEYS!", rec->npcNum, text ? text : "");
        ShowStatusMessage(line, 0);
        return;
    }
    // A negative count is treated as an empty list.
    const int n = rec->lexiOpCount < 0 ? 0 : rec->lexiOpCount;
    rec->lexiOpKey[n] = id;
    rec->lexiOpMask[n] = kAllPCs;
    rec->lexiOpCount = n + 1;
}

void NPC_SetLexiOpBit(int npc, int pc, const char* text, int set) {
    NPCDialogRec* rec = Record(npc);
    if (!rec || rec->lexiOpCount <= 0 || (pc != -1 && !PartyRow(pc))) return;
    const int id = NpcKeyId(rec, text);
    if (id < 0) return;
    // PC row 2 gives bit 4: clearing it turns 0xFFFF into 0xFFFB, and setting it turns 1 into 5.
    const uint16_t bits = pc == -1 ? kAllPCs : static_cast<uint16_t>(1u << pc);
    const int ops = rec->lexiOpCount > kMaxNpcLexiOps ? kMaxNpcLexiOps : rec->lexiOpCount;
    for (int i = 0; i < ops; ++i) {
        if (rec->lexiOpKey[i] != id) continue;
        rec->lexiOpMask[i] = static_cast<uint16_t>(set ? (rec->lexiOpMask[i] | bits) : (rec->lexiOpMask[i] & ~bits));
        // The host sends the whole new mask, and only for a change to a single PC; a change for
        // all PCs is not sent from here.
        if (pc != -1 && Net_IsNetworkHost()) NetMsg_NPCLEXIOP(pc, npc, id, rec->lexiOpMask[i]);
        return;
    }
}

// Only the masks are emptied. Keys and count stay, so NPC_SetLexiOpBit can offer the same
// operations again.
void NPC_ClearLexiOpMasks(int npc) {
    NPCDialogRec* rec = Record(npc);
    if (!rec) return;
    for (uint16_t& mask : rec->lexiOpMask) mask = 0;
}
