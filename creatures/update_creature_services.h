// The answers of the steal and staff requests. Least forms until the multiplayer
// answers land: each notes its call.
#pragma once

#include "creatures/creature_upkeep.h"

void NetMsg_STEALACK(int row);
void NetMsg_FIREGUNACK(int row);
