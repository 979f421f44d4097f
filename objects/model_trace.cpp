// Model traces, picks and the camera clip against the posed triangles of object models.
#include "objects/model_trace.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

#include "characters/item_def.h"
#include "creatures/monster_data.h"
#include "objects/entity_sweep.h"
#include "objects/gobj.h"
#include "objects/object_grid.h"
#include "objects/player_object_services.h"
#include "render/model_collision.h"
#include "render/model_local.h"
#include "shell/game_math.h"
#include "shell/spoke.h"
#include "shell/spoke_state.h"
#include "shell/status_message.h"

// Tests line segments against the triangles of posed object models found in nearby grid cells, for
// traces, ray tests, picks and the camera. Three entry points filter the grid's objects in their
// own way and then share SegmentHitsModel, which does the triangle work and shortens the caller's
// segment at a hit. Tracing and ray testing pass one segment through successive objects, so later
// objects only compete for what is left of it, while picking starts a fresh segment for each
// object. The camera clip is built from several ray tests. The candidate list below belongs to
// TraceObjectModels, which empties it at its start and refills it in sorted order.
int32_t gCollObjCount = 0;
float gCollObjKey[MAX_COLL_OBJS];
GOBJ* gCollObjList[MAX_COLL_OBJS];

namespace {

constexpr float kParallel = 0.0000001f;
constexpr int kDeadLife = 3;
constexpr uint32_t kCreatureMarked = 0x800000;
constexpr uint32_t kPropPickable = 0x4;
constexpr uint32_t kPropOpensAway = 0x4000;
constexpr uint32_t kPropMarkHides = 0x10;
constexpr float kPickCreatureReach = 256.0f;
constexpr float kPickObjectReach = 64.0f;
constexpr int kMaxPickRing = 8;

void Copy3(float* d, const float* s) { std::memcpy(d, s, 3 * sizeof(float)); }

bool IsCreature(const GOBJ* e) { return ObjTag_IsCreature(e->tag); }
bool IsProp(const GOBJ* e) { return ObjTag_IsProp(e->tag); }
bool IsItem(const GOBJ* e) { return ObjTag_IsItem(e->tag); }

// Gives null for anything that is not a creature and for a creature tag without a valid row, so
// callers must test it before reading life state or flags.
const MonsterData* RowOf(const GOBJ* e) {
    const int row = IsCreature(e) ? ObjTag_ToRow(e->tag) : -1;
    return row >= 0 ? &Monster[row] : nullptr;
}

// The cells round the point's cell, n deep (nothing outside the grid).
template <typename F>
void ForCellsAround(const float* p, int n, F&& f) {
    int cx = 0, cz = 0;
    if (OLIST_CellOf(p, &cx, &cz)) OLIST_ForCells(cx - n, cx + n, cz - n, cz + n, [&](GOBJ* e) {
            f(e);
            return true;
        });
}

// The ring is added on all sides because an object is listed by cell while its model can reach
// into neighbouring cells. Terrain levels search three cells deep, others one.
int RingDepth() { return gSpokeHasTerrain ? 3 : 1; }

void PlainBox(ModelCollBox* box, const float* a, const float* b) { SegmentBoxGrown(box, a, b, 0); }

ModelCollBox ModelBoxOf(const GOBJ* e) {
    ModelCollBox b;
    std::memcpy(&b, e->box, sizeof b);
    return b;
}

// Projects the hit point onto the segment's unit direction, so a point beside the line, as an edge
// hit gives, still yields a length along it. A point behind the origin gives 0, never a negative
// length.
void ShortenTo(ModelCollSegment* seg, const float* p) {
    float d[3];
    Vec3_SubOut(p, seg->origin, d);
    seg->length = std::max(0.0f, Vec3_Dot(d, seg->dir));
}

void SegmentEnd(const ModelCollSegment* seg, float* out) {
    for (int i = 0; i < 3; ++i) out[i] = seg->origin[i] + seg->dir[i] * seg->length;
}

}  // namespace

void SegmentBoxGrown(ModelCollBox* out, const float* a, const float* b, float r) {
    for (int i = 0; i < 3; ++i) {
        out->min[i] = std::min(a[i], b[i]) - r;
        out->max[i] = std::max(a[i], b[i]) + r;
    }
}

// The direction must have unit length for the result to be a distance. A centre behind the start
// gives a negative key, so that object sorts ahead of those in front.
float CollObjSortKey(const float* A, const float* dir, float length, const GOBJ* e) {
    float d[3];
    Vec3_SubOut(e->centre, A, d);
    return Vec3_Dot(d, dir);
}

