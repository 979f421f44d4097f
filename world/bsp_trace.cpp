// Point contents and hull traces through one BSP piece and its brush entities. All traces
// run in map-local units and keep their state in one set of globals: they are not
// reentrant, and callers that change the trace mode put it back.
#include <cmath>
#include <cstring>

#include "shell/game_math.h"
#include "world/bsp_local.h"

const float BSPHullBoxes[BSP_HULLS][6] = {
    {0, 0, 0, 0, 0, 0},
    {-32, -4, -32, 32, 2, 32},
    {-6, -6, -6, 6, 6, 6},
    {-8, -8, -8, 8, 8, 8},
};

BSPMap* gBSPTraceMap = nullptr;
int32_t gBSPTraceMode = BSPMODE_SOLID;
int32_t gTraceSkipModel = -1;
int32_t gBSPRecordHitNormal = 0;
float gBSPHitNormal[3];
int32_t gBSPFloorHit = 0;
BSPPlane gBSPFloorPlane;
int32_t gBSPHitBehind = 0;
int32_t gBSPHitModel = 0;
int32_t gBSPSteepSlopeCheck = 1;
int32_t gBSPVerticalWalls = 0;
float gBSPLastMoveDelta[3];

namespace {

constexpr float kOnPlaneEpsilon = 0.0001f;
constexpr float kMoveSnap = 0.04f;        // smaller moves on an axis count as none
constexpr float kStopOffset = 1.0f / 32;  // every stop lies this far off its plane
constexpr float kSteepNormalY = 0.2f;
constexpr float kSegmentBoxMargin = 8.0f;

enum Mode3State { kInStartSolid, kFree };

// State of one model walk.
struct Walk {
    const BSPMap* map;
    bool clipHull;
    int mode;
    Mode3State state3;
    bool stopped;
    int stopPlane;
    float stop[3];
};

float PlaneDist(const BSPPlane& p, const float* v) {
    return p.normal[0] * v[0] + p.normal[1] * v[1] + p.normal[2] * v[2] - p.dist;
}

bool StopsAt(Walk& w, int contents) {
    switch (w.mode) {
        case BSPMODE_NONEMPTY: return contents != CONTENTS_EMPTY;
        case BSPMODE_LEAVELIQUID: return contents == CONTENTS_EMPTY || contents == CONTENTS_SOLID;
        case BSPMODE_LEAVESOLID:
            if (contents != CONTENTS_SOLID) {
                w.state3 = kFree;
                return false;
            }
            return w.state3 == kFree;
        default: return contents == CONTENTS_SOLID;
    }
}

void WalkTree(Walk& w, const float* a, const float* b, int enterPlane, int node) {
    if (w.stopped) return;
    if (node < 0) {
        int contents = w.clipHull ? node : w.map->leafs[-1 - node].contents;
        if (StopsAt(w, contents)) {
            w.stopped = true;
            w.stopPlane = enterPlane;
            std::memcpy(w.stop, a, sizeof w.stop);
        }
        return;
    }
    int planeIndex, front, back;
    if (w.clipHull) {
        const BSPClipNode& n = w.map->clipNodes[node];
        planeIndex = n.planeIndex;
        front = n.children[0];
        back = n.children[1];
    } else {
        const BSPNode& n = w.map->nodes[node];
        planeIndex = n.planeIndex;
        front = n.children[0];
        back = n.children[1];
    }
    float cross[3];
    int side = BSP_SplitTraceSegment(w.map->planes[planeIndex], a, b, cross);
    switch (side) {
        case 0: WalkTree(w, a, b, enterPlane, front); break;
        case 1: WalkTree(w, a, b, enterPlane, back); break;
        case 2:
            WalkTree(w, a, cross, enterPlane, front);
            WalkTree(w, cross, b, planeIndex, back);
            break;
        default:
            WalkTree(w, a, cross, enterPlane, back);
            WalkTree(w, cross, b, planeIndex, front);
            break;
    }
}

int s_traceHull = 0;

bool SnapMove(const float* start, float* end, float* delta) {
    bool any = false;
    for (int i = 0; i < 3; ++i) {
        delta[i] = end[i] - start[i];
        if (std::fabs(delta[i]) <= kMoveSnap) delta[i] = 0;
        if (delta[i] != 0) any = true;
    }
    return any;
}

void SegmentBox(const float* a, const float* b, float* box) {
    for (int i = 0; i < 3; ++i) {
        box[i] = std::fmin(a[i], b[i]) - kSegmentBoxMargin;
        box[i + 3] = std::fmax(a[i], b[i]) + kSegmentBoxMargin;
    }
}

// Bookkeeping of a hit on `plane`: result bits, floor plane, hit normal; `steep` for box traces.
int HitBits(const BSPPlane& plane, bool box, bool* steep) {
    int bits = BSPTRACE_HITPLANE;
    const float* n = plane.normal;
    *steep = false;
    if (!gBSPHitBehind) {
        if (gBSPRecordHitNormal) std::memcpy(gBSPHitNormal, n, sizeof gBSPHitNormal);
        if (n[1] > 0) {
            bits |= BSPTRACE_FLOOR;
            gBSPFloorPlane = plane;
            gBSPFloorHit = 1;
            if (box && n[1] < kSteepNormalY && gBSPSteepSlopeCheck) {
                bits |= BSPTRACE_STEEP;
                *steep = true;
            }
        }
    } else {
        if (gBSPRecordHitNormal)
            for (int i = 0; i < 3; ++i) gBSPHitNormal[i] = -n[i];
        if (n[1] < 0) {
            bits |= BSPTRACE_FLOOR;
            gBSPFloorPlane = plane;
            gBSPFloorHit = 1;
            if (box && n[1] > -kSteepNormalY && gBSPSteepSlopeCheck) {
                bits |= BSPTRACE_STEEP;
                *steep = true;
            }
        }
    }
    if (n[1] == 0) bits |= BSPTRACE_VERTICAL;
    return bits;
}

void Normalized(float x, float y, float z, float* out) {
    out[0] = x;
    out[1] = y;
    out[2] = z;
    Vec3_NormalizeSafe(out);
}

void CrossNormalized(const float* a, const float* b, float* out) {
    Vec3_Cross(a, b, out);
    Vec3_NormalizeSafe(out);
}

// E + axis x (axis . T - axis . E)
void SlideAlong(const float* axis, const float* target, float* e) {
    float r = Vec3_Dot(axis, target) - Vec3_Dot(axis, e);
    for (int i = 0; i < 3; ++i) e[i] += axis[i] * r;
}

// The plane made vertical through `through`, keeping its horizontal direction.
void FlattenPlane(const float* n, float dist, const float* through, float* outN, float* outDist) {
    if (n[1] > -1 && n[1] < 1) {
        Normalized(n[0], 0, n[2], outN);
        *outDist = Vec3_Dot(outN, through);
    } else {
        std::memcpy(outN, n, sizeof(float) * 3);
        *outDist = dist;
    }
}

}  // namespace

