#include "script/spoke_script_services.h"

int32_t gNpcRequestWord = 0;

void PCTalk_ClearSlot(int row) {}
void PCTalk_Free(int row) {}
void QuestText_Open() {}
void QuestText_Close() {}
void ObjectSpitters_Create() {}
void ObjectSpinSpits_Create() {}
void Fountains_Create() {}
