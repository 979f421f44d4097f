// The party row the local player controls.
#pragma once

#include <cstdint>

extern int32_t gControlPC;  // creature row 0..7
