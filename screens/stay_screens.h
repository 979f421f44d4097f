// The modal screens the stay in the world opens. Least forms until the head-up display work
// builds the other modal screens. The lock and trap minigame is
// screens/lock_minigame.h, the moonbridge page screens/moonbridge_screen.h.
#pragma once

struct PCRecord;

// Runs modal screen `code` for the party row; code 19 is the save and load screen, 17 the
// moonbridge page.
void Modal_Run(PCRecord* record, int row, int code);
