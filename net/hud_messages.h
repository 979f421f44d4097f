// Game messages the HUD and the talk window send. Least forms, each noting its call: the trade
// message until the NPC work, the loot request until the head-up display work. The talk
// messages are net/npc_messages.h.
#pragma once

#include "net/npc_messages.h"

// kind 0 buy entry, 1 sell slot, 2 identify slot, 3 repair slot.
void NetMsg_NPCBUYSELL(int row, int merchant, int kind, int index, int count);
// Takes loot entry `entry` of creature `bag` (-1: everything).
void NetMsg_REQLOOT(int row, int bag, int entry);
