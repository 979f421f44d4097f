/*
 * Notes the row of each steal or staff answer; nothing is sent.
 */
#include "creatures/update_creature_services.h"

#include "shell/service_calls.h"

void NetMsg_STEALACK(int row) { ServiceCall_Note("NetMsg_STEALACK(%d)", row); }
void NetMsg_FIREGUNACK(int row) { ServiceCall_Note("NetMsg_FIREGUNACK(%d)", row); }
