// The player's action requests. In single player and on the host they reach their handlers
// at once; a joining machine sends them to the host. The talk request is net/npc_messages.h,
// the moonbridge request net/moonbridge_messages.h.
#pragma once

#include <cstdint>

#include "net/moonbridge_messages.h"
#include "net/npc_messages.h"

void NetMsg_SMASH(int row, int32_t tag);
void NetMsg_INSPECT(int row, int32_t tag);