// ---- Shared with the rest of the module ----

int BSP_SplitTraceSegment(const BSPPlane& plane, const float* a, const float* b, float* cross) {
    float d1 = PlaneDist(plane, a), d2 = PlaneDist(plane, b);
    bool aFront = d1 > kOnPlaneEpsilon, bFront = d2 > kOnPlaneEpsilon;
    bool aBack = d1 < -kOnPlaneEpsilon, bBack = d2 < -kOnPlaneEpsilon;
    if (!aFront && !bFront) return 1;
    if (!aBack && !bBack) return 0;
    float t = d1 / (d1 - d2);
    for (int i = 0; i < 3; ++i) cross[i] = a[i] + (b[i] - a[i]) * t;
    return aFront ? 2 : 3;
}

int BSP_ModelEntityKind(const BSPMap* map, int model) {
    int e = map->models[model].entityIndex;
    return (e >= 0 && e < map->numEntities) ? map->entities[e].kind : 0;
}

void BSP_ToModelFrame(const BSPMap* map, int model, const float* in, float* out) {
    const BSPModel& m = map->models[model];
    int e = m.entityIndex;
    if (e >= 0 && e < map->numEntities && map->entities[e].kind == 2) {
        const BSPEntity& ent = map->entities[e];
        float d[3];
        Vec3_SubOut(in, ent.pivot, d);
        Vec3_Transform(d, ent.rotation);  // row vector times M = transpose(M) applied to d
        Vec3_AddOut(ent.pivot, d, out);
        return;
    }
    Vec3_SubOut(in, m.origin, out);
}

