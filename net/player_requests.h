// The player's action requests. In single player and on the host they reach their handlers
// at once; a joining machine sends them to the host. Least form, the request noted: the
// moonbridge request until the head-up display work. The talk request is net/npc_messages.h.
#pragma once

#include <cstdint>

#include "net/npc_messages.h"

void NetMsg_SMASH(int row, int32_t tag);
void NetMsg_INSPECT(int row, int32_t tag);
void NetMsg_MOONBR(int row, int32_t tag);
