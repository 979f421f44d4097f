// The modal screens the stay in the world opens. Least forms until the HUD work builds the game screens.
#pragma once

struct PCRecord;

// Runs modal screen `code` for the party row; code 19 is the game menu, whose leave choice
// leaves the world.
void Modal_Run(PCRecord* record, int row, int code);
void LockPick_Run(int row);
void UI_AllocViewBuffers();
void UI_FreeViewBuffers();
