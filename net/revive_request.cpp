#include "net/revive_request.h"

int32_t gReviveRequestRow = -1;

void NetMsg_REVIVEPC(int32_t row) { gReviveRequestRow = row; }
