// The reply-word list of the talk window: the topics an NPC offers to a PC and the
// keywords the PC learnt for it, built every frame and drawn as clickable lines; and the
// replies of an open question.
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "characters/pc_record.h"
#include "creatures/monster_data.h"
#include "render/gui_text.h"
#include "render/mouse_fields.h"
#include "script/npc_data.h"
#include "script/npc_talk.h"
#include "shell/entry.h"
#include "shell/level_services.h"
#include "shell/str_helpers.h"

ReplyWordList gReplyWordList;
int32_t gReplyWordsMoreAbove = 0;
int32_t gReplyWordsMoreBelow = 0;

namespace {

constexpr int kReplyFont = 35;
constexpr uint32_t kReplyColour = 0xFFFFFF;
constexpr uint32_t kReplyFieldCode = 0x40000000;
constexpr int kReplyTextBytes = 256;  // a drawn line, cut to what fits the list width

const NPCDialogRec* NpcRecord(int npc) {
    if (!Monster_RowInTable(npc) || !Monster[npc].inUse) return nullptr;
    return Monster[npc].npc;
}

bool PartyRow(int pc) { return pc >= 0 && pc < kNpcDialogPCs; }

// Case-insensitive order of two lexicon words: negative when a comes first.
int CompareWords(const char* a, const char* b) {
    for (;; ++a, ++b) {
        int ca = std::tolower(static_cast<unsigned char>(*a)), cb = std::tolower(static_cast<unsigned char>(*b));
        if (ca != cb || !ca) return ca - cb;
    }
}

void InsertEntry(int at, int32_t value) {
    ReplyWordList& list = gReplyWordList;
    if (list.total >= kReplyWordMax || at < 0 || at > list.total) return;
    std::memmove(&list.entries[at + 1], &list.entries[at], sizeof(int32_t) * static_cast<size_t>(list.total - at));
    list.entries[at] = value;
    ++list.total;
}

// Draws one list row: `text` in title case, cut to the width, and its mouse field.
int DrawRow(const char* text, int id, int x, int y, int width, int lineHeight, int row, int field) {
    char shown[kReplyTextBytes];
    std::snprintf(shown, sizeof shown, "%s", text);
    Str_TitleCase(shown);
    shown[GUIText_CharsInWidth(kReplyFont, shown, width - 4)] = 0;
    GUIText_Draw(kReplyFont, shown, x, y + row * lineHeight, kReplyColour);
    return MouseButton_AddVirtual(field, static_cast<int>(kReplyFieldCode) + id, x,
                                  y + row * lineHeight - lineHeight + 3, width, lineHeight - 1);
}

}  // namespace

int NPC_CollectLexiOpKeys(int pc, int npc, int32_t* out) {
    const NPCDialogRec* rec = NpcRecord(npc);
    if (!rec || !PartyRow(pc)) return 0;
    const int ops = rec->lexiOpCount < 0 ? 0 : (rec->lexiOpCount > kMaxNpcLexiOps ? kMaxNpcLexiOps : rec->lexiOpCount);
    int n = 0;
    for (int i = 0; i < ops; ++i)
        if ((rec->lexiOpMask[i] & (1u << pc)) && Lexicon_Word(rec->lexiOpKey[i])) out[n++] = rec->lexiOpKey[i];
    return n;
}

