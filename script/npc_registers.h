// The current-NPC registers: which NPC's script runs, where, for which PC and with what
// arguments. Set by the caller before every script run.
#pragma once

#include <cstdint>

#include "script/npc_dialog_rec.h"

extern int32_t gNPCRow;          // creature row of the current NPC
extern int32_t gNPCNum;          // its NPC number
extern NPCDialogRec* gNPCRec;    // its dialogue record
extern uint8_t* gNPCCode;        // its CodeBuff
extern uint8_t* gNPCStrings;     // its StringBuff
extern uint8_t* gNPCKeys;        // its rspBuff
extern int32_t gScriptIP;        // byte offset of the next instruction in gNPCCode
extern int32_t gTalkPC;          // party row the NPC deals with
extern const char* gTypedText;   // the keyword the PC spoke, or null
extern int32_t gReplyIndex;      // the reply the PC chose
extern int32_t gActionArg;       // argument of action types 2, 4, 5 and 6
extern int32_t gGoldArg;         // argument of action type 7
extern int32_t gNoKeywordMatch;  // 1 before a keyword run; cleared on a match
extern int32_t gMatchedKey;      // lexicon id of an "&" keyword match
constexpr int kNPCTextBytes = 1024;
extern char gNPCText[kNPCTextBytes];

// Makes the NPC of creature row `row` current (its record and blobs; all null when the row
// has no record) with `talkPC` as the talking PC and no typed text.
void NPC_SetCurrent(int row, int talkPC);
// Clears the action argument registers.
void NPC_ClearActionArgs();
