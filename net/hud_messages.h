// Game messages the HUD and the talk window send. Least forms until the message layer
// exists: each notes its call.
#pragma once

void NetMsg_NPCINITTALK(int npc, int row);
void NetMsg_NPCDONETALK(int npc, int row);
void NetMsg_NPCDONETRADE(int npc, int row);
// kind 0 buy entry, 1 sell slot, 2 identify slot, 3 repair slot.
void NetMsg_NPCBUYSELL(int row, int merchant, int kind, int index, int count);
// Takes loot entry `entry` of creature `bag` (-1: everything).
void NetMsg_REQLOOT(int row, int bag, int entry);
