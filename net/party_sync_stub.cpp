#include "net/party_sync_stub.h"

#include "shell/service_calls.h"

// Waits for the party messages: nothing is sent yet.
void NetMsg_SRQPARTY(int32_t dest) { ServiceCall_Note("NetMsg_SRQPARTY(%d)", dest); }
