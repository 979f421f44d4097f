// Operations the creature update calls whose full forms come with combat, spells, item use
// and pending orders. Least forms until then: the operations a request starts note their
// call; the per-frame ones do nothing.
#pragma once

#include "creatures/creature_upkeep.h"

// Started by the party's action requests (each notes its call).
void StealFromMonster(int row, int target);
void FireStaff(int row, int kind, int slot);
// The answers of the requests, handled locally for the local player.
void NetMsg_STEALACK(int row);
void NetMsg_FIREGUNACK(int row);
void NetMsg_BLOCKACK(int row);

// Per-frame steps (nothing yet).
void PCOrder_Execute(int row);
// 0: the row has no pending order.
int PCOrder_Pending(int row);
