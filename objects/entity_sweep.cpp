// Entity sweeps through the object grid, box-hull picks and the small entity queries.
#include "objects/entity_sweep.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "creatures/monster_data.h"
#include "objects/gobj.h"
#include "objects/object_grid.h"
#include "objects/player_object_services.h"
#include "render/model_collision.h"
#include "shell/game_math.h"
#include "shell/spoke.h"
#include "shell/spoke_state.h"
#include "world/bsp.h"
#include "world/world_trace.h"

int32_t gEntityFloorContact = 0;
// Shared by the sweep and the picks: SweepEntity refills it each round, TraceEntitiesOnSegment
// zeroes it, and HullSetup and BoxTouches add whatever it holds.
float gSweepHalfExtents[6];

namespace {

constexpr float kBoxScale = 0.70710677f;  // horizontal half size of a body box per unit radius
// SegmentSweepBox adds this margin on every side and SweepEntity takes it off again for the kept
// box, so both must use the same value.
constexpr float kSweepMargin = 128.0f;
constexpr float kHullMinimum = 128.0f;
constexpr float kHullOnPlane = 0.0001f;
constexpr int kHullNodes = 6;
constexpr int kHullEmpty = -1;
constexpr int kHullSolid = -2;
constexpr int kMaxCreaturePushes = 2;
constexpr int kMaxContactPasses = 8;  // the mask runs out of axes well before this
constexpr uint32_t kPropRecPushed = 0x800;
constexpr uint32_t kCreatureMarked = 0x800000;
constexpr int kDeadLife = 3;
constexpr int kSpecialNpc = 45;
constexpr int kDeepSpoke = 45;
constexpr int kDeepSpokeTag = 100093;

// Fixed normals in node order: up, down, +z, -z, +x, -x.
constexpr float kHullNormals[kHullNodes][3] = {{0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}, {1, 0, 0}, {-1, 0, 0}};

// Scratch state of one hull trace. Set hit to 0 and entryPlane to -1 before tracing, because
// BoxHull_Trace returns at once while hit is set.
struct BoxHull {
    float dist[kHullNodes];
    int hit;
    int entryPlane;
    float entry[3];
};
BoxHull gHull;

void Copy3(float* d, const float* s) { std::memcpy(d, s, 3 * sizeof(float)); }

bool IsCreature(const GOBJ* e) { return ObjTag_IsCreature(e->tag); }
bool IsProp(const GOBJ* e) { return ObjTag_IsProp(e->tag); }
bool IsItem(const GOBJ* e) { return ObjTag_IsItem(e->tag); }

uint32_t PropRecFlagsOf(const GOBJ* e) {
    const int index = ObjTag_ToWorldIndex(e->tag);
    return index >= 0 ? PropRec_Flags(gTerrObjRecNo[index]) : 0u;
}

MonsterData* RowOf(const GOBJ* e) {
    const int row = IsCreature(e) ? ObjTag_ToRow(e->tag) : -1;
    return row >= 0 ? &Monster[row] : nullptr;
}

// Fills the negative x, y, z extents first and then the positive ones, so adding them to a min/max
// box grows it. Radius 100 gives -70.7 and +70.7 horizontally.
void BodyHalfExtents(const GOBJ* o, float* he) {
    const float r = kBoxScale * o->radius, h = o->halfHeight;
    const float v[6] = {-r, -h, -r, r, h, r};
    std::memcpy(he, v, sizeof v);
}

// Stores each face as a distance along its own outward normal, so the low faces are negated. With
// c[1] = 1000, half height 200 and no sweep extents, the top is 1200 and the bottom -800. Flag 0x4
// moves the bottom face another 4096 down. Element 5 serves both x and z because body boxes are
// square.
void HullSetup(const float* c, float radius, float halfHeight, uint32_t flags) {
    const float r = kBoxScale * std::fmax(radius, kHullMinimum), h = std::fmax(halfHeight, kHullMinimum);
    const float ho = gSweepHalfExtents[4], ro = gSweepHalfExtents[5];
    gHull.dist[0] = c[1] + h + ho;
    gHull.dist[1] = -(c[1] - h - ho) + ((flags & 0x4) ? 4096.0f : 0.0f);
    gHull.dist[2] = c[2] + r + ro;
    gHull.dist[3] = -(c[2] - r - ro);
    gHull.dist[4] = c[0] + r + ro;
    gHull.dist[5] = -(c[0] - r - ro);
}

// Positive outside the face, negative on the box's side of it.
float HullSideOf(int plane, const float* p) { return Vec3_Dot(kHullNormals[plane], p) - gHull.dist[plane]; }

// The box test of a pick: 0 inside, squared entry distance, or -1.
float TraceBody(const float* c, float radius, float halfHeight, uint32_t flags, const float* a, const float* b) {
    // This test takes the full radius, while the hull below uses 0.707 of it with a minimum of
    // 128, so a start can count as inside here without being inside the hull.
    if (std::fabs(a[0] - c[0]) <= radius && std::fabs(a[2] - c[2]) <= radius && std::fabs(a[1] - c[1]) <= halfHeight) {
        gHull.hit = 1;
        return 0.0f;
    }
    HullSetup(c, radius, halfHeight, flags);
    gHull.hit = 0;
    gHull.entryPlane = -1;
    BoxHull_Trace(a, b, -1, 0);
    // A hit without an entry plane means the segment began behind all six faces, for instance in
    // the part flag 0x4 adds below the body. It has no entry point and is reported as a miss.
    if (!gHull.hit || gHull.entryPlane < 0) return -1.0f;
    float d[3];
    Vec3_SubOut(gHull.entry, a, d);
    return Vec3LengthSq(d);
}

// Whether the mover (row mo, null for a non-creature) meets creature e at all.
bool MeetsCreature(const MonsterData* mo, bool ignoreCreatures, const MonsterData& e) {
    if (ignoreCreatures) return false;
    // Ambient creatures meet just each other. For every other mover the line below leaves out
    // dead, ambient and riding creatures.
    if (mo && (mo->flags & MONF_AMBIENT)) return e.inUse && (e.flags & MONF_AMBIENT);
    return e.inUse && e.lifeState < kDeadLife && !(e.flags & MONF_AMBIENT) && e.riddenMount < 0;
}

// The sweep's box test (EntityBoxTouches), inline in the sweep's loop.
inline bool BoxTouches(const float* box, const GOBJ* e) {
    // Props carry a ready box and are compared as they are. Other objects get one built from
    // radius and half height, grown by gSweepHalfExtents.
    if (IsProp(e))
        return ModelColl_BoxesOverlap(reinterpret_cast<const ModelCollBox*>(box),
                                      reinterpret_cast<const ModelCollBox*>(e->box));
    const float r = kBoxScale * e->radius, h = e->halfHeight;
    const float half[3] = {r, h, r};
    for (int i = 0; i < 3; ++i) {
        // The first three sweep extents are negative, so both sums widen the box. Boxes that just
        // touch count as overlapping.
        const float lo = e->centre[i] - half[i] + gSweepHalfExtents[i];
        const float hi = e->centre[i] + half[i] + gSweepHalfExtents[i + 3];
        if (box[i] > hi || box[i + 3] < lo) return false;
    }
    return true;
}

}  // namespace

