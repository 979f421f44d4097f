/*
 * Keeps the script's working state in globals. NPC_SetCurrent points them at one creature's
 * record, and NPC_ClearActionArgs zeroes the two arguments separately.
 */
#include "script/npc_registers.h"

#include "creatures/monster_data.h"

int32_t gNPCRow = -1;
int32_t gNPCNum = 0;
NPCDialogRec* gNPCRec = nullptr;
uint8_t* gNPCCode = nullptr;
uint8_t* gNPCStrings = nullptr;
uint8_t* gNPCKeys = nullptr;
int32_t gScriptIP = 0;
int32_t gTalkPC = 0;
const char* gTypedText = nullptr;
int32_t gReplyIndex = 0;
int32_t gActionArg = 0;
int32_t gGoldArg = 0;
int32_t gNoKeywordMatch = 0;
int32_t gMatchedKey = 0;
char gNPCText[kNPCTextBytes];

void NPC_SetCurrent(int row, int talkPC) {
    NPCDialogRec* rec = Monster_RowInTable(row) ? Monster[row].npc : nullptr;
    gNPCRow = row;
    gNPCRec = rec;
    gNPCNum = rec ? rec->npcNum : 0;
    gNPCCode = rec ? rec->codeBuff : nullptr;
    gNPCStrings = rec ? rec->strBuff : nullptr;
    gNPCKeys = rec ? rec->rspBuff : nullptr;
    gTalkPC = talkPC;
    // Script position, reply index and action arguments keep their old values here, so the caller
    // sets those itself.
    gTypedText = nullptr;
}

void NPC_ClearActionArgs() {
    gActionArg = 0;
    gGoldArg = 0;
}
