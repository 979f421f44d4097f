// Attack and defence values: the stateless rules of a fight.
#pragma once

// 0 when percent is 0 or less, else min(value, 1 + trunc(value x percent / 100)).
int ScaleByCondition(int value, float percent);
// The armour rating of an item scaled by its condition; `reduced` (may be null) is set to
// 1 when the result is below the full rating.
int GetItemWornValue(int itemId, int condition, int* reduced);