float Vec3LengthSq(const float* v) { return v[0] * v[0] + v[1] * v[1] + v[2] * v[2]; }

void SegmentSweepBox(float* out, const float* a, const float* b) {
    for (int i = 0; i < 3; ++i) {
        out[i] = std::fmin(a[i], b[i]) - kSweepMargin;
        out[i + 3] = std::fmax(a[i], b[i]) + kSweepMargin;
    }
}

// s scales all three half sizes, and the radius is also cut to 0.707 horizontally. Touching edges
// count as overlap.
bool EntityBoxOverlaps(const float* box, const float* c, float r, float h, float s) {
    const float half[3] = {kBoxScale * r * s, h * s, kBoxScale * r * s};
    for (int i = 0; i < 3; ++i)
        if (box[i] > c[i] + half[i] || box[i + 3] < c[i] - half[i]) return false;
    return true;
}

bool EntityBoxTouches(const float* box, const GOBJ* e) { return BoxTouches(box, e); }

namespace {

// The search box grown to the box the grid compares kept boxes with: by the sweep's half
// extents (which a body box grows by) and a margin well above the rounding of either sum, so
// that no object the box test would accept is left out.
void NearBox(const float* search, const float* he, float* near) {
    for (int i = 0; i < 3; ++i) {
        const float grow = std::fmax(std::fabs(he[i]), std::fabs(he[i + 3]));
        // The relative part follows float rounding, which grows with the coordinate: at 1,000,000
        // the margin is 11 units, near the origin about 1.
        const float margin = 1.0f + 1e-5f * std::fmax(std::fabs(search[i]), std::fabs(search[i + 3]));
        near[i] = search[i] - grow - margin;
        near[i + 3] = search[i + 3] + grow + margin;
    }
}

int32_t SweepEntity(GOBJ* o, const float* startIn, float step, int mode);

}  // namespace

