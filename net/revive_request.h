// The revive request of the controlled character.
#pragma once

#include <cstdint>

// Asks for the revival of party row `row`.
void NetMsg_REVIVEPC(int32_t row);
// The row of the last request, -1 before any (for the callers' tests).
extern int32_t gReviveRequestRow;
