// The modal screens the stay in the world opens. Least forms until the head-up display work
// builds the game screens (the lock and trap minigame and the other modal screens).
#pragma once

struct PCRecord;

// Runs modal screen `code` for the party row; code 19 is the save and load screen.
void Modal_Run(PCRecord* record, int row, int code);
// The lock and trap minigame of party row `row` (hand mode 11); ends with hand mode 2 and
// the row's action state cleared. A least form until the head-up display work builds the
// minigame: the screen is left at once.
void LockPick_Run(int row);
void UI_AllocViewBuffers();
void UI_FreeViewBuffers();
