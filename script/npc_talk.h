// What the talk window needs of the NPC dialogue: the conversation timer, the reply-word
// list with its drawers, the answer to a question and the lines said locally.
#pragma once

#include <cstdint>

extern int32_t gNPCTalkTimer;  // ms; set while the talk window shows, counted down by the NPC update

// The reply-word list of one PC and NPC: topics 0..head-1, the separator -1 at head, then
// the keywords the PC learnt for the NPC. An entry's absolute value is its lexicon id; a
// keyword stored negative is new (not asked yet).
constexpr int kReplyWordMax = 80;  // 79 distinct lexicon ids and the separator
struct ReplyWordList {
    int32_t total;  // T
    int32_t head;   // H
    int32_t entries[kReplyWordMax];
};
extern ReplyWordList gReplyWordList;
// Layout flags of the reply-word drawer: more entries above the page; bit 0 more entries
// below it, bit 1 a new keyword below it.
extern int32_t gReplyWordsMoreAbove;
extern int32_t gReplyWordsMoreBelow;

// Rebuilds the list for the pair (empty when the NPC has no dialogue record or does not
// answer the PC).
void NPC_BuildReplyWords(int pc, int npc);
// Draws `lines` rows of the list from the PC's selection placed on row `line`, with a
// mouse field 0x40000000 + entry per drawn row; returns the next mouse field (-1 once the
// field table is full).
int NPC_DrawReplyWords(int pc, int npc, int x, int y, int width, int lineHeight, int lines, int line, int zero,
                       int nextField);
// The lexicon id of entry `index` (its absolute value); 0 for -1, -1 outside the list.
int NPC_ReplyKeyword(int index);
// Draws the replies of the PC's open question as NPC_DrawReplyWords draws the list, with
// the choice placed on row `line`; fatal when the NPC has no text blob.
int SetReplyWords(int npc, int pc, int x, int y, int width, int lineHeight, int lines, int line, int zero,
                  int nextField);
// The lexicon ids of the NPC's keyword operations open to the PC, in operation order (ids
// outside the lexicon left out); returns their count (at most kMaxNpcLexiOps).
int NPC_CollectLexiOpKeys(int pc, int npc, int32_t* out);

// Sends the chosen reply of the PC's open question (an index outside the replies becomes
// the last one) and ends the question.
void NPC_ChooseReply(int npc, int pc, int resume, int index, int firstReply);
// Ends the PC's question; the question on screen (the local player's) ends with it.
void NPC_ClearPCTalkLink(int npc, int pc, int firstReply);
// Shows the speaker's words locally: the lexicon word `keyword` (when not -1) or `text`.
void NPC_SayLine(int speaker, int keyword, const char* text);
// The keyword input's form; the text index is not used.
void NPC_SayLine(int speaker, int textIndex, int keyword, const char* text);
// Segment load: the message queue, the conversation timer, every PC's question and talk
// state, the typed text and the action arguments.
void NPC_ResetTalkState();