void BSP_FromModelFrame(const BSPMap* map, int model, const float* in, float* out) {
    const BSPModel& m = map->models[model];
    int e = m.entityIndex;
    if (e >= 0 && e < map->numEntities && map->entities[e].kind == 2) {
        const BSPEntity& ent = map->entities[e];
        float d[3], mt[9];
        Vec3_SubOut(in, ent.pivot, d);
        Mat3_Transpose(ent.rotation, mt);
        Vec3_Transform(d, mt);
        Vec3_AddOut(ent.pivot, d, out);
        return;
    }
    Vec3_AddOut(in, m.origin, out);
}

// ---- Point contents ----

int BSP_PointLeaf(const BSPMap* map, const float* local, int node) {
    while (node >= 0) {
        const BSPNode& n = map->nodes[node];
        node = n.children[PlaneDist(map->planes[n.planeIndex], local) > 0 ? 0 : 1];
    }
    return -1 - node;
}

int BSP_PointContents(const BSPMap* map, const float* world) {
    float local[3];
    BSP_WorldToLocal(map, world, local);
    return map->leafs[BSP_PointLeaf(map, local, 0)].contents;
}

int BSP_RaiseOutOfContents(const BSPMap* map, float* world) {
    if (BSP_PointContents(map, world) != CONTENTS_LIQUID2) return 0;
    world[1] = BSP_FloorHeight(world) + 16.0f;
    return 1;
}

// ---- One model, all models ----

int BSP_TraceModel(int model, const float* start, const float* end, float* stop) {
    const BSPMap* map = gBSPTraceMap;
    const BSPModel& m = map->models[model];
    Walk w{};
    w.map = map;
    w.clipHull = s_traceHull != 0;
    w.mode = gBSPTraceMode;
    w.state3 = kInStartSolid;
    float a[3], b[3];
    BSP_ToModelFrame(map, model, start, a);
    BSP_ToModelFrame(map, model, end, b);
    WalkTree(w, a, b, -1, m.headNode[s_traceHull]);
    if (!w.stopped) return -2;
    if (w.stopPlane < 0) return -1;
    BSP_FromModelFrame(map, model, w.stop, stop);
    return w.stopPlane;
}

int BSP_ModelStopPoint(int model, int plane, const float* start, const float* end, float* stop) {
    const BSPMap* map = gBSPTraceMap;
    const BSPPlane& p = map->planes[plane];
    float s[3], e[3];
    BSP_ToModelFrame(map, model, start, s);
    BSP_ToModelFrame(map, model, end, e);
    float a = Vec3_Dot(p.normal, s), b = Vec3_Dot(p.normal, e);
    bool inFront = a - p.dist > 0;
    float t = (b - a) != 0 ? (p.dist + (inFront ? kStopOffset : -kStopOffset) - a) / (b - a) : 0.0f;
    float local[3];
    for (int i = 0; i < 3; ++i) local[i] = s[i] + (e[i] - s[i]) * t;
    BSP_FromModelFrame(map, model, local, stop);
    return inFront ? 0 : 1;
}

static bool ModelInBox(const BSPMap* map, int model, int hull, const float* box) {
    const BSPModel& m = map->models[model];
    const float* hb = BSPHullBoxes[hull];
    for (int i = 0; i < 3; ++i) {
        float lo = m.mins[i] + m.origin[i] + hb[i], hi = m.maxs[i] + m.origin[i] + hb[i + 3];
        if (hi < box[i] || lo > box[i + 3]) return false;
    }
    return true;
}

