// The NPCs active in the current spoke: creature rows in activation order.
#pragma once

#include <cstdint>

constexpr int kMaxActiveNPCs = 128;  // list entries; at most kMaxActiveNPCs - 1 are in use

extern int32_t gActiveNPCs[kMaxActiveNPCs];  // creature rows
extern int32_t gActiveNPCCount;              // entries in use

// Makes the NPC of creature row `row` active at list index `slot` (-1: not listed): builds
// its dialogue record and runs its script from the start with party row 0 talking (not on
// a joiner: scripts run in single player and on the host).
void NPC_Activate(int row, int slot);
// The next free active NPC index (a running count); taking the last index of the table is
// fatal "NPC_GetNewNPCIndex: MAX_ACTIVENPC EXCEEDED".
int NPC_GetNewNPCIndex();
// Adds PC `pc` to the conversation partners of NPC row `npc` (the greeting; script/npc_actions).
void NPC_AddListener(int npc, int pc);
// The PC leaves its conversation with the last reply of its talk link.
void NPC_LeaveTalk(int pc);
