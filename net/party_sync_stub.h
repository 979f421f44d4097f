// The party positions that end a joining machine's sync. A least form until the party
// messages are built.
#pragma once

#include <cstdint>

// Host: the positions of every party character, to joiner `dest`.
void NetMsg_SRQPARTY(int32_t dest);
