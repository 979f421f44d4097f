// Moving bodies through the spoke's world with collision: the BSP piece that holds the start
// (or, outdoors, the outdoor piece that holds the wanted end) and then the terrain.
#include "world/world_collision.h"

#include <cmath>
#include <cstring>

#include "render/view.h"
#include "shell/game_math.h"
#include "shell/spoke.h"
#include "shell/spoke_state.h"
#include "shell/status_message.h"
#include "world/bsp.h"
#include "world/bsp_local.h"
#include "world/terrain_map.h"
#include "world/terrain_services.h"
#include "world/world_collision_local.h"

int32_t gBSPTraceIndex = 0;
int32_t gTraceHitKind = 0;
int32_t gAltBoxTrace = 0;

namespace {

constexpr float kLocalUnit = 16.0f;     // world units per local unit
constexpr float kStepTolerance = 8.0f;  // local units a stop may lie above the wanted heights
constexpr float kUnstickStep = 0.1f;    // first step of the unstick search (local)
constexpr int kMaxUnstickPasses = 16;   // doubling passes (last step about 3277 local units)
constexpr float kRectEpsilon = 0.0001f;
constexpr float kSplitEpsilon = 0.001f;
// Gap, along the plane normal, kept between a segment's stop point and the plane it hit.
constexpr float kSegmentStopOffset = 0.01f;
// Each split takes two slots, and the arrays hold one entry more than this, so the last pair (1022
// and 1023) still fits. One query can split 512 times.
constexpr int MAX_COLLIDEPTS = 1023;
constexpr float kCellSize = 1024.0f;

// Scratch of the first-hit search, reset by every BSP_SegmentHit.
struct CollisionScratch {
    // Start of the whole query, not of the current piece; it decides which side of each split is
    // searched first.
    float queryStart[3];
    bool found;
    int32_t hitPlane;
    int32_t count;
    float segments[MAX_COLLIDEPTS + 1][6];
    // Plane index each segment end lies on, or -1 for an end of the original segment.
    int32_t planes[MAX_COLLIDEPTS + 1][2];
};
CollisionScratch s_collide;

float Distance2(const float* a, const float* b) {
    float d[3];
    Vec3_SubOut(a, b, d);
    return Vec3_Dot(d, d);
}

float PlaneDist(const BSPPlane& p, const float* v) { return Vec3_Dot(p.normal, v) - p.dist; }

// A stop that lies more than the tolerance above both wanted heights climbed too far.
bool TooHigh(float stopY, float liftY, float targetY) {
    // Both limits must be exceeded. With a lift height of 10 and a target of 30, a stop at 35
    // passes: it is over 18 but not over 38.
    return stopY > liftY + kStepTolerance && stopY > targetY + kStepTolerance;
}

// State of one move through one piece.
struct PieceMove {
    BSPMap* map;
    // Shared by the lift and the trace after it, so both draw on one budget of
    // kMaxUnsticksPerMove.
    int unsticks = 0;
    bool refused = false;
};

// Runs `trace` from `start` to a copy of `target` into `stop`, freeing `start` (whose world
// position goes to `world`) while the trace reports it in solid; false when refused.
template <typename TraceFn>
bool TraceUnstuck(PieceMove& mv, TraceFn trace, float* start, const float* target, float* stop, float* world,
                  int* bits) {
    Copy3(stop, target);
    gBSPFloorHit = 0;
    *bits = trace(mv.map, start, stop, 1);
    while (*bits & BSPTRACE_STARTSOLID) {
        // The count is tested before the search, so eight unsticks are allowed and the ninth
        // attempt refuses the move. A successful unstick rewrites both `start` and `world`, and
        // the trace is then repeated from the new start.
        if (++mv.unsticks > kMaxUnsticksPerMove || !BSP_UnstickPoint(mv.map, start, target, world, 1)) return false;
        Copy3(stop, target);
        gBSPFloorHit = 0;
        *bits = trace(mv.map, start, stop, 1);
    }
    return true;
}

int PointTrace(BSPMap* map, const float* a, float* b, int hull) { return BSP_TracePoint(map, a, b, hull); }
int BoxTrace(BSPMap* map, const float* a, float* b, int hull) {
    return gAltBoxTrace ? BSP_TraceBoxStop(map, a, b, hull) : BSP_TraceBox(map, a, b, hull);
}

// The move through the piece (steps 3 to 7): the end point on acceptance, else refused.
// `start` is the working world start (rewritten when it is unstuck).
int MoveThroughPiece(PieceMove& mv, float* start, float* to, bool box, float rise) {
    BSPMap* map = mv.map;
    float ls[3], lifted[3], liftTarget[3];
    BSP_WorldToLocal(map, start, ls);
    const float riseLocal = rise / kLocalUnit;
    if (rise != 0) {
        // 3. Lift the start, freeing it when it lies in solid space.
        auto liftFrom = [&](int* bits) {
            Copy3(liftTarget, ls);
            // Rebuilt from `ls` on each call, because an unstick moves `ls` and the lift must then
            // start from the freed point. A rise of 32 world units adds 2 local units.
            liftTarget[1] += riseLocal;
            Copy3(lifted, liftTarget);
            gBSPFloorHit = 0;
            *bits = BSP_TracePoint(map, ls, lifted, 1);
        };
        int bits;
        liftFrom(&bits);
        while (bits & BSPTRACE_STARTSOLID) {
            if (++mv.unsticks > kMaxUnsticksPerMove || !BSP_UnstickPoint(map, ls, liftTarget, start, 1)) {
                mv.refused = true;
                return 0;
            }
            liftFrom(&bits);
        }
        if (lifted[1] > liftTarget[1] + kStepTolerance) Copy3(lifted, liftTarget);
    } else {
        Copy3(lifted, ls);
    }
    // Taken after the lift loop so that it includes any height gained or lost while freeing the
    // start.
    const float liftHeight = ls[1] + riseLocal;

    // 4. The wanted end in local units; a zero move traces nothing.
    float lt[3];
    BSP_WorldToLocal(map, to, lt);
    // Compares with the lifted point, and leaves `to` as the caller gave it without marking a
    // refusal.
    if (Vec3_Equal(lifted, lt)) return 0;

    float stop[3], liftedWorld[3];
    BSP_LocalToWorld(map, lifted, liftedWorld);
    int bits = 0;
    if (!box) {
        // 5. Point move.
        if (!TraceUnstuck(mv, PointTrace, lifted, lt, stop, liftedWorld, &bits) || !BSP_PointInEmpty(map, stop, 0, 0) ||
            TooHigh(stop[1], liftHeight, lt[1])) {
            // The order of the tests matters: `stop` is meaningful only once the trace has
            // succeeded. A point move has no fallback, so a stop outside empty space or too high
            // refuses it.
            mv.refused = true;
            return 0;
        }
    } else {
        // 6. Box move, sliding along what it meets.
        if (!TraceUnstuck(mv, BoxTrace, lifted, lt, stop, liftedWorld, &bits)) {
            mv.refused = true;
            return 0;
        }
        if (BSP_PointInEmpty(map, stop, 0, 0)) {
            // Settles the box at the wanted height after the lifted slide: a stop at height 2 with
            // a target of 0 is traced from 2 down to 0 and rests on whatever lies between. The
            // result bits of this trace are dropped, so landing on a floor does not report a stop.
            float down[3] = {stop[0], lt[1], stop[2]};
            gBSPFloorHit = 0;
            BSP_TracePoint(map, stop, down, 1);
            Copy3(stop, down);
        } else if (lt[1] == ls[1]) {
            // The slide ended outside empty space and the move has no vertical part to fall back
            // on.
            mv.refused = true;
            return 0;
        } else {
            // Only the vertical part of the move, from the unlifted start.
            mv.unsticks = 0;
            float vertical[3] = {ls[0], lt[1], ls[2]};
            if (!TraceUnstuck(mv, BoxTrace, ls, vertical, stop, start, &bits) || !BSP_PointInEmpty(map, stop, 0, 0)) {
                mv.refused = true;
                return 0;
            }
        }
        // Covers both the settled slide and the vertical fallback.
        if (TooHigh(stop[1], liftHeight, lt[1])) {
            mv.refused = true;
            return 0;
        }
    }
    // 7. Accepted.
    BSP_LocalToWorld(map, stop, to);
    return bits;
}

// The point's side of the rectangle's four outward border planes: 1 outside, 0 on the
// border, -1 inside.
int RectSide(const BSPPlane* planes, const float* p) {
    int side = -1;
    for (int i = 0; i < 4; ++i) {
        const float d = PlaneDist(planes[i], p);
        // Being beyond one border is enough, even if the point lies exactly on another, so this
        // returns before the remaining planes are tested.
        if (d > kRectEpsilon) return 1;
        if (d > -kRectEpsilon) side = 0;
    }
    return side;
}

// Declared early because BSP_SegmentHit calls it before its definition.
void FindBSPCollision_r(const BSPMap* map, int node, const float* a, const float* b, int pa, int pb);

}  // namespace

