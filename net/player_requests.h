// The player's action requests. In single player and on the host they reach their handlers
// at once; a joining machine sends them to the host. Least forms until the game messages are
// built: each request is noted.
#pragma once

#include <cstdint>

void NetMsg_SMASH(int row, int32_t tag);
void NetMsg_NPCINITTALK(int creature, int row);
void NetMsg_HITSW(int row, int32_t tag);
void NetMsg_FOUNTAIN(int row, int32_t tag);
void NetMsg_INSPECT(int row, int32_t tag);
void NetMsg_MOONBR(int row, int32_t tag);