// Wraps SweepEntity so that each of its many return paths is followed by the bounds note for the
// grid.
int32_t MoveEntityVsEntities(GOBJ* o, const float* startIn, float step, int mode) {
    const int32_t tag = SweepEntity(o, startIn, step, mode);
    // The sweep moved the centre and wrote the swept box.
    OLIST_NoteBounds(o);
    return tag;
}

namespace {

// Works in rounds: build the box swept from A to the centre, scan the nearby cells, then resolve
// what was met. A push restarts the round at once, while model contacts are gathered over the
// whole scan and resolved together. The loop ends when a scan finds neither, when the limits run
// out, or when the contacts cannot be resolved.
int32_t SweepEntity(GOBJ* o, const float* startIn, float step, int mode) {
    // The mask outlives a round: ModelColl_SweepCreature gets its address and can change it, and
    // later pushes and contacts then work with what is left.
    int mask = mode == SWEEP_X ? 0x33 : mode == SWEEP_VERTICAL ? 0x0F : mode == SWEEP_Z ? 0x3C : 0x20;
    const MonsterData* mo = RowOf(o);
    // These creatures are not clipped at all: the centre keeps its wanted end and the kept box is
    // not rewritten.
    if (IsCreature(o) && ((mo && mo->npcNumber == kSpecialNpc) || (o->flags & GOBJF_NOPICK))) return 0;
    // A dead mover passes through creatures but is still tested against props.
    const bool ignoreCreatures = mo && mo->lifeState >= kDeadLife;

    float start[3], A[3], B0[3];
    Copy3(start, startIn);
    Copy3(A, startIn);
    // Three positions are tracked: start is the fallback for giving up, A the start of the current
    // round, and B0 the centre before the latest contact resolution.
    Copy3(B0, o->centre);
    int passes = 0;
    GOBJ* blocker = nullptr;
    const bool deepSpoke = gSpokeNumber == kDeepSpoke;
    const int32_t deepTag = deepSpoke ? WorldTag_Lookup(kDeepSpokeTag) : 0;

    for (int round = 0;; ++round) {
        // Two pushes or ten rounds end the attempt. The mover goes back to where it began, and the
        // last blocker is reported.
        if (passes >= kMaxCreaturePushes || round >= kMaxContactPasses + kMaxCreaturePushes) {
            Copy3(o->centre, start);
            return blocker ? blocker->tag : 0;
        }
        ModelCollContacts contacts;
        ModelColl_ClearContacts(&contacts);
        float he[6];
        BodyHalfExtents(o, he);
        std::memcpy(gSweepHalfExtents, he, sizeof he);
        float search[6];
        SegmentSweepBox(search, A, o->centre);
        for (int i = 0; i < 3; ++i) {
            // The search box is the segment box plus the body, and the kept box is the same
            // without the margin. Moving x from 0 to 100 with half size 70.7 gives a search from
            // -198.7 to 298.7 and a kept box from -70.7 to 170.7.
            search[i] += he[i];
            search[i + 3] += he[i + 3];
            o->box[i] = search[i] + kSweepMargin;
            o->box[i + 3] = search[i + 3] - kSweepMargin;
        }
        const ModelCollBox swept = *reinterpret_cast<const ModelCollBox*>(o->box);
        float m[3];
        Vec3_SubOut(o->centre, A, m);
        // This is the higher of the body's two bottoms, at the start or the end of the move, plus
        // half a step. Sinking from 500 to 460 with step 100 gives 460 + 50 + 40 = 550.
        const float stepLevel = swept.min[1] + 0.5f * step + std::fabs(A[1] - o->centre[1]);

        int cx = 0, cz = 0;
        // Off the grid there is nothing to scan, so the centre stays as it is and a blocker from
        // an earlier round is still reported.
        if (!OLIST_CellOf(A, &cx, &cz)) return blocker ? blocker->tag : 0;
        // Three cells each way makes a 7 by 7 block, one cell makes 3 by 3.
        const int n = (gSpokeHasTerrain || (deepSpoke && FindBSPAtPoint(A) >= 2)) ? 3 : 1;
        bool pushed = false, modelContact = false;
        float near[6];
        NearBox(search, he, near);
        // The pushes and model traces below move no object between cells and change only the
        // mover; the grid passes over objects whose kept box is clearly apart from the search.
        OLIST_ScanCellsNear(cx - n, cx + n, cz - n, cz + n, near, [&](GOBJ* e) {
            // The box test first: it rejects nearly every object without reading its row.
            if (e == o || !BoxTouches(search, e)) return true;
            // The mover also ignores its own owner, so an object does not collide with whoever it
            // belongs to.
            if (IsItem(e) || (o->owner && e->tag == o->owner) || e->radius < 1.0f || (e->flags & GOBJF_NOPICK))
                return true;
            if (IsCreature(e)) {
                const MonsterData* me = RowOf(e);
                if (!me || !MeetsCreature(mo, ignoreCreatures, *me)) return true;
            } else if (IsProp(e) && deepSpoke && deepTag && e->tag == deepTag) {
                return true;
            }
            // Creatures and props with record flag 0x800 are handled as bodies. A push stops the
            // scan, because the swept box it was using no longer fits the mover.
            if (IsCreature(e) || (IsProp(e) && (PropRecFlagsOf(e) & kPropRecPushed))) {
                if (ModelColl_PushCreatures(o, e, A, mask)) {
                    blocker = e;
                    ++passes;
                    pushed = true;
                    return false;
                }
            } else if (ModelColl_TraceModel(&swept, e, &contacts, A, stepLevel) == 1) {
                blocker = e;
                modelContact = true;
            }
            return true;
        });
        if (pushed) continue;
        if (!modelContact) return blocker ? blocker->tag : 0;

        const int moved = ModelColl_SweepCreature(o, &swept, &contacts, m, &mask);
        for (int i = 0; i < 3; ++i) {
            float d = o->centre[i] - B0[i];
            // A correction against the motion first uses up the move itself, and just the excess
            // shifts the start. With a move of 10, being set back 4 leaves A alone, while being
            // set back 15 moves it by -5. A correction along the motion, or on an axis without
            // motion, shifts A in full.
            if (d * m[i] < 0) d = std::fabs(d) > std::fabs(m[i]) ? d + m[i] : 0.0f;
            A[i] += d;
        }
        Copy3(B0, o->centre);
        gEntityFloorContact = (mask & MODELCOLL_ON_TOP) ? 1 : 0;
        // The contacts could not be resolved, so the whole move is dropped, including what earlier
        // rounds achieved.
        if (moved == -1) {
            Copy3(o->centre, start);
            return blocker ? blocker->tag : 0;
        }
    }
}

}  // namespace

