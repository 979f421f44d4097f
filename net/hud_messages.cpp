// Least form: the loot request until the head-up display work. It notes its call.
#include "net/hud_messages.h"

#include "shell/service_calls.h"

void NetMsg_REQLOOT(int row, int bag, int entry) { ServiceCall_Note("NetMsg_REQLOOT(%d, %d, %d)", row, bag, entry); }