// ---- Shared with the world traces ----

const BSPMapSlot* WorldCollision_SlotOf(const BSPMap* map) {
    if (!map) return nullptr;
    for (int i = 0; i < MAX_BSP_PIECES; ++i)
        if (BSPMapTable[i].map == map) return &BSPMapTable[i];
    return nullptr;
}

BSPMap* WorldCollision_PieceMap(int piece) {
    return (piece >= 0 && piece < MAX_BSP_PIECES) ? BSPMapTable[piece].map : nullptr;
}

BSPMap* WorldCollision_OutdoorPiece(const WorldGrid* grid, const float* point) {
    const int i = FindTerrainPieceAtPoint(grid, point);
    return (i >= 0 && i < MAX_BSP_PIECES && grid->pieces) ? grid->pieces[i] : nullptr;
}

// ---- Moves ----

int MoveWithCollision(WorldGrid* grid, const float* from, float* to, uint8_t box, int snap, float rise) {
    float start[3];
    // Works on a copy because freeing a stuck start rewrites it, while `from` must survive for a
    // refusal.
    Copy3(start, from);
    gTraceHitKind = 0;
    gBSPTraceMode = BSPMODE_SOLID;
    gBSPFloorHit = 0;
    // `to` stays at the wanted end, so the body arrives there unhindered.
    if (gSpokeNumber == kNoCollisionSpoke) return 0;

    // 2. The piece of the start, else the outdoor piece of the end.
    bool inPiece = false, outdoor = false;
    // A piece holding the start takes precedence; the end's outdoor piece is looked up only when
    // there is none. This choice also decides whether the terrain step runs.
    BSPMap* map = WorldCollision_PieceMap(FindBSPAtPoint(start));
    if (map) {
        inPiece = true;
    } else {
        map = WorldCollision_OutdoorPiece(grid, to);
        outdoor = map != nullptr;
    }
    // Built before the move so that a refusal reports the same place bits as a success.
    const int placeBits = (inPiece ? MOVE_START_IN_PIECE : 0) | (outdoor ? MOVE_OUTDOOR_PIECE : 0);

    int bspBits = 0;
    bool haveBspEnd = false;
    float bspEnd[3];
    if (map) {
        gBSPTraceMap = map;
        gBSPTraceIndex = map->bspIndex;
        PieceMove mv;
        mv.map = map;
        bspBits = MoveThroughPiece(mv, start, to, box != 0, rise);
        if (mv.refused) {
            // Goes back to the caller's original position, not to a start that was freed on the
            // way, and skips the terrain step.
            Copy3(to, from);
            gTraceHitKind = 0;
            return MOVE_REFUSED | placeBits;
        }
        // 8.
        if (outdoor && bspBits != 0) {
            // Remembered because the terrain step below may change `to` after the BSP trace has
            // stopped it.
            Copy3(bspEnd, to);
            haveBspEnd = true;
        }
        gTraceHitKind = bspBits;
    }

    // 9. The terrain under the end, outdoors.
    if (!inPiece) {
        if (gSpokeHasTerrain && grid) {
            ClampToTerrainGrid(grid, to, 0);
            // The height call comes first so that it runs even when `snap` alone would decide the
            // condition. Terrain contact shows only in gTraceHitKind, not in the returned bits.
            if (TerrainHeightAt(to, snap) != 0 || snap) gTraceHitKind = 2;
        }
        // The terrain step must not carry the body past the BSP stop. Squared distances give the
        // same order as distances: 5 against 4 compares as 25 against 16.
        if (haveBspEnd && Distance2(to, start) > Distance2(bspEnd, start)) Copy3(to, bspEnd);
    }
    return (bspBits ? MOVE_STOPPED : 0) | ((bspBits & BSPTRACE_VERTICAL) ? MOVE_VERTICAL_PLANE : 0) | placeBits;
}

