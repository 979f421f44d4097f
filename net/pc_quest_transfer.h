// A leaving hero's quest items and quest flags: handed to a PC that stays, or taken from a
// hero that goes back to the roster.
#pragma once

#include "characters/pc_record.h"

// Every inventory slot of `leaving` whose item is a quest item (definition flag bit 0) goes
// to party row `receivingRow` (dropped near it when it has no room) and is emptied in
// `leaving`; then the receiver keeps the larger of each of the quest flag bytes 3, 4, 5, 7,
// 10, 14 to 20 and 67 to 76 (as signed bytes), and flag 122 is OR-ed.
void Multi_TransferPCQuestData(PCRecord* leaving, int receivingRow);
// Clears what a hero carries of the game's quests: the quest flag bytes handed on above (122
// too), the per-NPC memory, the NPC registers, the relic boons with the countdowns, and the
// word before them.
void PCRec_ClearQuestData(PCRecord* pc);
// Empties every inventory slot that holds a quest item.
void PCRec_DropQuestItems(PCRecord* pc);
