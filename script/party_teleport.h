// The pending party teleport a moon-bridge journey asks for, and the prop fades of the scene.
// Least forms until the scene work builds the party teleport and prop fades: the teleport is only stored,
// and a prop fade start is noted.
#pragma once

#include <cstdint>

struct PendingPartyTeleport {
    int32_t pending;
    int32_t spoke;
    int32_t entry;
    float point[3];
};
extern PendingPartyTeleport gPendingPartyTeleport;

// Starts a fade of world object `objectIndex`'s model from its current alpha to `toAlpha`.
void PropFade_Start(int objectIndex, int toAlpha, int flag);