// Tries six axis directions at 0.1, then 0.2, 0.4 and so on, each measured from the original point
// rather than added up. Horizontal directions come first, so at equal distance a sideways exit
// wins over a vertical one. On failure `local` and `world` keep their values.
bool BSP_UnstickPoint(BSPMap* map, float* local, const float* target, float* world, int hull) {
    static const float kDirs[6][3] = {{1, 0, 0}, {-1, 0, 0}, {0, 0, 1}, {0, 0, -1}, {0, 1, 0}, {0, -1, 0}};
    float step = kUnstickStep;
    for (int pass = 0; pass < kMaxUnstickPasses; ++pass, step *= 2) {
        for (const auto& d : kDirs) {
            float candidate[3], end[3];
            for (int i = 0; i < 3; ++i) candidate[i] = local[i] + d[i] * step;
            Copy3(end, target);
            gBSPFloorHit = 0;
            // The trace serves only as a test of whether the candidate starts in solid; where it
            // ends is discarded, hence the copy of the target.
            if (BSP_TracePoint(map, candidate, end, hull) & BSPTRACE_STARTSOLID) continue;
            Copy3(local, candidate);
            BSP_LocalToWorld(map, local, world);
            return true;
        }
    }
    return false;
}

// ---- Rectangle, terrain grid ----

