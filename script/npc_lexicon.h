// Keywords a PC learns from an NPC's lines and teachings, the keyword operations an NPC
// offers to chosen PCs, the NPC's training operations and the purchase of a training
// service.
//
// The PC's keyword memory (PCRecord::npcMemory, per NPC number) holds up to MAX_LEXIKEYS
// lexicon ids and a count; a negative id is new (learnt, not asked yet).
#pragma once

#include <cstdint>

constexpr int kMaxMarkedWords = 32;  // marked words collected from one text
constexpr int kMaxMarkedWordChars = 255;

// The marked-word list of the last text scanned.
extern int32_t gMarkedWords[kMaxMarkedWords];

// Scans an NPC line for words between two "~" ("_" stands for a blank) and teaches the
// lexicon words among them to the PC (rows 0..7). A last marker without its closing "~"
// teaches nothing.
void Lexicon_LearnMarkedWords(const char* text, int npc, int pc);
// The PC learns the keyword `text` for NPC number `npcNum`: new again when already known.
void PC_LearnKeyword(int pc, int npcNum, const char* text);
// The PC learns the first `count` ids of the marked-word list for NPC number `npcNum`;
// known ids stay as they are.
void PC_LearnKeywordList(int pc, int npcNum, int count);
// The NPC of creature row `npc` teaches the first `count` marked words to the PC.
void NPC_TeachMarkedKeywords(int npc, int pc, int count);

// Keyword operations: the NPC offers one of its keywords to the PCs of a mask (all of them
// when added). A full list or a keyword the NPC does not know warns and changes nothing.
void NPC_AddLexiOp(int npc, const char* text);
// Sets or clears the bit of PC row `pc` (all bits for -1) in the operation of the keyword.
void NPC_SetLexiOpBit(int npc, int pc, const char* text, int set);
void NPC_ClearLexiOpMasks(int npc);

// Training operations: kept with the NPC's state for the training window. An operation
// offers service `value` for the price in gold `a` (b is the window's).
void NPC_AddTrainOp(int npc, int value, int a, int b);
void NPC_RemoveTrainOps(int npc, int value);
void NPC_ClearTrainOps(int npc);
// The price the NPC of creature row `npc` asks for service `code`: the first parameter of its
// first operation offering the service; -1 when it offers none (or no NPC is there).
int NPC_TrainingPrice(int npc, int code);

// The PC buys service `code` (category code / 1000: 0 attribute, 1 skill, 2 trait; index
// code % 1000) for `price` gold: 1 bought, 0 not (no record, too little gold, an unknown
// service).
int NPC_BuyService(int npc, int pc, int code, int price);