void insertSortCollObj(GOBJ* e, float key) {
    if (gCollObjCount >= MAX_COLL_OBJS) {
        ShowStatusMessage("ZEM: insertSortCollObj() MAX_COLL_OBJS EXCEEDED!");
        return;
    }
    // Walks down from the end and shifts larger keys up in both arrays together, so key and object
    // stay at the same index. With keys 10, 20, 30, a new 20 moves only the 30 and lands at index
    // 2, behind the older 20.
    int at = gCollObjCount;
    while (at > 0 && gCollObjKey[at - 1] > key) {
        gCollObjKey[at] = gCollObjKey[at - 1];
        gCollObjList[at] = gCollObjList[at - 1];
        --at;
    }
    gCollObjKey[at] = key;
    gCollObjList[at] = e;
    ++gCollObjCount;
}

// Solves for the nearest points of the two infinite lines, then clamps each parameter to its own
// segment; both directions must be unit vectors. Example: an X segment from (0,0,0) and a Y
// segment from (5,-5,3), both of length 10, give b = 0, c = -5, f = 5, so s = 5 and t = 5. The
// points are (5,0,0) and (5,0,3), at distance 3.
float SegmentSegmentClosest(const ModelCollSegment* s1, const ModelCollSegment* s2, float* out) {
    float cross[3];
    Vec3_Cross(s1->dir, s2->dir, cross);
    // For unit vectors the squared cross product equals 1 - b * b, the divisor below, so this also
    // keeps the division away from zero.
    if (Vec3LengthSq(cross) <= kParallel) return FLT_MAX;
    float r[3];
    Vec3_SubOut(s1->origin, s2->origin, r);
    const float b = Vec3_Dot(s1->dir, s2->dir), c = Vec3_Dot(s1->dir, r), f = Vec3_Dot(s2->dir, r);
    const float denom = 1.0f - b * b;
    const float s = std::clamp((b * f - c) / denom, 0.0f, s1->length);
    const float t = std::clamp((f - b * c) / denom, 0.0f, s2->length);
    float p1[3], p2[3], d[3];
    for (int i = 0; i < 3; ++i) {
        p1[i] = s1->origin[i] + s1->dir[i] * s;
        p2[i] = s2->origin[i] + s2->dir[i] * t;
    }
    if (out) Copy3(out, p1);
    return Vec3_Length(Vec3_SubOut(p1, p2, d));
}

