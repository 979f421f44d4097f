// Least form: the moonbridge request until the head-up display work. The request is noted.
#include "net/player_requests.h"

#include "shell/service_calls.h"

void NetMsg_MOONBR(int row, int32_t tag) { ServiceCall_Note("NetMsg_MOONBR(%d, 0x%x)", row, tag); }
