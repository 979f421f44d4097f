// Game messages the HUD and the talk window send. The loot request is a least form until the
// head-up display work and notes its call; the talk messages are net/npc_messages.h, the trade
// messages net/npc_trade_messages.h.
#pragma once

#include "net/npc_messages.h"
#include "net/npc_trade_messages.h"

// Takes loot entry `entry` of creature `bag` (-1: everything).
void NetMsg_REQLOOT(int row, int bag, int entry);
