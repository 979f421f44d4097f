#include "script/spoke_script_services.h"

#include "shell/service_calls.h"

int32_t gNpcRequestWord = 0;

void PCTalk_ClearSlot(int row) {}
void PCTalk_Free(int row) {}
void PCTALKgMsgHead(int row) { ServiceCall_Note("PCTALKgMsgHead(%d)", row); }
void QuestText_Open() {}
void QuestText_Close() {}
