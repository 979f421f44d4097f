// Character services the player's movement and actions call whose full forms come with the
// characters. Least forms until then.
#pragma once

#include <cstdint>

#include "characters/pc_record.h"

// Nonzero while a request of the party row to the host is outstanding.
extern int32_t gPCBusy[kPartySize];

// 1 when party slot `row` is in use, its creature is alive and its record has trait `bit`.
int PC_TestTraitAlive(int row, int bit);