// Narrows down from part box to mesh box to triangle, and only then does the exact tests. The box
// must cover the stretch being searched, since whatever lies outside it is dropped before the
// segment is looked at. The caller's segment is changed on a hit and left alone otherwise.
int SegmentHitsModel(ModelCollSegment* seg, const ModelCollBox* box, ZEMModel* inst, int mask, float radius) {
    ModelInfo* info = inst ? GranModelIndex(inst) : nullptr;
    if (!info || info->partCount <= 0 || !info->parts[0].collision) return 0;
    const int total = ModelColl_MeshVertexTotal(info);
    ModelColl_ScratchVertices(total);
    mask |= MODELCOLL_NOCOLL;
    bool hit = false;
    // Running vertex offset of each mesh in the scratch buffer. It has to advance for skipped
    // meshes too, because the layout covers the whole model: meshes of 10, 20 and 5 vertices start
    // at 0, 10 and 30 whichever of them are tested.
    int first = 0;
    const int parts = std::min(inst->partCount, info->partCount);
    for (int p = 0; p < parts; ++p) {
        ZEMModelPart& part = inst->parts[p];
        const ZEMPartRec& rec = info->parts[p];
        ModelCollBox partBox;
        std::memcpy(partBox.min, part.boxMin, 12);
        std::memcpy(partBox.max, part.boxMax, 12);
        // A rejected part still goes through the mesh loop, as its vertex counts are needed to
        // place the parts after it.
        const bool takes = !(ModelColl_MeshClass(info->fileInfo->models[static_cast<size_t>(p)].name.c_str()) & mask) &&
                           ModelColl_BoxesOverlap(&partBox, box);
        for (int m = 0; m < rec.meshCount; ++m) {
            const int n = ModelColl_MeshScratchCount(inst, info, p, m);
            const int meshFirst = first;
            first += n;
            if (!takes || n == 0 || !rec.collision[m].indices) continue;
            if (ModelColl_MeshClass(rec.meshes[m].mesh->name.c_str()) & mask) continue;
            ModelCollBox meshBox;
            std::memcpy(meshBox.min, part.meshBounds[m].min, 12);
            std::memcpy(meshBox.max, part.meshBounds[m].max, 12);
            if (!ModelColl_BoxesOverlap(&meshBox, box)) continue;
            // When the scratch buffer already holds this instance, its vertices are reused.
            // Otherwise the mark is cleared before writing, since the buffer is about to hold only
            // the meshes that passed the box tests and must not pass for a complete set.
            if (!ModelColl_ScratchHolds(inst)) {
                ModelColl_ClearScratchMark();
                ModelColl_TransformMesh(inst, info, plat::GetWorldPoseComposite4x4Array(part.worldPose), p, m,
                                        ModelColl_ScratchVertices(total) + 3 * meshFirst);
            }
            const float* v = ModelColl_ScratchVertices(total) + 3 * meshFirst;
            const uint16_t* idx = rec.collision[m].indices;
            const int triangles = rec.collision[m].indexCount / 3;
            for (int t = 0; t < triangles; ++t) {
                const int a = idx[3 * t], b = idx[3 * t + 1], c = idx[3 * t + 2];
                // An index beyond the mesh's vertex count would read another mesh's vertices or
                // run past the buffer, so that triangle is skipped.
                if (a >= n || b >= n || c >= n) continue;
                const float *P = v + 3 * a, *Q = v + 3 * b, *S = v + 3 * c;
                ModelCollBox tb;
                ModelColl_TriangleBox(&tb, P, Q, S);
                if (!ModelColl_BoxOutside(&tb, box)) continue;
                ModelCollTriangle tri;
                ModelColl_SetTriangle(&tri, P, Q, S);
                float point[3];
                // A pierced triangle needs no edge test, hence the early continue after
                // shortening.
                if (ModelColl_SegmentHitsPlane(&tri, seg, point) && ModelColl_PointInTriangle(&tri, point)) {
                    ShortenTo(seg, point);
                    hit = true;
                    continue;
                }
                if (radius == 0) continue;
                // The first corner is repeated at the end so that k and k + 1 run through the
                // three edges PQ, QS and SP.
                const float* corners[4] = {P, Q, S, P};
                for (int k = 0; k < 3; ++k) {
                    ModelCollSegment edge;
                    ModelColl_SetSegment(&edge, corners[k], corners[k + 1]);
                    float near[3];
                    // An edge parallel to the segment reports FLT_MAX and so never counts here.
                    if (SegmentSegmentClosest(seg, &edge, near) <= radius) {
                        ShortenTo(seg, near);
                        hit = true;
                    }
                }
            }
        }
    }
    return hit ? 1 : 0;
}

// Gathers candidates sorted by centre distance, then runs one shrinking segment through them. The
// end point is written only on a hit, so a miss leaves it as the caller set it.
int32_t TraceObjectModels(int32_t ignoreIn, const float* A, float* B, float r, int mode) {
    // Objects carrying the missile bit are never candidates, so the bit is stripped from the
    // ignored tag to let it match the plain tag of an object.
    const int32_t ignore = ignoreIn & ~OBJTAG_MISSILE;
    gCollObjCount = 0;
    ModelCollBox box;
    SegmentBoxGrown(&box, A, B, r);
    float dir[3];
    Vec3_SubOut(B, A, dir);
    const float L = Vec3_Length(dir);
    // Leaves before the division by L below.
    if (L == 0) return 0;
    Vec3_Scale(dir, 1.0f / L);

    int ax = 0, az = 0, bx = 0, bz = 0;
    const bool aIn = OLIST_CellOf(A, &ax, &az), bIn = OLIST_CellOf(B, &bx, &bz);
    if (!aIn && !bIn) return 0;
    // An end outside the grid borrows the cell of the other end, so the search covers only the
    // cells round the end that is inside.
    if (!aIn) ax = bx, az = bz;
    if (!bIn) bx = ax, bz = az;
    const int n = RingDepth();
    OLIST_ForCells(std::min(ax, bx) - n, std::max(ax, bx) + n, std::min(az, bz) - n, std::max(az, bz) + n, [&](GOBJ* e) {
        if (e->tag == ignore || (e->tag & OBJTAG_MISSILE) || IsItem(e) || e->radius < 1.0f) return true;
        if (IsCreature(e)) {
            const MonsterData* me = RowOf(e);
            if ((mode & TRACEOBJ_NO_CREATURES) || !me) return true;
            if ((mode & TRACEOBJ_NO_UNPICKABLE) && (e->flags & GOBJF_NOPICK)) return true;
            if ((mode & TRACEOBJ_NO_MARKED) && (me->flags & kCreatureMarked)) return true;
            if (!me->inUse || me->lifeState >= kDeadLife) return true;
        }
        insertSortCollObj(e, CollObjSortKey(A, dir, L, e));
        return true;
    });

    ModelCollSegment seg;
    ModelColl_SetSegment(&seg, A, B);
    // The segment is lengthened by r so that a surface just beyond the end still stops the trace.
    // With L = 100 and r = 10 it is 110 long; a hit at 60 puts the end at 50, and a hit at 105
    // puts it at 95.
    seg.length += r;
    int32_t result = 0;
    // The loop goes on after a hit because the order follows centres, not surfaces: a large model
    // with a farther centre can still be met sooner. Each further hit is on the shortened segment,
    // so the last one gives the result.
    for (int i = 0; i < gCollObjCount; ++i) {
        GOBJ* e = gCollObjList[i];
        if (!SegmentHitsModel(&seg, &box, e->model, MODELCOLL_NOCOLL, r)) continue;
        result = e->tag;
        if (seg.length <= 0) {
            Copy3(B, A);
            return result;
        }
        const float keep = std::max(0.0f, seg.length - r);
        for (int k = 0; k < 3; ++k) B[k] = A[k] + dir[k] * keep;
        // Shrinks the search box to the remaining stretch, so that later models drop out earlier.
        // Growing it by r again covers the distance the end was pulled back.
        if (i + 1 < gCollObjCount) SegmentBoxGrown(&box, A, B, r);
    }
    return result;
}