void NPC_BuildReplyWords(int pc, int npc) {
    ReplyWordList& list = gReplyWordList;
    list.total = list.head = 0;
    const NPCDialogRec* rec = NpcRecord(npc);
    if (!rec || !PartyRow(pc) || rec->noReply[pc]) return;
    if (rec->npcNum < 0 || rec->npcNum >= kNpcMemoryEntries) return;

    int32_t ops[kMaxNpcLexiOps];
    const int opCount = NPC_CollectLexiOpKeys(pc, npc, ops);
    for (int i = 0; i < opCount; ++i) list.entries[list.total++] = ops[i];
    list.head = opCount;
    list.entries[list.total++] = -1;

    // Marks by lexicon id: 1 known, 0 offered as a topic, 2 known and one of the NPC's keywords.
    uint8_t mark[MAX_LEXIKEYS] = {};
    int16_t known[kNpcMemoryWords];  // the record is packed: its words are copied out
    for (int i = 0; i < kNpcMemoryWords; ++i) known[i] = gPCData[pc].npcMemory[rec->npcNum][i];
    int knownCount = known[kNpcMemoryWords - 1];
    if (knownCount < 0) knownCount = 0;
    if (knownCount > kNpcMemoryWords - 1) knownCount = kNpcMemoryWords - 1;
    for (int i = 0; i < knownCount; ++i) {
        int id = std::abs(known[i]);
        if (id < gNPCKeyCount) mark[id] = 1;
    }
    for (int i = 0; i < opCount; ++i)
        if (ops[i] >= 0 && ops[i] < gNPCKeyCount) mark[ops[i]] = 0;
    for (int k = 0; k < NPCText_Count(rec->rspBuff); ++k) {
        int id = Lexicon_FindKey(NPCText_Get(rec->rspBuff, k));
        if (id >= 0 && mark[id] == 1) mark[id] = 2;
    }

    // New keywords take the places right after the separator; asked ones go into the
    // alphabetical run behind them.
    const int newStart = list.total;
    int newEnd = newStart;
    for (int i = 0; i < knownCount; ++i) {
        const int32_t entry = known[i];
        const int id = std::abs(entry);
        if (id >= gNPCKeyCount || mark[id] != 2) continue;
        mark[id] = 3;  // listed once
        if (entry < 0) {
            InsertEntry(newEnd, entry);
            if (newEnd < list.total) ++newEnd;
            continue;
        }
        int at = newEnd;
        while (at < list.total && CompareWords(Lexicon_Word(id), Lexicon_Word(std::abs(list.entries[at]))) >= 0) ++at;
        InsertEntry(at, entry);
    }
    for (int a = newStart, b = newEnd - 1; a < b; ++a, --b) {
        int32_t t = list.entries[a];
        list.entries[a] = list.entries[b];
        list.entries[b] = t;
    }
}

int NPC_DrawReplyWords(int pc, int npc, int x, int y, int width, int lineHeight, int lines, int line, int zero,
                       int field) {
    if (!PartyRow(pc)) return field;
    const ReplyWordList& list = gReplyWordList;
    const int scroll = gPCTalkState[pc].selection;
    int last = -1;
    for (int i = 0; i < lines; ++i) {
        const int entry = i - line + scroll;
        last = entry;
        if (entry < 0 || entry >= list.total || list.entries[entry] == -1) continue;
        const char* word = Lexicon_Word(std::abs(list.entries[entry]));
        if (!word) continue;
        field = DrawRow(word, entry, x, y, width, lineHeight, i, field);
    }
    gReplyWordsMoreAbove = scroll > line ? 1 : 0;
    gReplyWordsMoreBelow = 0;
    for (int entry = last + 1; entry >= 0 && entry < list.total; ++entry) {
        gReplyWordsMoreBelow |= 1;
        if (list.entries[entry] < 0 && entry != list.head) {
            gReplyWordsMoreBelow |= 2;
            break;
        }
    }
    return field;
}

int NPC_ReplyKeyword(int index) {
    if (index == -1) return 0;
    if (index < 0 || index >= gReplyWordList.total) return -1;
    return std::abs(gReplyWordList.entries[index]);
}

int SetReplyWords(int npc, int pc, int x, int y, int width, int lineHeight, int lines, int line, int zero, int field) {
    const NPCDialogRec* rec = Monster_RowInTable(npc) ? Monster[npc].npc : nullptr;
    if (!rec || !rec->strBuff) FatalError("ZEM: SetReplyWords() Invalid NPC->strBuff");
    if (!PartyRow(pc)) return field;
    const TalkChoiceState& link = gPCTalkChoice[pc];
    for (int i = 0; i < lines; ++i) {
        const int reply = i - line + link.choice;
        if (reply < 0 || reply >= link.choiceCount) continue;
        const char* text = NPCText_Get(rec->strBuff, link.replyKey + reply);
        if (!text) continue;  // a reply outside the NPC's texts is not shown
        field = DrawRow(text, reply, x, y, width, lineHeight, i, field);
    }
    return field;
}
