// The pending party teleport a moon-bridge journey asks for.
// Least form until the scene work builds the party teleport: the teleport is only stored.
#pragma once

#include <cstdint>

struct PendingPartyTeleport {
    int32_t pending;
    int32_t spoke;
    int32_t entry;
    float point[3];
};
extern PendingPartyTeleport gPendingPartyTeleport;
