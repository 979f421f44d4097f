// Creature services the event code uses that the creature code does not provide yet. Least
// forms: pick-ups and bashes are noted.
#pragma once

#include <cstdint>

constexpr int16_t kAIStateDormant = 13;  // waiting to be woken
// AI state and previous AI state of each creature row.
extern int16_t gMonsterAIState[240];
extern int16_t gMonsterPrevAIState[240];
// Creature `row` picks up world item `index` (least form until pick-up lands: noted).
void PickUpItemObject(int row, int index, int flag);
// Starts creature `row`'s bash of the object `tag`; the bash event then opens it with
// UseContainerObject (least form until the bash action lands: noted).
void BashObject(int row, int32_t tag);
