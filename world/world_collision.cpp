#include "world/world_collision.h"

namespace {
constexpr float kFlatFloorY = 0.0f;  // until level geometry exists the world is a flat floor
}

int MoveWithCollision(WorldGrid* world, const float* from, float* to, int flags, int mode, int probeSize) {
    if (to[1] < kFlatFloorY) {
        to[1] = kFlatFloorY;
        return 1;
    }
    return 0;
}
