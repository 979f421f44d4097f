// The answers of the theft, staff and block requests, handled locally for the local player.
// Least forms until the request answers are built: each notes its call.
#pragma once

#include "creatures/creature_upkeep.h"

void NetMsg_STEALACK(int row);
void NetMsg_FIREGUNACK(int row);
void NetMsg_BLOCKACK(int row);
