// Two words of the network layer that the spoke loader clears when a spoke loads.
#pragma once

#include <cstdint>

extern int32_t gNetActionRequest;
extern int32_t gNetServiceWord;
