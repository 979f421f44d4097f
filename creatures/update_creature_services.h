// The answers of the steal, staff and block requests. Least forms until the multiplayer
// answers land: each notes its call.
#pragma once

#include "creatures/creature_upkeep.h"

void NetMsg_STEALACK(int row);
void NetMsg_FIREGUNACK(int row);
void NetMsg_BLOCKACK(int row);
