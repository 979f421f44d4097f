// The party member the local player controls (its creature row).
#pragma once

#include <cstdint>

extern int32_t gControlPC;
