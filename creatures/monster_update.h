// The creature update of every row, and the copy of a row to its game object.
#pragma once

// One tick of every creature row; on a joining machine the host's states are applied.
void UpdateMonsters();
// Copies creature row `row`'s place and pose to its game object.
void SyncMonsterObject(int row);