void ClipToBSPRect(const BSPMap* map, const float* inside, float* end) {
    const BSPMapSlot* slot = WorldCollision_SlotOf(map);
    if (!slot) return;
    // Normals point outwards. With x0 = 2 the first plane has distance -2048, so x = 3000 gives
    // -952 (inside) and x = 1000 gives 1048 (outside).
    BSPPlane planes[4] = {
        {{-1, 0, 0}, -slot->x0 * kCellSize, 0},
        {{0, 0, -1}, -slot->z0 * kCellSize, 0},
        {{1, 0, 0}, slot->x1 * kCellSize, 0},
        {{0, 0, 1}, slot->z1 * kCellSize, 0},
    };
    if (RectSide(planes, inside) != -1 || RectSide(planes, end) != 1) return;
    float copy[3];
    Copy3(copy, end);
    bool clipped = false;
    for (const BSPPlane& p : planes) {
        float cross[3];
        if (BSP_SplitTraceSegment(p, inside, copy, cross) >= 2) {
            // Later planes see the already shortened segment, so an end beyond a corner can be cut
            // twice and finishes at the nearer border.
            Copy3(copy, cross);
            clipped = true;
        }
    }
    if (clipped) Copy3(end, copy);
}

int ClampToTerrainGrid(const WorldGrid* grid, float* point, float unused) {
    (void)unused;
    if (!grid) return 0;
    // One unit short of the far edge keeps the point in the last cell: a width of 4 allows x up to
    // 4095. Height is left alone.
    const float maxX = grid->width * kCellSize - 1, maxZ = grid->depth * kCellSize - 1;
    point[0] = point[0] < 0 ? 0 : (point[0] > maxX ? maxX : point[0]);
    point[2] = point[2] < 0 ? 0 : (point[2] > maxZ ? maxZ : point[2]);
    return 0;
}

int TerrainMoveBlocked(const WorldGrid* grid, const float* from, float* to) {
    ClampToTerrainGrid(grid, to, 0);
    return TerrQuad_RayCast(from, to);
}

// ---- First hit along a segment ----

bool BSP_SegmentHit(const BSPMap* map, const float* a, float* b, int model) {
    Copy3(s_collide.queryStart, a);
    if (!map || model < 0 || model >= map->numModels || !BSP_PointInEmpty(map, a, model, 0)) return false;
    s_collide.found = false;
    s_collide.hitPlane = -1;
    s_collide.count = 0;
    // Starts at the root of the hull-1 tree with the whole segment, whose ends lie on no plane
    // yet.
    FindBSPCollision_r(map, map->models[model].headNode[1], a, b, -1, -1);
    // A plane of -1 means solid was reached without crossing a split, which leaves no plane to
    // stop at.
    if (!s_collide.found || s_collide.hitPlane < 0) return false;
    const BSPPlane& p = map->planes[s_collide.hitPlane];
    const float na = Vec3_Dot(p.normal, a), nb = Vec3_Dot(p.normal, b);
    // A segment parallel to the plane would divide by zero below.
    if (nb == na) return false;
    // The offset points to the side the start is on. For a plane at 10, na = 14 and nb = 4, t is
    // (10.01 - 14) / -10 = 0.399, which stops the segment at 10.01.
    const float s = na - p.dist > 0 ? kSegmentStopOffset : -kSegmentStopOffset;
    const float t = (p.dist + s - na) / (nb - na);
    for (int i = 0; i < 3; ++i) b[i] = a[i] + (b[i] - a[i]) * t;
    return true;
}

