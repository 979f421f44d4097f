// NPC and talk services the start-up and the loader call whose full forms come
// with the NPC work. Least forms until then.
#pragma once

#include <cstdint>

#include "script/npc_data.h"  // NPC_InitLevel, NPCData_FreeKeyBuff
#include "script/npc_msgq.h"  // NPCMsgQ_Clear
#include "script/npc_talk.h"  // NPC_ResetTalkState

extern int32_t gNpcRequestWord;  // cleared by the stay loop while in the world

void PCTalk_ClearSlot(int row);
void PCTalk_Free(int row);
// Loads party row `row`'s talk pack.
void PCTALKgMsgHead(int row);
void QuestText_Open();
void QuestText_Close();
