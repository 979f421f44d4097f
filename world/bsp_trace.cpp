// Point contents and hull traces through one BSP piece and its brush entities. All traces
// run in map-local units and keep their state in one set of globals: they are not
// reentrant, and callers that change the trace mode put it back.
#include <cmath>
#include <cstddef>
#include <cstring>
#include <type_traits>

#include "shell/game_math.h"
#include "world/bsp_local.h"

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

// The split of BSP_SplitTraceSegment for a part whose ends lie `d1` and `d2` from a plane: true
// when the part lies on one side, `*node` then being that child; `*aFront` tells whether its
// first end is in front.
inline bool GoesToOneChild(float d1, float d2, intptr_t front, intptr_t back, intptr_t* node, bool* aFront) {
    *aFront = d1 > kOnPlaneEpsilon;
    if (!*aFront && !(d2 > kOnPlaneEpsilon)) {
        *node = back;
        return true;
    }
    if (!(d1 < -kOnPlaneEpsilon) && !(d2 < -kOnPlaneEpsilon)) {
        *node = front;
        return true;
    }
    return false;
}
constexpr float kMoveSnap = 0.04f;        // smaller moves on an axis count as none
constexpr float kStopOffset = 1.0f / 32;  // every stop lies this far off its plane
constexpr float kSteepNormalY = 0.2f;
constexpr float kSegmentBoxMargin = 8.0f;

enum Mode3State { kInStartSolid, kFree };

// State of one model walk.
struct Walk {
    const BSPPlane* planes;
    const BSPNode* nodes;
    const BSPClipNode* clipNodes;
    const BSPTraceNode* trace;  // the walked tree with its planes inline, when the map has it
    const BSPLeaf* leafs;
    Mode3State state3;
    bool stopped;
    int stopPlane;
    float stop[3];
    int pending;  // parts on s_pending
};

// How a walk reads its tree: the loader's trace nodes, or the stored nodes of a map made by hand.
enum class Layout { kTrace, kNodes, kClipNodes };

inline float PlaneDist(const BSPPlane& p, const float* v) {
    return p.normal[0] * v[0] + p.normal[1] * v[1] + p.normal[2] * v[2] - p.dist;
}

