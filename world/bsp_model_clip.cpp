// Least form until moves are clipped against a piece's brush models: nothing is hit.
#include "shell/service_calls.h"
#include "world/bsp.h"

int BSP_ClipMoveModelsInMap(BSPMap* map, const float* from, float* to, int flags, int unused) {
    ServiceCall_Note("BSP_ClipMoveModelsInMap(%.0f, %.0f, %.0f)", from[0], from[1], from[2]);
    (void)map;
    (void)to;
    (void)flags;
    (void)unused;
    return 0;
}
