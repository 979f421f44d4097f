// Character words the loader and the stay clear, and PC_CopyPortrait (screens/pc_views.cpp,
// beside the portrait slots it copies from).
#pragma once

#include <cstdint>

extern int32_t gPCStayWord[8];    // per-PC word cleared at every entry and spoke change
extern int32_t gPCBusy[8];        // nonzero while a PC's request to the host is outstanding
extern int32_t gPCUsedObject[8];  // set when a PC used a fountain or a mount; the party reset clears it

void PC_ClearStayWords();
// Stages the portrait of party row `row` with its record staged at `pick` (none when the row
// has no portrait yet).
void PC_CopyPortrait(int pick, int row);
