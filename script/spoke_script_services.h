// NPC services the start-up and the loader call whose full forms come with the NPC work.
// Least forms until then.
#pragma once

#include <cstdint>

#include "script/npc_data.h"  // NPC_InitLevel, NPCData_FreeKeyBuff
#include "script/npc_talk.h"  // NPC_ResetTalkState

extern int32_t gNpcRequestWord;  // cleared by the stay loop while in the world

// Empties the queue of NPC messages waiting to be shown.
void NPCMsgQ_Clear();