// ---- Box hull ----

void BoxHull_Setup(const GOBJ* e) { HullSetup(e->centre, e->radius, e->halfHeight, e->flags); }

// Returns 0 when the segment stays outside the plane, 1 when it stays behind, 2 when it goes in
// and 3 when it comes out. Within 0.0001 an end counts as on the plane and follows the other end;
// with both ends on it the answer is 0. The cut point is written for 2 and 3 alone.
int BoxHull_SplitSegment(int i, const float* a, const float* b, float* out) {
    const float da = HullSideOf(i, a), db = HullSideOf(i, b);
    const int sa = da > kHullOnPlane ? 1 : da < -kHullOnPlane ? -1 : 0;
    const int sb = db > kHullOnPlane ? 1 : db < -kHullOnPlane ? -1 : 0;
    if (sa >= 0 && sb >= 0) return 0;
    if (sa <= 0 && sb <= 0) return 1;
    // The ends lie strictly on opposite sides here, so the divisor cannot be zero. Distances 30
    // and -10 cut at t = 0.75.
    const float t = da / (da - db);
    for (int k = 0; k < 3; ++k) out[k] = a[k] + (b[k] - a[k]) * t;
    return sa >= 0 ? 2 : 3;
}

// The six planes form a chain: in front of any plane is empty space, behind it is the next plane,
// and behind the last is solid. Halves are walked from a towards b, and the hit check at the top
// keeps the far half from replacing the first entry. Start with node 0 and entryPlane -1.
void BoxHull_Trace(const float* a, const float* b, int entryPlane, int node) {
    if (gHull.hit) return;
    if (node == kHullSolid) {
        gHull.hit = 1;
        Copy3(gHull.entry, a);
        gHull.entryPlane = entryPlane;
        return;
    }
    if (node == kHullEmpty) return;
    const int back = node + 1 < kHullNodes ? node + 1 : kHullSolid;
    float mid[3];
    switch (BoxHull_SplitSegment(node, a, b, mid)) {
        case 0:
            BoxHull_Trace(a, b, entryPlane, kHullEmpty);
            break;
        case 1:
            BoxHull_Trace(a, b, entryPlane, back);
            break;
        case 2:
            BoxHull_Trace(a, mid, entryPlane, kHullEmpty);
            // The part behind the plane carries this node on, so the plane recorded at a hit is
            // the last one crossed inwards.
            BoxHull_Trace(mid, b, node, back);
            break;
        default:
            BoxHull_Trace(a, mid, entryPlane, back);
            BoxHull_Trace(mid, b, node, kHullEmpty);
            break;
    }
}

