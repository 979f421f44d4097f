// Line of sight through the brush models of one BSP piece: a segment is blocked when any
// part of it lies in a solid leaf of a model's render tree.
#include <algorithm>

#include "world/bsp.h"
#include "world/bsp_local.h"

namespace {

constexpr float kSightBoxMargin = 8.0f;  // the segment's box is widened by this on every side
constexpr float kSightOnPlane = 0.001f;  // ends closer to a plane count as on it
constexpr int32_t kContentsSolid = -2;

float PlaneSide(const BSPPlane& plane, const float* p) {
    return plane.normal[0] * p[0] + plane.normal[1] * p[1] + plane.normal[2] * p[2] - plane.dist;
}

// Clears `clear` when part of the segment lies in a solid leaf below `node`.
void LineSolid(const BSPMap* map, int32_t node, const float* a, const float* b, bool* clear) {
    if (!*clear) return;
    if (node < 0) {
        int32_t leaf = -1 - node;
        if (leaf < map->numLeafs && map->leafs[leaf].contents == kContentsSolid) *clear = false;
        return;
    }
    if (node >= map->numNodes) return;
    const BSPNode& n = map->nodes[node];
    const BSPPlane& plane = map->planes[n.planeIndex];
    float da = PlaneSide(plane, a), db = PlaneSide(plane, b);
    bool anyBehind = da < -kSightOnPlane || db < -kSightOnPlane;
    bool anyFront = da > kSightOnPlane || db > kSightOnPlane;
    if (!anyBehind) {
        LineSolid(map, n.children[0], a, b, clear);
        return;
    }
    if (!anyFront) {
        LineSolid(map, n.children[1], a, b, clear);
        return;
    }
    float t = da / (da - db);
    float p[3];
    for (int i = 0; i < 3; ++i) p[i] = a[i] + (b[i] - a[i]) * t;
    // The piece on the front side first, then the piece behind.
    if (da > 0) {
        LineSolid(map, n.children[0], a, p, clear);
        LineSolid(map, n.children[1], p, b, clear);
    } else {
        LineSolid(map, n.children[0], p, b, clear);
        LineSolid(map, n.children[1], a, p, clear);
    }
}

bool ModelBlocksSegment(const BSPMap* map, int model, const float* a, const float* b) {
    float la[3], lb[3];
    BSP_ToModelFrame(map, model, a, la);
    BSP_ToModelFrame(map, model, b, lb);
    bool clear = true;
    LineSolid(map, map->models[model].headNode[0], la, lb, &clear);
    return !clear;
}

}  // namespace

bool BSP_LocalLineOfSight(const BSPMap* map, const float* a, const float* b) {
    if (!map || !map->models) return true;
    float lo[3], hi[3];
    for (int i = 0; i < 3; ++i) {
        lo[i] = std::min(a[i], b[i]) - kSightBoxMargin;
        hi[i] = std::max(a[i], b[i]) + kSightBoxMargin;
    }
    for (int m = 0; m < map->numModels; ++m) {
        const BSPModel& model = map->models[m];
        bool overlaps = true;
        for (int i = 0; i < 3; ++i) {
            float mn = model.mins[i] + model.origin[i], mx = model.maxs[i] + model.origin[i];
            if (mx < lo[i] || mn > hi[i]) overlaps = false;
        }
        if (overlaps && ModelBlocksSegment(map, m, a, b)) return false;
    }
    return true;
}

bool BSP_LineOfSight(const BSPMap* map, const float* a, const float* b) {
    if (!map) return true;
    float la[3], lb[3];
    BSP_WorldToLocal(map, a, la);
    BSP_WorldToLocal(map, b, lb);
    return BSP_LocalLineOfSight(map, la, lb);
}