int BSP_TraceModels(const float* start, float* end, int hull) {
    const BSPMap* map = gBSPTraceMap;
    s_traceHull = (hull >= 0 && hull < BSP_HULLS) ? hull : 0;
    float box[6];
    SegmentBox(start, end, box);
    float d[3];
    Vec3_SubOut(end, start, d);
    if (Vec3_Dot(d, d) == 0) return -2;
    int best = -2, bestModel = -1;
    float bestDist = 0;
    for (int model = 0; model < map->numModels; ++model) {
        if (model == gTraceSkipModel || !ModelInBox(map, model, s_traceHull, box)) continue;
        float stop[3];
        int plane = BSP_TraceModel(model, start, end, stop);
        if (plane == -1) return -1;
        if (plane < 0) continue;
        Vec3_SubOut(stop, start, d);
        float dist = Vec3_Dot(d, d);
        if (best < 0 || dist < bestDist) {
            best = plane;
            bestModel = model;
            bestDist = dist;
        }
        gBSPTraceMode = BSPMODE_SOLID;
    }
    if (best < 0) return -2;
    float stop[3];
    gBSPHitBehind = BSP_ModelStopPoint(bestModel, best, start, end, stop);
    std::memcpy(end, stop, sizeof stop);
    gBSPHitModel = bestModel;
    return best;
}

// ---- The three traces ----

int BSP_TracePoint(BSPMap* map, const float* start, float* end, int hull) {
    float delta[3];
    if (!SnapMove(start, end, delta)) {
        std::memcpy(end, start, sizeof delta);
        return 0;
    }
    Vec3_AddOut(start, delta, end);
    gBSPTraceMap = map;
    int plane = BSP_TraceModels(start, end, hull);
    if (plane == -1) {
        std::memcpy(end, start, sizeof delta);
        return BSPTRACE_STARTSOLID;
    }
    if (plane == -2) return 0;
    bool steep;
    return HitBits(map->planes[plane], false, &steep);
}

int BSP_TraceBox(BSPMap* map, const float* start, float* end, int hull) {
    gBSPTraceMap = map;
    float S[3], T[3], firstN[3] = {0, 0, 0};
    std::memcpy(S, start, sizeof S);
    int bits = 0, planes = 0;
    bool edgeSlid = false;
    for (;;) {
        float delta[3];
        if (!SnapMove(S, end, delta)) {
            std::memcpy(end, S, sizeof S);
            return bits;
        }
        Vec3_AddOut(S, delta, end);
        std::memcpy(T, end, sizeof T);
        int plane = BSP_TraceModels(S, end, hull);
        if (plane == -1) {
            std::memcpy(end, S, sizeof S);
            return bits | BSPTRACE_STARTSOLID;
        }
        if (plane == -2) return bits;
        bool steep;
        bits |= HitBits(map->planes[plane], true, &steep);
        int model = gBSPHitModel;
        if (BSP_ModelEntityKind(map, model) != 0) bits |= BSPTRACE_ENTITY;
        ++planes;
        if (planes >= 3 || (planes == 2 && edgeSlid)) return bits;

        float s[3], e[3], t[3];
        BSP_ToModelFrame(map, model, S, s);
        BSP_ToModelFrame(map, model, end, e);
        BSP_ToModelFrame(map, model, T, t);
        float n[3], dist = map->planes[plane].dist;
        std::memcpy(n, map->planes[plane].normal, sizeof n);
        if (gBSPVerticalWalls) FlattenPlane(map->planes[plane].normal, map->planes[plane].dist, e, n, &dist);
        float behind = dist - Vec3_Dot(n, t);
        float push = behind < 0 ? behind - kStopOffset : behind + kStopOffset;
        float q[3];
        for (int i = 0; i < 3; ++i) q[i] = t[i] + n[i] * push;

        if (planes == 1) {
            std::memcpy(s, e, sizeof s);
            if (!gBSPVerticalWalls && steep && q[1] > e[1]) {
                float h[3], edge[3];
                Normalized(n[0], 0, n[2], h);
                CrossNormalized(n, h, edge);
                SlideAlong(edge, t, e);
                bits |= BSPTRACE_EDGESLIDE;
                edgeSlid = true;
            } else {
                std::memcpy(e, q, sizeof e);
            }
            std::memcpy(firstN, n, sizeof firstN);
        } else {
            float crease[3];
            CrossNormalized(n, firstN, crease);
            float r = Vec3_Dot(crease, t) - Vec3_Dot(crease, e);
            for (int i = 0; i < 3; ++i) q[i] = e[i] + crease[i] * r;
            std::memcpy(s, e, sizeof s);
            if (!gBSPVerticalWalls && steep && q[1] > e[1]) {
                float h[3], along[3];
                Normalized(n[0], 0, n[2], h);
                CrossNormalized(h, firstN, along);
                SlideAlong(along, t, e);
                bits |= BSPTRACE_EDGESLIDE;
                edgeSlid = true;
            } else {
                std::memcpy(e, q, sizeof e);
            }
        }
        BSP_FromModelFrame(map, model, s, S);
        BSP_FromModelFrame(map, model, e, end);
    }
}