// The hot paths' vector steps, inline (the same arithmetic as the shared Vec3 helpers).
inline void Add3(const float* a, const float* b, float* out) {
    out[0] = a[0] + b[0];
    out[1] = a[1] + b[1];
    out[2] = a[2] + b[2];
}
inline void Sub3(const float* a, const float* b, float* out) {
    out[0] = a[0] - b[0];
    out[1] = a[1] - b[1];
    out[2] = a[2] - b[2];
}
inline void Copy3f(float* out, const float* in) {
    out[0] = in[0];
    out[1] = in[1];
    out[2] = in[2];
}
inline float Dot3(const float* a, const float* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// x, y, z (and a spare lane) in one register: the walks' per-axis steps done at once, each lane
// rounding exactly as the scalar step does.
typedef float Float4 __attribute__((vector_size(16)));
inline Float4 Point4(const float* p) { return Float4{p[0], p[1], p[2], 0.0f}; }
// The three floats at p and the one after them, which must be readable (its lane is unused).
inline Float4 Load4(const float* p) {
    Float4 v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
inline const float* Lanes(const Float4& v) { return reinterpret_cast<const float*>(&v); }
typedef int32_t Int4 __attribute__((vector_size(16)));
// The spare lane cleared.
inline Float4 Xyz(Float4 v) { return reinterpret_cast<Float4>(reinterpret_cast<Int4>(v) & Int4{-1, -1, -1, 0}); }
// True when a comparison holds on any of x, y and z (the spare lane is not looked at).
inline bool AnyXyz(Int4 m) {
#if defined(__SSE__)
    return (__builtin_ia32_movmskps(reinterpret_cast<Float4>(m)) & 7) != 0;
#else
    return m[0] | m[1] | m[2];
#endif
}

template <int Mode>
inline bool StopsAt(Walk& w, int contents) {
    if constexpr (Mode == BSPMODE_NONEMPTY) {
        return contents != CONTENTS_EMPTY;
    } else if constexpr (Mode == BSPMODE_LEAVELIQUID) {
        return contents == CONTENTS_EMPTY || contents == CONTENTS_SOLID;
    } else if constexpr (Mode == BSPMODE_LEAVESOLID) {
        if (contents != CONTENTS_SOLID) {
            w.state3 = kFree;
            return false;
        }
        return w.state3 == kFree;
    } else {
        return contents == CONTENTS_SOLID;
    }
}

// A far part of a crossed segment, walked once the near part has found nothing.
struct PendingPart {
    Float4 a, b;
    int32_t node, enterPlane;
};
// The walks' pending parts: at most one for each level of the tree above the walk's position
// (the loader refuses deeper trees; a deeper tree of a map made by hand recurses instead).
constexpr int kPendingMax = BSP_MAX_TREE_DEPTH + 1;
PendingPart s_pending[kPendingMax];

// Walks the segment a -> b down the tree from `node`, near side first; the first leaf where
// the mode stops records the start of the part that reached it and the plane that part
// entered through. The far part of a crossed segment waits on a stack until the near part
// is done, which gives the order of a recursive walk without its calls.
template <Layout L, bool Clip, int Mode>
void WalkTree(Walk& w, const float* a, const float* b, int enterPlane, int node);

// The body of WalkTree, for the callers that run the common walk in place.
template <Layout L, bool Clip, int Mode>
[[gnu::always_inline]] inline void WalkTreeHere(Walk& w, const float* a, const float* b, int enterPlane, intptr_t node) {
    // The tables and the stack top in locals: the stores to the stack cannot touch them.
    const BSPTraceNode* const trace = w.trace;
    const BSPNode* const nodes = w.nodes;
    const BSPClipNode* const clipNodes = w.clipNodes;
    const BSPPlane* const planes = w.planes;
    const BSPLeaf* const leafs = w.leafs;
    const int base = w.pending;
    int top = base;
    Float4 A = Point4(a), B = Point4(b);
    // The mode's test at the leaf `child` reached by the part starting at A: true when the
    // walk stops there.
    const auto stopsAtLeaf = [&](intptr_t child) {
        if (!StopsAt<Mode>(w, Clip ? child : leafs[-1 - child].contents)) return false;
        w.stopped = true;
        w.stopPlane = enterPlane;
        Copy3f(w.stop, Lanes(A));
        w.pending = base;
        return true;
    };
    for (;;) {
        if (node < 0) {
            if (stopsAtLeaf(node)) return;
            if (top == base) {
                w.pending = base;
                return;
            }
            const PendingPart& p = s_pending[--top];
            A = p.a;
            B = p.b;
            node = p.node;
            enterPlane = p.enterPlane;
            continue;
        }
        int planeIndex;
        intptr_t front, back;
        float d1, d2;
        bool aFront;
        if constexpr (L == Layout::kTrace) {
            const BSPTraceNode& n = *reinterpret_cast<const BSPTraceNode*>(reinterpret_cast<const char*>(trace) + node);
            front = n.children[0];
            back = n.children[1];
            // A plane along an axis: the side tests are bounds on one coordinate (negated when
            // the normal points down the axis), and the distances are needed only where the
            // part crosses the plane. True when the part went on to one child.
            const auto axial = [&](auto down, int k) {
                const float u = down ? -A[k] : A[k], v = down ? -B[k] : B[k];
                aFront = u >= n.frontFrom;
                if (!aFront && !(v >= n.frontFrom)) {
                    node = back;
                    return true;
                }
                if (!(u <= n.backTo) && !(v <= n.backTo)) {
                    node = front;
                    return true;
                }
                d1 = n.axisNormal * A[k] - n.dist;
                d2 = n.axisNormal * B[k] - n.dist;
                return false;
            };
            if (static_cast<uint32_t>(n.test) < 3) {
                if (axial(std::false_type(), n.test)) continue;
            } else if (n.test >= 3) {
                if (axial(std::true_type(), n.test - 3)) continue;
            } else {
                if (n.test == BSP_TRACE_GENERAL) {
                    d1 = PlaneDist(planes[n.planeIndex], Lanes(A));
                    d2 = PlaneDist(planes[n.planeIndex], Lanes(B));
                } else {
                    const int k = BSP_TRACE_AXIAL - n.test;
                    d1 = n.axisNormal * A[k] - n.dist;
                    d2 = n.axisNormal * B[k] - n.dist;
                }
                if (GoesToOneChild(d1, d2, front, back, &node, &aFront)) continue;
            }
            planeIndex = n.planeIndex;  // read only where the part is cut
        } else {
            if constexpr (L == Layout::kClipNodes) {
                const BSPClipNode& n = clipNodes[node];
                planeIndex = n.planeIndex;
                front = n.children[0];
                back = n.children[1];
            } else {
                const BSPNode& n = nodes[node];
                planeIndex = n.planeIndex;
                front = n.children[0];
                back = n.children[1];
            }
            d1 = PlaneDist(planes[planeIndex], Lanes(A));
            d2 = PlaneDist(planes[planeIndex], Lanes(B));
            if (GoesToOneChild(d1, d2, front, back, &node, &aFront)) continue;
        }
        const float t = d1 / (d1 - d2);
        const Float4 cross = A + (B - A) * t;
        const intptr_t nearChild = aFront ? front : back, farChild = aFront ? back : front;
        if (nearChild < 0) {
            // The near part ends in a leaf at once: tested here, the far part needs no wait.
            if (stopsAtLeaf(nearChild)) return;
            A = cross;
            enterPlane = planeIndex;
            node = farChild;
            continue;
        }
        if (top == kPendingMax) {
            w.pending = top;
            WalkTree<L, Clip, Mode>(w, Lanes(A), Lanes(cross), enterPlane, static_cast<int>(nearChild));
            if (w.stopped) {
                w.pending = base;
                return;
            }
            A = cross;
            enterPlane = planeIndex;
            node = farChild;
            continue;
        }
        PendingPart& p = s_pending[top++];
        p.a = cross;
        p.b = B;
        p.node = static_cast<int32_t>(farChild);
        p.enterPlane = planeIndex;
        B = cross;
        node = nearChild;
    }
}

template <Layout L, bool Clip, int Mode>
[[gnu::noinline]] void WalkTree(Walk& w, const float* a, const float* b, int enterPlane, int node) {
    WalkTreeHere<L, Clip, Mode>(w, a, b, enterPlane, node);
}

template <Layout L, bool Clip>
void WalkMode(Walk& w, int mode, const float* a, const float* b, int node) {
    switch (mode) {
        case BSPMODE_NONEMPTY:
            WalkTree<L, Clip, BSPMODE_NONEMPTY>(w, a, b, -1, node);
            break;
        case BSPMODE_LEAVELIQUID:
            WalkTree<L, Clip, BSPMODE_LEAVELIQUID>(w, a, b, -1, node);
            break;
        case BSPMODE_LEAVESOLID:
            WalkTree<L, Clip, BSPMODE_LEAVESOLID>(w, a, b, -1, node);
            break;
        default:
            // Most traces stop at solid through the loader's trees: that walk runs in place.
            if constexpr (L == Layout::kTrace)
                WalkTreeHere<L, Clip, BSPMODE_SOLID>(w, a, b, -1, node);
            else
                WalkTree<L, Clip, BSPMODE_SOLID>(w, a, b, -1, node);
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

// Bookkeeping of a hit on `plane`: result bits, floor plane, hit normal; `steep` for box traces.
inline int HitBits(const BSPPlane& plane, bool box, bool* steep) {
    int bits = BSPTRACE_HITPLANE;
    const float* n = plane.normal;
    *steep = false;
    if (!gBSPHitBehind) {
        if (gBSPRecordHitNormal) Copy3f(gBSPHitNormal, n);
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

// The turning entity of a model, null for every other model.
inline const BSPEntity* TurningEntity(const BSPMap* map, const BSPModel& m) {
    const int e = m.entityIndex;
    return (e >= 0 && e < map->numEntities && map->entities[e].kind == 2) ? &map->entities[e] : nullptr;
}

// A brush model's frame: a turning entity's rotation about its pivot, else the model's origin.
// Looked up once for all the points of one step of a trace.
struct ModelFrame {
    const float* origin;
    const BSPEntity* turning;

    ModelFrame(const BSPMap* map, int model)
        : origin(map->models[model].origin), turning(TurningEntity(map, map->models[model])) {}

    // Into the frame: the rotation undone, else the origin taken off.
    void To(const float* in, float* out) const {
        if (turning) {
            float d[3];
            Sub3(in, turning->pivot, d);
            Vec3_Transform(d, turning->rotation);  // row vector times M = transpose(M) applied to d
            Add3(turning->pivot, d, out);
            return;
        }
        Sub3(in, origin, out);
    }

    void From(const float* in, float* out) const {
        if (turning) {
            float d[3], mt[9];
            Sub3(in, turning->pivot, d);
            Mat3_Transpose(turning->rotation, mt);
            Vec3_Transform(d, mt);
            Add3(turning->pivot, d, out);
            return;
        }
        Add3(in, origin, out);
    }
};

inline void NormalizeSafe(float* v) {
    const float len = std::sqrt(Dot3(v, v));
    if (len == 0.0f) return;
    const float s = 1.0f / len;
    v[0] *= s;
    v[1] *= s;
    v[2] *= s;
}

void Normalized(float x, float y, float z, float* out) {
    out[0] = x;
    out[1] = y;
    out[2] = z;
    NormalizeSafe(out);
}

void CrossNormalized(const float* a, const float* b, float* out) {
    Vec3_Cross(a, b, out);
    NormalizeSafe(out);
}

// E + axis x (axis . T - axis . E)
void SlideAlong(const float* axis, const float* target, float* e) {
    float r = Dot3(axis, target) - Dot3(axis, e);
    for (int i = 0; i < 3; ++i) e[i] += axis[i] * r;
}

// The plane made vertical through `through`, keeping its horizontal direction.
void FlattenPlane(const float* n, float dist, const float* through, float* outN, float* outDist) {
    if (n[1] > -1 && n[1] < 1) {
        Normalized(n[0], 0, n[2], outN);
        *outDist = Vec3_Dot(outN, through);
    } else {
        Copy3f(outN, n);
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

namespace {

// Floats in their order as integers: -inf .. -0 below +0 .. +inf.
int64_t FloatOrder(float f) {
    uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    return (u & 0x80000000u) ? -static_cast<int64_t>(u & 0x7FFFFFFFu) - 1 : static_cast<int64_t>(u);
}

float FloatAtOrder(int64_t k) {
    const uint32_t u = k >= 0 ? static_cast<uint32_t>(k) : (0x80000000u | static_cast<uint32_t>(-(k + 1)));
    float f;
    std::memcpy(&f, &u, sizeof f);
    return f;
}

// The lowest float (-inf .. +inf) for which `holds` is true, for a test that is false below
// some float and true from it on, and true at +inf; the search starts at `guess`.
template <typename Test>
float LowestWhere(Test holds, float guess) {
    int64_t no = FloatOrder(-INFINITY) - 1, yes = FloatOrder(INFINITY);
    if (std::isfinite(guess)) {
        const int64_t g = FloatOrder(guess);
        if (holds(guess)) {
            yes = g;
            for (int64_t step = 1; g - step > no; step *= 2) {
                if (!holds(FloatAtOrder(g - step))) {
                    no = g - step;
                    break;
                }
                yes = g - step;
            }
        } else {
            no = g;
            for (int64_t step = 1; g + step < yes; step *= 2) {
                if (holds(FloatAtOrder(g + step))) {
                    yes = g + step;
                    break;
                }
                no = g + step;
            }
        }
    }
    while (yes - no > 1) {
        const int64_t mid = no + (yes - no) / 2;
        if (holds(FloatAtOrder(mid)))
            yes = mid;
        else
            no = mid;
    }
    return FloatAtOrder(yes);
}

}  // namespace

void BSP_MakeTraceNode(const BSPPlane& plane, int32_t planeIndex, BSPTraceNode* out) {
    *out = {};
    out->planeIndex = planeIndex;
    out->test = BSP_TRACE_GENERAL;
    // A normal along an axis (the other two components zero): the walk's distance is that
    // one product, the same as the full dot product.
    int axis = -1;
    for (int a = 0; a < 3; ++a)
        if (plane.normal[(a + 1) % 3] == 0 && plane.normal[(a + 2) % 3] == 0) axis = a;
    if (axis < 0) return;
    const float n = plane.normal[axis], dist = plane.dist;
    out->axisNormal = n;
    out->dist = dist;
    out->test = BSP_TRACE_AXIAL - axis;
    if (!std::isfinite(n) || n == 0 || !std::isfinite(dist)) return;
    // The distance n x - dist of an end with coordinate x only grows (or only falls) with x,
    // rounding included, so "in front" (> epsilon) and "behind" (< -epsilon) each hold on one
    // side of a bound. The walk tests x, or -x when n < 0, so that front lies upwards.
    const float sign = n > 0 ? 1.0f : -1.0f;
    auto distance = [&](float tested) { return n * (sign * tested) - dist; };
    auto inFront = [&](float tested) { return distance(tested) > kOnPlaneEpsilon; };
    auto notBehind = [&](float tested) { return !(distance(tested) < -kOnPlaneEpsilon); };
    out->frontFrom = LowestWhere(inFront, sign * (dist + kOnPlaneEpsilon) / n);
    out->backTo = FloatAtOrder(FloatOrder(LowestWhere(notBehind, sign * (dist - kOnPlaneEpsilon) / n)) - 1);
    out->test = n > 0 ? axis : axis + 3;
}

int BSP_ModelEntityKind(const BSPMap* map, int model) {
    int e = map->models[model].entityIndex;
    return (e >= 0 && e < map->numEntities) ? map->entities[e].kind : 0;
}

void BSP_ToModelFrame(const BSPMap* map, int model, const float* in, float* out) { ModelFrame(map, model).To(in, out); }

void BSP_FromModelFrame(const BSPMap* map, int model, const float* in, float* out) {
    ModelFrame(map, model).From(in, out);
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

namespace {

// Walks the segment a -> b through the model's tree of `hull`, already in the model's frame;
// the stop (in that frame) to `stop`.
inline int WalkModel(const BSPMap* map, const BSPModel& m, int hull, const float* a, const float* b, float* stop) {
    Walk w;
    w.planes = map->planes;
    w.nodes = map->nodes;
    w.clipNodes = map->clipNodes;
    w.leafs = map->leafs;
    w.state3 = kInStartSolid;
    w.stopped = false;
    w.stopPlane = -1;
    w.pending = 0;
    const int head = m.headNode[hull];
    const int headAt = head >= 0 ? head * static_cast<int>(sizeof(BSPTraceNode)) : head;
    if (hull != 0) {
        w.trace = map->traceClipNodes;
        if (w.trace)
            WalkMode<Layout::kTrace, true>(w, gBSPTraceMode, a, b, headAt);
        else
            WalkMode<Layout::kClipNodes, true>(w, gBSPTraceMode, a, b, head);
    } else {
        w.trace = map->traceNodes;
        if (w.trace)
            WalkMode<Layout::kTrace, false>(w, gBSPTraceMode, a, b, headAt);
        else
            WalkMode<Layout::kNodes, false>(w, gBSPTraceMode, a, b, head);
    }
    if (!w.stopped) return -2;
    if (w.stopPlane < 0) return -1;
    Copy3f(stop, w.stop);
    return w.stopPlane;
}

inline int TraceOneModel(int model, const float* start, const float* end, float* stop) {
    const BSPMap* map = gBSPTraceMap;
    const ModelFrame frame(map, model);
    float a[3], b[3], local[3];
    frame.To(start, a);
    frame.To(end, b);
    const int plane = WalkModel(map, map->models[model], s_traceHull, a, b, local);
    if (plane >= 0) frame.From(local, stop);
    return plane;
}

// The stop 1/32 off the plane on the start's side, from the ends in the model's frame (s, e);
// 1 when the start lies behind the plane.
inline int StopPointInFrame(const ModelFrame& frame, int plane, const float* s, const float* e, float* stop) {
    const BSPMap* map = gBSPTraceMap;
    const BSPPlane& p = map->planes[plane];
    float a = Dot3(p.normal, s), b = Dot3(p.normal, e);
    bool inFront = a - p.dist > 0;
    float t = (b - a) != 0 ? (p.dist + (inFront ? kStopOffset : -kStopOffset) - a) / (b - a) : 0.0f;
    float local[3];
    for (int i = 0; i < 3; ++i) local[i] = s[i] + (e[i] - s[i]) * t;
    frame.From(local, stop);
    return inFront ? 0 : 1;
}

// `stop` may be `end`.
inline int StopPoint(int model, int plane, const float* start, const float* end, float* stop) {
    const ModelFrame frame(gBSPTraceMap, model);
    float s[3], e[3];
    frame.To(start, s);
    frame.To(end, e);
    return StopPointInFrame(frame, plane, s, e, stop);
}

}  // namespace

int BSP_TraceModel(int model, const float* start, const float* end, float* stop) {
    return TraceOneModel(model, start, end, stop);
}

int BSP_ModelStopPoint(int model, int plane, const float* start, const float* end, float* stop) {
    return StopPoint(model, plane, start, end, stop);
}

void BSP_TraceSegmentBox(const float* a, const float* b, float* box) {
    for (int i = 0; i < 3; ++i) {
        box[i] = (a[i] < b[i] ? a[i] : b[i]) - kSegmentBoxMargin;
        box[i + 3] = (a[i] > b[i] ? a[i] : b[i]) + kSegmentBoxMargin;
    }
}

namespace {

// BSPHullBoxes as vectors.
constexpr Float4 HullCorner(int hull, int first) {
    return Float4{BSPHullBoxes[hull][first], BSPHullBoxes[hull][first + 1], BSPHullBoxes[hull][first + 2], 0.0f};
}
constexpr Float4 kHullBoxes[BSP_HULLS][2] = {
    {HullCorner(0, 0), HullCorner(0, 3)},
    {HullCorner(1, 0), HullCorner(1, 3)},
    {HullCorner(2, 0), HullCorner(2, 3)},
    {HullCorner(3, 0), HullCorner(3, 3)},
};
static_assert(BSP_HULLS == 4);

// A segment box and a hull's box made ready for the overlap test of every model.
struct BoxTest {
    Float4 lo, hi;          // the segment box
    Float4 hullLo, hullHi;  // the hull's widening

    // The box of BSP_TraceSegmentBox around a -> b.
    BoxTest(int hull, const float* a, const float* b) : BoxTest(hull) {
        const Float4 a4 = Point4(a), b4 = Point4(b);
        lo = (a4 < b4 ? a4 : b4) - kSegmentBoxMargin;
        hi = (a4 > b4 ? a4 : b4) + kSegmentBoxMargin;
    }

    BoxTest(int hull, const float* box) : BoxTest(hull) {
        lo = Point4(box);
        hi = Point4(box + 3);
    }

    // The sums and tests of BSP_TraceModelInBox, on the three axes at once.
    bool Overlaps(const BSPModel& m) const {
        const Float4 origin = Xyz(Load4(m.origin));
        const Float4 mlo = Load4(m.mins) + origin + hullLo, mhi = Load4(m.maxs) + origin + hullHi;
        return !AnyXyz((mhi < lo) | (mlo > hi));
    }

private:
    explicit BoxTest(int hull) {
        hullLo = kHullBoxes[hull][0];
        hullHi = kHullBoxes[hull][1];
    }
};
static_assert(offsetof(BSPModel, maxs) == offsetof(BSPModel, mins) + 12 &&
                  offsetof(BSPModel, origin) == offsetof(BSPModel, maxs) + 12 &&
                  offsetof(BSPModel, headNode) == offsetof(BSPModel, origin) + 12,
              "Load4 reads one float past mins, maxs and origin");

}  // namespace

bool BSP_TraceModelInBox(const BSPMap* map, int model, int hull, const float* box) {
    return BoxTest(hull, box).Overlaps(map->models[model]);
}

namespace {

// BSP_TraceModels, also giving the ends of the segment in the frame of the model hit
// (`frameStart`, `frameEnd`) for a caller that goes on in that frame.
[[gnu::always_inline]] inline int TraceAllModels(const float* start, float* end, int hull, float* frameStart,
                                                  float* frameEnd) {
    const BSPMap* map = gBSPTraceMap;
    if (hull < 0 || hull >= BSP_HULLS) hull = 0;
    s_traceHull = hull;
    float d[3];
    Sub3(end, start, d);
    if (Dot3(d, d) == 0) return -2;
    int best = -2, bestModel = -1;
    float bestDist = 0;
    const BoxTest boxTest(hull, start, end);
    const int skip = gTraceSkipModel;
    for (int model = 0; model < map->numModels; ++model) {
        if (model == skip || !boxTest.Overlaps(map->models[model])) continue;
        const ModelFrame frame(map, model);
        float a[3], b[3], local[3], stop[3];
        frame.To(start, a);
        frame.To(end, b);
        int plane = WalkModel(map, map->models[model], hull, a, b, local);
        if (plane == -1) return -1;
        if (plane < 0) continue;
        frame.From(local, stop);
        Sub3(stop, start, d);
        float dist = Dot3(d, d);
        if (best < 0 || dist < bestDist) {
            best = plane;
            bestModel = model;
            bestDist = dist;
            Copy3f(frameStart, a);
            Copy3f(frameEnd, b);
        }
        gBSPTraceMode = BSPMODE_SOLID;
    }
    if (best < 0) return -2;
    gBSPHitBehind = StopPointInFrame(ModelFrame(map, bestModel), best, frameStart, frameEnd, end);
    gBSPHitModel = bestModel;
    return best;
}

}  // namespace

int BSP_TraceModels(const float* start, float* end, int hull) {
    float frameStart[3], frameEnd[3];
    return TraceAllModels(start, end, hull, frameStart, frameEnd);
}

// ---- The three traces ----

// One pass of a trace that stops at the first plane it hits.
static int TraceToFirstHit(BSPMap* map, const float* start, float* end, int hull, bool box) {
    float delta[3];
    if (!SnapMove(start, end, delta)) {
        Copy3f(end, start);
        return 0;
    }
    Add3(start, delta, end);
    if (box) Sub3(end, start, gBSPLastMoveDelta);
    gBSPTraceMap = map;
    int plane = BSP_TraceModels(start, end, hull);
    if (plane == -1) {
        Copy3f(end, start);
        return BSPTRACE_STARTSOLID;
    }
    if (plane == -2) return 0;
    bool steep;
    return HitBits(map->planes[plane], box, &steep);
}

int BSP_TracePoint(BSPMap* map, const float* start, float* end, int hull) {
    return TraceToFirstHit(map, start, end, hull, false);
}

int BSP_TraceBox(BSPMap* map, const float* start, float* end, int hull) {
    gBSPTraceMap = map;
    float S[3], firstN[3] = {0, 0, 0};
    Copy3f(S, start);
    int bits = 0, planes = 0;
    bool edgeSlid = false;
    for (;;) {
        float delta[3];
        if (!SnapMove(S, end, delta)) {
            Copy3f(end, S);
            return bits;
        }
        Add3(S, delta, end);
        // The pass's start and target (t) in the frame of the model hit come back with the hit.
        float s[3], e[3], t[3] = {0, 0, 0};
        int plane = TraceAllModels(S, end, hull, s, t);
        if (plane == -1) {
            Copy3f(end, S);
            return bits | BSPTRACE_STARTSOLID;
        }
        if (plane == -2) return bits;
        bool steep;
        bits |= HitBits(map->planes[plane], true, &steep);
        int model = gBSPHitModel;
        if (BSP_ModelEntityKind(map, model) != 0) bits |= BSPTRACE_ENTITY;
        ++planes;
        if (planes >= 3 || (planes == 2 && edgeSlid)) return bits;

        const ModelFrame frame(map, model);
        frame.To(end, e);
        float n[3], dist = map->planes[plane].dist;
        Copy3f(n, map->planes[plane].normal);
        if (gBSPVerticalWalls) FlattenPlane(map->planes[plane].normal, map->planes[plane].dist, e, n, &dist);
        float behind = dist - Dot3(n, t);
        float push = behind < 0 ? behind - kStopOffset : behind + kStopOffset;
        float q[3];
        for (int i = 0; i < 3; ++i) q[i] = t[i] + n[i] * push;

        if (planes == 1) {
            Copy3f(s, e);
            if (!gBSPVerticalWalls && steep && q[1] > e[1]) {
                float h[3], edge[3];
                Normalized(n[0], 0, n[2], h);
                CrossNormalized(n, h, edge);
                SlideAlong(edge, t, e);
                bits |= BSPTRACE_EDGESLIDE;
                edgeSlid = true;
            } else {
                Copy3f(e, q);
            }
            Copy3f(firstN, n);
        } else {
            float crease[3];
            CrossNormalized(n, firstN, crease);
            float r = Dot3(crease, t) - Dot3(crease, e);
            for (int i = 0; i < 3; ++i) q[i] = e[i] + crease[i] * r;
            Copy3f(s, e);
            if (!gBSPVerticalWalls && steep && q[1] > e[1]) {
                float h[3], along[3];
                Normalized(n[0], 0, n[2], h);
                CrossNormalized(h, firstN, along);
                SlideAlong(along, t, e);
                bits |= BSPTRACE_EDGESLIDE;
                edgeSlid = true;
            } else {
                Copy3f(e, q);
            }
        }
        frame.From(s, S);
        frame.From(e, end);
    }
}

int BSP_TraceBoxStop(BSPMap* map, const float* start, float* end, int hull) {
    return TraceToFirstHit(map, start, end, hull, true);
}

int BSP_TraceMoveEntity(BSPMap* map, int model, float* point, const float* delta, float height, int hull, int mode) {
    gBSPTraceMap = map;
    s_traceHull = (hull >= 0 && hull < BSP_HULLS) ? hull : 0;
    if (model < 0 || model >= map->numModels) return 0;
    float a[3], b[3], box[6], stop[3];
    Copy3f(a, point);
    Add3(a, delta, b);
    float feetEnd[3];
    Copy3f(feetEnd, b);
    BSP_TraceSegmentBox(a, b, box);
    if (mode == 2 || BSP_TraceModelInBox(map, model, s_traceHull, box)) {
        int plane = BSP_TraceModel(model, a, b, stop);
        if (plane == -1) return -1;
        if (plane >= 0) {
            BSP_ModelStopPoint(model, plane, a, b, point);
            return 1;
        }
    }
    float up[3] = {0, height, 0};
    Add3(point, up, a);
    Add3(a, delta, b);
    BSP_TraceSegmentBox(a, b, box);
    if (mode != 2 && !BSP_TraceModelInBox(map, model, s_traceHull, box)) return 0;
    int plane = BSP_TraceModel(model, a, b, stop);
    if (plane == -1) return -1;
    if (plane >= 0) {
        BSP_ModelStopPoint(model, plane, a, b, point);
        point[1] -= height;
        return 2;
    }
    if (mode != 2) return 0;
    Add3(feetEnd, up, b);
    plane = BSP_TraceModel(model, feetEnd, b, stop);
    return plane >= 0 ? 3 : 0;
}

float BSP_FloorHeight(const float* world) {
    int piece = FindBSPAtPoint(world);
    if (piece < 0 || !BSPMapTable[piece].map) return 0;
    BSPMap* map = BSPMapTable[piece].map;
    float start[3], end[3];
    BSP_WorldToLocal(map, world, start);
    Copy3f(end, start);
    end[1] += 10000.0f * 0.0625f;
    int savedMode = gBSPTraceMode;
    gBSPTraceMode = BSPMODE_LEAVELIQUID;
    BSP_TracePoint(map, start, end, 0);
    gBSPTraceMode = savedMode;
    float out[3];
    BSP_LocalToWorld(map, end, out);
    return out[1];
}
