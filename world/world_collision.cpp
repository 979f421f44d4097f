// Least forms until the level geometry answers: the world is a flat floor at height 0.
#include "world/world_collision.h"

#include "render/view.h"

namespace {
constexpr float kFlatFloorY = 0.0f;
constexpr int kTraceHit = 0x10;

// Cuts the segment where it goes below the floor; true when it did.
bool ClipToFloor(const float* from, float* to) {
    if (to[1] >= kFlatFloorY) return false;
    if (from[1] <= kFlatFloorY) {
        to[1] = kFlatFloorY;
        return true;
    }
    const float t = (from[1] - kFlatFloorY) / (from[1] - to[1]);
    for (int i = 0; i < 3; ++i) to[i] = from[i] + (to[i] - from[i]) * t;
    to[1] = kFlatFloorY;
    return true;
}
}  // namespace

int MoveWithCollision(WorldGrid* world, const float* from, float* to, int flags, int mode, int probeSize) {
    if (to[1] < kFlatFloorY) {
        to[1] = kFlatFloorY;
        return 1;
    }
    return 0;
}

int BSP_ClipMoveModels(WorldGrid* world, const float* from, float* to, int flags, int unused) {
    return ClipToFloor(from, to) ? 1 : 0;
}

int TraceWorld(WorldGrid* world, const float* from, float* to, int flags, int unused, int mode) {
    return ClipToFloor(from, to) ? kTraceHit : 0;
}

void PickWorldPoint(const CardView* view, int x, int y, float* out) {
    for (int i = 0; i < 3; ++i) out[i] = view->position[i];
}