int BSP_TraceBoxStop(BSPMap* map, const float* start, float* end, int hull) {
    float delta[3];
    if (!SnapMove(start, end, delta)) {
        std::memcpy(end, start, sizeof delta);
        return 0;
    }
    Vec3_AddOut(start, delta, end);
    Vec3_SubOut(end, start, gBSPLastMoveDelta);
    gBSPTraceMap = map;
    int plane = BSP_TraceModels(start, end, hull);
    if (plane == -1) {
        std::memcpy(end, start, sizeof delta);
        return BSPTRACE_STARTSOLID;
    }
    if (plane == -2) return 0;
    bool steep;
    return HitBits(map->planes[plane], true, &steep);
}

int BSP_TraceMoveEntity(BSPMap* map, int model, float* point, const float* delta, float height, int hull,
                        int mode) {
    gBSPTraceMap = map;
    s_traceHull = (hull >= 0 && hull < BSP_HULLS) ? hull : 0;
    if (model < 0 || model >= map->numModels) return 0;
    float a[3], b[3], box[6], stop[3];
    std::memcpy(a, point, sizeof a);
    Vec3_AddOut(a, delta, b);
    float feetEnd[3];
    std::memcpy(feetEnd, b, sizeof feetEnd);
    SegmentBox(a, b, box);
    if (mode == 2 || ModelInBox(map, model, s_traceHull, box)) {
        int plane = BSP_TraceModel(model, a, b, stop);
        if (plane == -1) return -1;
        if (plane >= 0) {
            BSP_ModelStopPoint(model, plane, a, b, point);
            return 1;
        }
    }
    float up[3] = {0, height, 0};
    Vec3_AddOut(point, up, a);
    Vec3_AddOut(a, delta, b);
    SegmentBox(a, b, box);
    if (mode != 2 && !ModelInBox(map, model, s_traceHull, box)) return 0;
    int plane = BSP_TraceModel(model, a, b, stop);
    if (plane == -1) return -1;
    if (plane >= 0) {
        BSP_ModelStopPoint(model, plane, a, b, point);
        point[1] -= height;
        return 2;
    }
    if (mode != 2) return 0;
    Vec3_AddOut(feetEnd, up, b);
    plane = BSP_TraceModel(model, feetEnd, b, stop);
    return plane >= 0 ? 3 : 0;
}

float BSP_FloorHeight(const float* world) {
    int piece = FindBSPAtPoint(world);
    if (piece < 0 || !BSPMapTable[piece].map) return 0;
    BSPMap* map = BSPMapTable[piece].map;
    float start[3], end[3];
    BSP_WorldToLocal(map, world, start);
    std::memcpy(end, start, sizeof end);
    end[1] += 10000.0f * 0.0625f;
    int savedMode = gBSPTraceMode;
    gBSPTraceMode = BSPMODE_LEAVELIQUID;
    BSP_TracePoint(map, start, end, 0);
    gBSPTraceMode = savedMode;
    float out[3];
    BSP_LocalToWorld(map, end, out);
    return out[1];
}