// The box includes whatever gSweepHalfExtents holds at the time of the call.
float TraceSegmentVsEntityBox(const GOBJ* e, const float* a, const float* b) {
    return TraceBody(e->centre, e->radius, e->halfHeight, e->flags, a, b);
}

// ---- Picks ----

int32_t TraceEntitiesOnSegment(int32_t ignoreIn, const float* A, float* B, int mode) {
    const bool missile = (ignoreIn & OBJTAG_MISSILE) != 0;
    // The missile bit is stripped so that the rest can be compared with plain object tags.
    const int32_t ignore = ignoreIn & ~OBJTAG_MISSILE;
    float ab[3];
    Vec3_SubOut(B, A, ab);
    // Starting from the full squared length means a box counts just when it is entered before B.
    float best = Vec3LengthSq(ab);
    if (!(best > 0)) return 0;
    float search[6];
    SegmentSweepBox(search, A, B);
    // Otherwise the extents of an earlier sweep would fatten every box in this pick.
    std::memset(gSweepHalfExtents, 0, sizeof gSweepHalfExtents);

    int ax = 0, az = 0, bx = 0, bz = 0;
    const bool aIn = OLIST_CellOf(A, &ax, &az), bIn = OLIST_CellOf(B, &bx, &bz);
    if (!aIn && !bIn) return 0;
    // With one end off the grid, the scan covers the cells around the other end.
    if (!aIn) ax = bx, az = bz;
    if (!bIn) bx = ax, bz = az;

    struct Body {
        const GOBJ* e;
        float c[3];
        float r, h;
    } winner{};
    bool found = false;
    int32_t inside = 0;
    OLIST_ForCells(std::min(ax, bx) - 1, std::max(ax, bx) + 1, std::min(az, bz) - 1, std::max(az, bz) + 1, [&](GOBJ* e) {
        if (e->tag == ignore || (e->tag & OBJTAG_MISSILE) || IsItem(e) || e->radius < 1.0f) return true;
        Body body{e, {}, e->radius, e->halfHeight};
        if (IsCreature(e)) {
            const MonsterData* me = RowOf(e);
            if (!me || !me->inUse || me->lifeState >= kDeadLife) return true;
            if ((mode & PICK_SKIP_MARKED) && (me->flags & kCreatureMarked)) return true;
            Copy3(body.c, e->centre);
            // Radius 1000 becomes 244, and anything up to 768 becomes 128. HullSetup then applies
            // its own scale and minimum.
            if (missile) body.r = std::fmax(e->radius - 512.0f, 256.0f) * 0.5f;
        } else if (IsProp(e)) {
            // For a prop the quick overlap test is made around its base, while the trace below
            // uses the centre.
            Copy3(body.c, e->base);
        } else {
            return true;
        }
        if (!EntityBoxOverlaps(search, body.c, body.r, body.h, 1.0f)) return true;
        const float d = TraceBody(e->centre, body.r, body.h, e->flags, A, B);
        // A start inside a box ends the scan and beats any nearer entry found so far.
        if (d == 0.0f) {
            inside = e->tag;
            return false;
        }
        if (d > 0 && d < best) {
            best = d;
            // The second trace needs the centre, and body.c may still hold a prop's base.
            Copy3(body.c, e->centre);
            winner = body;
            found = true;
        }
        return true;
    });
    if (inside) {
        Copy3(B, A);
        return inside;
    }
    if (!found) return 0;
    // gHull now describes the last body traced, not the nearest, so the winner's hull is built and
    // traced again to learn its entry plane.
    HullSetup(winner.c, winner.r, winner.h, winner.e->flags);
    gHull.hit = 0;
    gHull.entryPlane = -1;
    BoxHull_Trace(A, B, -1, 0);
    const int plane = gHull.entryPlane < 0 ? 0 : gHull.entryPlane;
    gEntityFloorContact = plane == 0 ? 1 : 0;
    const float* n = kHullNormals[plane];
    const float na = Vec3_Dot(n, A), nb = Vec3_Dot(n, B);
    // The end is put half a unit off the face, on the side A is on. With a top at 1200 and y going
    // from 1300 to 1100, t is 0.4975 and the end lies at 1200.5.
    const float eps = na - gHull.dist[plane] > 0 ? 0.5f : -0.5f;
    if (nb != na) {
        const float t = (gHull.dist[plane] + eps - na) / (nb - na);
        for (int i = 0; i < 3; ++i) B[i] = A[i] + t * (B[i] - A[i]);
    }
    return winner.e->tag;
}

