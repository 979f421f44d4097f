// The answers of the steal and staff requests. Least forms until the multiplayer
// work sends the answers: each notes its call.
#pragma once

#include "creatures/creature_upkeep.h"

void NetMsg_STEALACK(int row);
void NetMsg_FIREGUNACK(int row);
