// The modal screens the stay in the world opens. Least forms until the head-up display work
// builds the game screens (the game menu, the lock and trap minigame); the game menu's save
// screen comes with the saved-games work.
#pragma once

struct PCRecord;

// Runs modal screen `code` for the party row; code 19 is the game menu, whose leave choice
// leaves the world.
void Modal_Run(PCRecord* record, int row, int code);
// The lock and trap minigame of party row `row` (hand mode 11); ends with hand mode 2 and
// the row's action state cleared. A least form until the head-up display work builds the
// minigame: the screen is left at once.
void LockPick_Run(int row);
void UI_AllocViewBuffers();
void UI_FreeViewBuffers();
