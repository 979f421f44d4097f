// Operations the creature update calls whose full forms come with combat, spells, item use
// and pending orders. Least forms until then: the operations a request starts note their
// call; the per-frame ones do nothing.
#pragma once

#include "creatures/creature_upkeep.h"

// Started by the party's action requests (each notes its call).
int UseMonsterItem(int row, int target, int mode, int slot);
int UseItemFromSlot(int row, int target, int slot, int subCode, int* out);
// The answers of the requests, handled locally for the local player.
void NetMsg_SPELLACK(int row, int slot, int result);
void NetMsg_USEACK(int row, int slot, int result, int out);
void NetMsg_STEALACK(int row);
void NetMsg_FIREGUNACK(int row);
void NetMsg_BLOCKACK(int row);
