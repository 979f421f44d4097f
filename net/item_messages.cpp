#include "net/item_messages.h"

#include "shell/service_calls.h"

void NetMsg_NEWITEM(int objectIndex, int mark) { ServiceCall_Note("NetMsg_NEWITEM(%d, %d)", objectIndex, mark); }
