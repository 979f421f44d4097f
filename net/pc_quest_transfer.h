// Handing a leaving hero's quest items and quest flags to a PC that stays.
#pragma once

#include "characters/pc_record.h"

// Every inventory slot of `leaving` whose item is a quest item (definition flag bit 0) goes
// to party row `receivingRow` (dropped near it when it has no room) and is emptied in
// `leaving`; then the receiver keeps the larger of each of the quest flag bytes 3, 4, 5, 7,
// 10, 14 to 20 and 67 to 76 (as signed bytes), and flag 122 is OR-ed.
void Multi_TransferPCQuestData(PCRecord* leaving, int receivingRow);