// Searches only the cells round the start, so the ring depth limits how far objects are found,
// however long the segment is. All objects share one segment, which leaves the nearest hit in it;
// the end point is written once, after the walk.
int RayHitsObjectModels(const float* A, float* B, const GOBJ* ignored, uint8_t creatures) {
    ModelCollSegment seg;
    ModelColl_SetSegment(&seg, A, B);
    ModelCollBox box;
    PlainBox(&box, A, B);
    // Zero stands for no owner, so the owner test below is skipped rather than matching an object
    // whose tag is 0.
    const int32_t ownerTag = ignored ? ignored->owner : 0;
    bool hit = false;
    ForCellsAround(A, RingDepth(), [&](GOBJ* e) {
        if (e == ignored || IsItem(e) || (ownerTag && e->tag == ownerTag) || e->radius < 1.0f ||
            (e->flags & GOBJF_NOPICK))
            return;
        if (IsCreature(e)) {
            const MonsterData* me = RowOf(e);
            if (!creatures || !me || !me->inUse || me->lifeState >= kDeadLife || me->riddenMount >= 0) return;
        }
        const ModelCollBox modelBox = ModelBoxOf(e);
        if (!ModelColl_BoxesOverlap(&modelBox, &box)) return;
        if (SegmentHitsModel(&seg, &box, e->model, MODELCOLL_NOCOLL, 0)) hit = true;
    });
    if (!hit) return 0;
    SegmentEnd(&seg, B);
    return 1;
}

