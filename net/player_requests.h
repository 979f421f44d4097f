// The player's action requests. In single player and on the host they reach their handlers
// at once; a joining machine sends them to the host. Least forms, each request noted: the talk request until
// the NPC work, the moonbridge request until the head-up display work.
#pragma once

#include <cstdint>

void NetMsg_SMASH(int row, int32_t tag);
void NetMsg_NPCINITTALK(int creature, int row);
void NetMsg_INSPECT(int row, int32_t tag);
void NetMsg_MOONBR(int row, int32_t tag);