void AimPointFromAngles(const float* start, const int* angles, float* out, float distance) {
    const float a[3] = {static_cast<float>(angles[0]), static_cast<float>(angles[1]), static_cast<float>(angles[2])};
    float m[9];
    // The third row of the matrix, elements 6 to 8, is the forward direction.
    Mat3_FromAngles(m, a);
    float forward[3] = {m[6], m[7], m[8]};
    Vec3_NormalizeSafe(forward);
    for (int i = 0; i < 3; ++i) out[i] = start[i] + forward[i] * distance;
}

int32_t PickEntityAlongAim(int32_t ignore, const float* start, const int* angles, float* end, float distance,
                           int mode) {
    AimPointFromAngles(start, angles, end, distance);
    // The world trace comes first because it shortens the end, so entities behind a wall are out
    // of reach. With no entity hit, the end stays where the world stopped it.
    TraceWorld(gWorldGrid, start, end, 0, 0, 0);
    return TraceEntitiesOnSegment(ignore, start, end, mode);
}

int SegmentHitsSphere(const float* P0, float* P1, float a, const float* K, float b, int inside) {
    const float R = a + b;
    float v[3], w[3], pk[3];
    Vec3_SubOut(P0, P1, v);
    Vec3_SubOut(P0, K, w);
    const float L = Vec3_Length(w);
    // The centre is not ahead of the start, or the segment has no length. This is a hit just when
    // the caller asked for inside starts and the start is within a + b.
    if (Vec3_Dot(v, w) <= 0) {
        if (inside && L < R) {
            Copy3(P1, P0);
            return 1;
        }
        return 0;
    }
    Vec3_SubOut(P1, K, pk);
    // The end has not passed the centre and is still out of reach, so the segment stops short.
    if (Vec3_Dot(pk, v) >= 0 && Vec3_Length(pk) >= R) return 0;
    float uv[3], cr[3];
    Copy3(uv, v);
    Vec3_NormalizeSafe(uv);
    const float perp = Vec3_Length(Vec3_Cross(uv, w, cr));
    if (perp >= R) return 0;
    float dir[3];
    Vec3_SubOut(P1, P0, dir);
    Vec3_NormalizeSafe(dir);
    // Not an exact intersection: the sideways miss distance is added to the distance to the
    // surface. With the centre 1000 away and b = 200, a line straight at it gives 800 and one
    // passing 100 to the side gives 900.
    const float len = L - b + perp;
    for (int i = 0; i < 3; ++i) P1[i] = P0[i] + dir[i] * len;
    return 1;
}

// The list lives in the creature rows, so the next call overwrites its links; walk it first. Its
// order is the reverse of the scan, not by distance.
int ListCreaturesNearPoint(const float* point, float radius) {
    int cx = 0, cz = 0;
    if (!OLIST_CellOf(point, &cx, &cz)) return -1;
    const int n = 1 + static_cast<int>(std::floor(radius / OLIST_CELL_SIZE));
    int head = -1;
    OLIST_ForCells(cx - n, cx + n, cz - n, cz + n, [&](GOBJ* e) {
        if (!IsCreature(e)) return true;
        const int row = ObjTag_ToRow(e->tag);
        if (row < 0 || !Monster[row].inUse || Monster[row].lifeState != 0) return true;
        float d[3];
        Vec3_SubOut(point, e->centre, d);
        // The edge is counted 512 farther out than it is. A creature 1500 away with radius 300
        // gets 1712, which is also the distance stored.
        const float edge = Vec3_Length(d) - e->radius + 512.0f;
        if (edge >= radius) return true;
        Monster[row].radiusLink = static_cast<int16_t>(head);
        Monster[row].radiusDistance = std::fmax(edge, 0.0f);
        head = row;
        return true;
    });
    return head;
}