// Every object is tested with the full ray, and among those hit the one with the nearest centre
// wins, not the one with the nearest surface. On equal distance the first found stays.
int32_t PickObjectAlongRay(const float* A, const float* B, const GOBJ* ignored) {
    ModelCollBox box;
    PlainBox(&box, A, B);
    const float viewDistance = gViewDistanceCells * 1024.0f;
    // Rounds down and adds one, so a partly covered cell is searched: a view distance of 2.5 grid
    // cells gives a ring of 3. The cap of 8 limits the walk to 17 by 17 cells.
    const int n = std::min(1 + static_cast<int>(std::floor(viewDistance / OLIST_CELL_SIZE)), kMaxPickRing);
    const int32_t ownerTag = ignored ? ignored->owner : 0;
    GOBJ* best = nullptr;
    float bestDistance = FLT_MAX;
    ForCellsAround(A, n, [&](GOBJ* e) {
        if (e == ignored || (ownerTag && e->tag == ownerTag)) return;
        if (IsItem(e)) {
            const int index = ObjTag_ToWorldIndex(e->tag);
            const int item = index >= 0 ? gTerrObjRecNo[index] : 0;
            if (item && (Item_Def(item).flags & ITEM_MISSILE)) return;
        } else if (IsProp(e)) {
            const int index = ObjTag_ToWorldIndex(e->tag);
            // A prop without a valid world index gets no flags and therefore cannot be picked.
            const uint32_t pf = index >= 0 ? PropRec_Flags(gTerrObjRecNo[index]) : 0u;
            if (!(pf & kPropPickable)) return;
            if (((pf & kPropOpensAway) && (e->flags & GOBJF_OPENED)) || ((pf & kPropMarkHides) && (e->flags & GOBJF_MARKED)))
                return;
        } else if (IsCreature(e)) {
            const MonsterData* me = RowOf(e);
            // Life state is not checked here, unlike in the traces, so a dead creature can still
            // be picked.
            if (!me || !me->inUse || me->riddenMount >= 0) return;
        }
        const ModelCollBox modelBox = ModelBoxOf(e);
        if (!ModelColl_BoxesOverlap(&modelBox, &box)) return;
        // Placing the model waits until the cheaper filters and the box test have passed, and must
        // come before the triangle test.
        PlaceObjectModel(e);
        ModelCollSegment seg;
        ModelColl_SetSegment(&seg, A, B);
        seg.length += IsCreature(e) ? kPickCreatureReach : kPickObjectReach;
        if (!SegmentHitsModel(&seg, &box, e->model, MODELCOLL_NOCOLL, 0)) return;
        float d[3];
        const float distance = Vec3_Length(Vec3_SubOut(e->centre, A, d));
        if (distance < bestDistance) {
            bestDistance = distance;
            best = e;
        }
    });
    return best ? best->tag : 0;
}

// Casts a fan of rays from the eye to points around the camera, then a main ray, and places the
// camera by the nearest hit. Working with L + m lets a surface just behind the camera count too.
int ClipCameraToObjects(const float* E, float* K, float m) {
    float V[3];
    Vec3_SubOut(K, E, V);
    const float L = Vec3_Length(V);
    // Written as a negated comparison so that a NaN length is turned away along with zero.
    if (!(L > 0)) return 0;
    const float Lm = L + m;
    Vec3_Scale(V, Lm / L);
    float F[3];
    Vec3_AddOut(E, V, F);

    float ends[8][3];
    int count = 0;
    // Looking straight up or down leaves no horizontal direction to build a sideways vector from,
    // so four corners at m along X and Z are used.
    if (V[0] == 0 && V[2] == 0) {
        for (int sx = -1; sx <= 1; sx += 2)
            for (int sz = -1; sz <= 1; sz += 2) {
                const float p[3] = {F[0] + sx * m, F[1], F[2] + sz * m};
                Copy3(ends[count++], p);
            }
    } else {
        // This vector is horizontal and at right angles to the view. With V along Z and m = 4 it
        // becomes (4,0,0), and the ends lie 4 and 8 to either side, each 4 above and below: eight
        // points, which exactly fills the array.
        float p[3] = {V[2], 0, -V[0]};
        Vec3_Normalize(p);
        Vec3_Scale(p, m);
        for (int sy = -1; sy <= 1; sy += 2)
            for (int k = 1; k <= 2; ++k)
                for (int sp = -1; sp <= 1; sp += 2) {
                    float q[3];
                    for (int i = 0; i < 3; ++i) q[i] = F[i] + sp * k * p[i];
                    q[1] += sy * m;
                    Copy3(ends[count++], q);
                }
    }
    bool fanHit = false;
    float distance = Lm;
    for (int i = 0; i < count; ++i) {
        float end[3];
        Copy3(end, ends[i]);
        if (!RayHitsObjectModels(E, end, nullptr, 0)) continue;
        float d[3];
        const float along = Vec3_Dot(Vec3_SubOut(end, E, d), V) / L;
        if (!fanHit || along < distance) distance = along;
        fanHit = true;
    }
    // The main ray, as long as the nearest fan hit (or the whole way).
    float main[3];
    Copy3(main, V);
    Vec3_Scale(main, distance / Lm);
    float end[3];
    Vec3_AddOut(E, main, end);
    bool hit = fanHit;
    if (RayHitsObjectModels(E, end, nullptr, 0)) {
        float d[3];
        const float near = Vec3_Length(Vec3_SubOut(end, E, d));
        // The main ray reaches only as far as the nearest fan hit, so it can pull the camera
        // closer but never let it out again.
        if (near < distance) {
            distance = near;
            hit = true;
        }
    }
    if (!hit) return 0;
    // The camera goes `m` in front of the nearest hit along the view ray.
    for (int i = 0; i < 3; ++i) K[i] = E[i] + V[i] * (distance - m) / Lm;
    return 1;
}
