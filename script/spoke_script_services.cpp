#include "script/spoke_script_services.h"

int32_t gNpcRequestWord = 0;
int32_t gConversationTimer = 0;

void PCTalk_ClearSlot(int row) {}
void PCTalk_Free(int row) {}
void NPC_InitLevel() {}
void NPC_ResetTalkState() {}
void NPCData_FreeKeyBuff() {}
void QuestText_Open() {}
void QuestText_Close() {}
void ObjectSpitters_Create() {}
void ObjectSpinSpits_Create() {}
void Fountains_Create() {}
