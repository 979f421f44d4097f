// The NPC services the start-up and the spoke loader call, and the stay's NPC request word.
#pragma once

#include <cstdint>

#include "script/message_packs.h"  // the quest text and talk packs
#include "script/npc_data.h"       // NPC_InitLevel, NPCData_FreeKeyBuff
#include "script/npc_msgq.h"       // NPCMsgQ_Clear
#include "script/npc_talk.h"       // NPC_ResetTalkState

extern int32_t gNpcRequestWord;  // cleared by the stay loop while in the world
