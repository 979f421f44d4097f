// The level-up check of a party character, run once per simulation tick.
#pragma once

// Raises the character of creature row `row` when its experience has reached the next level.
void PC_CheckLevelUp(int row);
