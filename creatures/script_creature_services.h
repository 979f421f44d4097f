// The creature AI states that the event code reads and sets.
#pragma once

#include <cstdint>

constexpr int16_t kAIStateDormant = 13;  // waiting to be woken
// AI state and previous AI state of each creature row.
extern int16_t gMonsterAIState[240];
extern int16_t gMonsterPrevAIState[240];
