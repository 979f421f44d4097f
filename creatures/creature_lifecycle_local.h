// Row resets shared by the monster and the hero side of the creature lifecycle.
#pragma once

#include "creatures/monster_data.h"

// The words every new creature starts with whatever filled the row before: flags, timers,
// conditions, tint, mount, combo and knock-back state.
void Lifecycle_ResetRowWords(MonsterData& m);
// Body, action and movement state at rest, speed from the walk speed, no target, a fresh
// path, and the destination at the body's centre.
void Lifecycle_ResetMotionWords(MonsterData& m);
// Frees the row's body with what hangs on it, taken out of the object grid, the leaf lists and
// the tile list first.
void Lifecycle_FreeBody(int row);
