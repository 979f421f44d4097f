#include "script/spoke_script_services.h"

#include "shell/service_calls.h"

int32_t gNpcRequestWord = 0;

void NPCMsgQ_Clear() { ServiceCall_Note("NPCMsgQ_Clear()"); }
