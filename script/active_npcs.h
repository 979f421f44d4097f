// The NPCs active in the current spoke.
#pragma once

#include <cstdint>

constexpr int kMaxActiveNPCs = 64;  // NPCs a spoke can hold active at once

struct ActiveNPCList {
    int32_t count;
    int32_t rows[kMaxActiveNPCs];  // creature rows
};
extern ActiveNPCList gActiveNPCList;