int BSP_SplitSegment(const float* a, const float* b, const BSPPlane& plane, float* cross) {
    const float da = PlaneDist(plane, a), db = PlaneDist(plane, b);
    const bool front = da > kSplitEpsilon || db > kSplitEpsilon;
    const bool behind = da < -kSplitEpsilon || db < -kSplitEpsilon;
    // Tested first, so a segment lying within the epsilon of the plane at both ends counts as
    // behind it.
    if (!front) return 1;
    if (!behind) return 0;
    // Here one end is in front and the other behind, so the divisor cannot be zero. Distances 3
    // and -1 give t = 0.75.
    const float t = da / (da - db);
    for (int i = 0; i < 3; ++i) cross[i] = a[i] + (b[i] - a[i]) * t;
    return 2;
}

// A point exactly on the plane counts as behind.
int BSP_PointSide(const float* point, const BSPPlane& plane) { return PlaneDist(plane, point) > 0 ? 1 : 0; }

namespace {

// Walks the clip tree, cutting the segment at each plane it crosses and searching the part nearer
// the query start first. The first solid leaf reached is therefore the nearest hit, and `found`
// ends the rest of the search. `pa` and `pb` are the planes on which the ends a and b lie.
void FindBSPCollision_r(const BSPMap* map, int node, const float* a, const float* b, int pa, int pb) {
    if (s_collide.found) return;
    if (node < 0) {
        if (node == CONTENTS_SOLID) {
            s_collide.found = true;
            // Pieces keep the a to b direction, so `pa` is the plane through which the segment
            // entered the solid leaf.
            s_collide.hitPlane = pa;
        }
        return;
    }
    const BSPClipNode& n = map->clipNodes[node];
    const BSPPlane& plane = map->planes[n.planeIndex];
    float cross[3];
    const int side = BSP_SplitSegment(a, b, plane, cross);
    if (side == 0) {
        FindBSPCollision_r(map, n.children[0], a, b, pa, pb);
        return;
    }
    if (side == 1) {
        FindBSPCollision_r(map, n.children[1], a, b, pa, pb);
        return;
    }
    // The count is not lowered when a call returns, so this limits the splits of the whole query,
    // not the depth. Once full, this branch ends without recording a hit.
    if (s_collide.count > MAX_COLLIDEPTS - 1) {
        ShowStatusMessage("FindBSPCollision_r MAX_COLLIDEPTS EXCEEDED!", 0);
        return;
    }
    float* front = s_collide.segments[s_collide.count];
    float* back = s_collide.segments[s_collide.count + 1];
    int32_t* frontPlanes = s_collide.planes[s_collide.count];
    int32_t* backPlanes = s_collide.planes[s_collide.count + 1];
    // Both slots are claimed before recursing, since the deeper calls take their own while these
    // pointers are still in use.
    s_collide.count += 2;
    const int np = n.planeIndex;
    // Either way the front piece goes to child 0 and the back piece to child 1; only the end that
    // receives the crossing point and this plane's index differs.
    if (PlaneDist(plane, a) > kSplitEpsilon) {
        Copy3(front, a), Copy3(front + 3, cross), frontPlanes[0] = pa, frontPlanes[1] = np;
        Copy3(back, cross), Copy3(back + 3, b), backPlanes[0] = np, backPlanes[1] = pb;
    } else {
        Copy3(front, cross), Copy3(front + 3, b), frontPlanes[0] = np, frontPlanes[1] = pb;
        Copy3(back, a), Copy3(back + 3, cross), backPlanes[0] = pa, backPlanes[1] = np;
    }
    if (BSP_PointSide(s_collide.queryStart, plane)) {
        FindBSPCollision_r(map, n.children[0], front, front + 3, frontPlanes[0], frontPlanes[1]);
        FindBSPCollision_r(map, n.children[1], back, back + 3, backPlanes[0], backPlanes[1]);
    } else {
        FindBSPCollision_r(map, n.children[1], back, back + 3, backPlanes[0], backPlanes[1]);
        FindBSPCollision_r(map, n.children[0], front, front + 3, frontPlanes[0], frontPlanes[1]);
    }
}

}  // namespace

// ---- The model trace of the piece that holds the start ----

int BSP_ClipMoveModels(WorldGrid* world, const float* from, float* to, int hull, int mode) {
    (void)world;
    BSPMap* map = WorldCollision_PieceMap(FindBSPAtPoint(from));
    // With no piece at `from` the result is 0 and `to` is untouched.
    return map ? BSP_ClipMoveModelsInMap(map, from, to, hull, mode) : 0;
}
