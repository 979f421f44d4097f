// The modal screens the stay in the world opens. Least forms until the head-up display work
// builds the game screens (the game menu); the game menu's save screen comes with the
// saved-games work. The lock and trap minigame is screens/lock_minigame.h.
#pragma once

struct PCRecord;

// Runs modal screen `code` for the party row; code 19 is the game menu, whose leave choice
// leaves the world.
void Modal_Run(PCRecord* record, int row, int code);
void UI_AllocViewBuffers();
void UI_FreeViewBuffers();
