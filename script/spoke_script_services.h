// NPC, talk and scene-prop services the start-up and the loader call whose full forms come
// with the NPC system. Least forms until then.
#pragma once

#include <cstdint>

extern int32_t gNpcRequestWord;     // cleared by the stay loop while in the world
extern int32_t gConversationTimer;  // ms; the dialogue system counts it down

void PCTalk_ClearSlot(int row);
void PCTalk_Free(int row);
void NPC_InitLevel();
void NPC_ResetTalkState();
void NPCData_FreeKeyBuff();
void QuestText_Open();
void QuestText_Close();
void ObjectSpitters_Create();
void ObjectSpinSpits_Create();
void Fountains_Create();
