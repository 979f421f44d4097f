#include "net/spoke_net_messages.h"

#include "shell/service_calls.h"

int32_t gNetActionRequest = 0;
int32_t gNetServiceWord = 0;

void NetMsg_PENTRY() { ServiceCall_Note("NetMsg_PENTRY()"); }
void NetMsg_PCEXIT() { ServiceCall_Note("NetMsg_PCEXIT()"); }
void NetMsg_DELPC() { ServiceCall_Note("NetMsg_DELPC()"); }
