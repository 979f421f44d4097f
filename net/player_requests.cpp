// Least forms: the talk request until the NPC work, the moonbridge request until the head-up
// display work. Each request is noted.
#include "net/player_requests.h"

#include "shell/service_calls.h"

void NetMsg_NPCINITTALK(int creature, int row) { ServiceCall_Note("NetMsg_NPCINITTALK(%d, %d)", creature, row); }
void NetMsg_MOONBR(int row, int32_t tag) { ServiceCall_Note("NetMsg_MOONBR(%d, 0x%x)", row, tag); }
