// The answers of the party's steal, staff and block requests, which the creature update
// sends. Least forms until the multiplayer work builds them: each notes its call.
#pragma once

#include "creatures/creature_upkeep.h"

void NetMsg_STEALACK(int row);
void NetMsg_FIREGUNACK(int row);
void NetMsg_BLOCKACK(int row);
