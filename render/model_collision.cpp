// Collision primitives, the scratch buffer of posed vertices, model bounds and the box
// query against a model's triangles.
#include "render/model_collision.h"

#include <strings.h>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "objects/gobj.h"
#include "objects/object_grid.h"
#include "platform/model/model.h"
#include "render/model_draw.h"
#include "render/model_local.h"
#include "world/foliage_buffers.h"

namespace {

// For unit vectors the dot product is the sine of the angle between segment and plane. A segment
// of zero length has a zero direction and is rejected by the same test.
constexpr float kParallel = 0.00001f;  // |n . dir| below this: the segment runs along the plane

// The shared scratch buffer and the instance whose posed vertices it holds (null: none).
std::vector<float> gScratch;
// The instance is known by its address alone, so the mark must be dropped when it is posed anew or
// freed; otherwise ModelColl_FillScratch would keep the old vertices.
const ZEMModel* gScratchInstance = nullptr;

float Dot(const float* a, const float* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// The result must not share storage with an input, because a and b are still read after out[0] is
// written.
void Cross(const float* a, const float* b, float* out) {
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
}

void Sub(const float* a, const float* b, float* out) {
    for (int k = 0; k < 3; ++k) out[k] = a[k] - b[k];
}

// The rotation and translation of an instance in model space (z up): a model point p goes
// to p x m + t; the world point is then (x, z, -y).
struct InstanceTransform {
    // Three rows of three: each row is where one model axis goes, so m[0] to m[2] hold the image
    // of the x axis.
    float m[9];
    float t[3];
};

InstanceTransform TransformOf(const ZEMModel* inst) {
    InstanceTransform x;
    std::memcpy(x.m, inst->matrix, sizeof x.m);
    // Negating the first row mirrors the model along its own x axis. The global flag and the
    // instance's flag are joined by "or", so both together still mirror it once.
    if ((gModelMirror & 1) || (inst->flags & ZEMF_MIRRORED))
        for (int k = 0; k < 3; ++k) x.m[k] = -x.m[k];
    std::memcpy(x.t, inst->position, sizeof x.t);
    return x;
}

// With an identity matrix and no translation, the model point (1, 2, 3) becomes the world point
// (1, 3, -2).
void ToWorld(const InstanceTransform& x, const float* p, float* out) {
    float q[3];
    for (int j = 0; j < 3; ++j) q[j] = p[0] * x.m[j] + p[1] * x.m[3 + j] + p[2] * x.m[6 + j] + x.t[j];
    out[0] = q[0];
    out[1] = q[2];
    out[2] = -q[1];
}

// p x a 4 x 4 row-major matrix (row vectors).
void ByMatrix4(const float* c, const float* p, float* out) {
    // The point counts as having a fourth coordinate of 1, so c[12] to c[14] add the translation;
    // the fourth column is not read.
    for (int j = 0; j < 3; ++j) out[j] = p[0] * c[j] + p[1] * c[4 + j] + p[2] * c[8 + j] + c[12 + j];
}

// Instance parts and record parts normally agree; never walk past either.
int PartCount(const ZEMModel* inst, const ModelInfo* info) {
    return inst->partCount < info->partCount ? inst->partCount : info->partCount;
}

// Only the first part is looked at, so code that walks the parts must still check each one's
// collision pointer.
bool HasCollision(const ModelInfo* info) { return info && info->partCount > 0 && info->parts[0].collision; }

void SetBounds(const ModelCollBox& box, float* min, float* max, float* centre, float* radius) {
    std::memcpy(min, box.min, 12);
    std::memcpy(max, box.max, 12);
    // An empty box keeps its inverted limits, so a later union with it changes nothing. Centre and
    // radius become 0 instead of being worked out from the huge values.
    if (ModelColl_BoxIsEmpty(&box)) {
        centre[0] = centre[1] = centre[2] = 0;
        *radius = 0;
        return;
    }
    // The radius is half the diagonal: a box from (0, 0, 0) to (2, 4, 4) has centre (1, 2, 2),
    // diagonal 6 and radius 3.
    float d[3];
    for (int k = 0; k < 3; ++k) {
        centre[k] = (box.min[k] + box.max[k]) * 0.5f;
        d[k] = box.max[k] - box.min[k];
    }
    *radius = std::sqrt(Dot(d, d)) * 0.5f;
}

ModelCollBox BoxOf(const float* min, const float* max) {
    ModelCollBox b;
    std::memcpy(b.min, min, 12);
    std::memcpy(b.max, max, 12);
    return b;
}

// The query box taken apart: corners (bit 0 x, bit 1 y, bit 2 z: max when set), faces as
// parallelograms and their four edges each.
struct QueryBox {
    // A face is stored as a triangle whose two edges span the whole rectangle; it must be tested
    // with ModelColl_PointInFace, as ModelColl_PointInTriangle would accept only half of it.
    ModelCollTriangle face[6];
    ModelCollSegment faceEdge[6][4];
};

void MakeQueryBox(const ModelCollBox& b, QueryBox* q) {
    float corner[8][3];
    for (int i = 0; i < 8; ++i) {
        corner[i][0] = (i & 1) ? b.max[0] : b.min[0];
        corner[i][1] = (i & 2) ? b.max[1] : b.min[1];
        corner[i][2] = (i & 4) ? b.max[2] : b.min[2];
    }
    // Per face: its first corner and the two axis bits that span it.
    static const int kFace[6][3] = {{0, 2, 4}, {1, 2, 4}, {0, 1, 4}, {2, 1, 4}, {0, 1, 2}, {4, 1, 2}};
    // Face 1 starts at corner 1 and adds bits 2 and 4, which gives corners 1, 3, 5 and 7: all
    // those with x at its maximum.
    for (int f = 0; f < 6; ++f) {
        int c = kFace[f][0], a = kFace[f][1], s = kFace[f][2];
        ModelColl_SetTriangle(&q->face[f], corner[c], corner[c | a], corner[c | s]);
        ModelColl_SetSegment(&q->faceEdge[f][0], corner[c], corner[c | a]);
        ModelColl_SetSegment(&q->faceEdge[f][1], corner[c], corner[c | s]);
        ModelColl_SetSegment(&q->faceEdge[f][2], corner[c | a], corner[c | a | s]);
        ModelColl_SetSegment(&q->faceEdge[f][3], corner[c | s], corner[c | a | s]);
    }
}

// Sorts the contacts of one triangle with the query box; true when there was one.
bool TriangleContacts(const float* P, const float* Q, const float* S, const ModelCollBox& box, const QueryBox& qb,
                      ModelCollContacts* out, const float* centre, float step) {
    bool any = false;
    const float* v[3] = {P, Q, S};
    // Contacts come from three sources: triangle vertices inside the box, triangle edges through a
    // face, and box edges through the triangle. The last is needed when a large triangle cuts the
    // box with no vertex or edge inside. A point found twice does no harm, since contacts only
    // widen boxes.
    for (const float* p : v)
        if (ModelColl_PointInBox(&box, p)) {
            ModelColl_SortContact(out, p, centre, step);
            any = true;
        }
    ModelCollTriangle tri;
    // A triangle without area gets a zero normal, so no box edge can hit it; its vertices and
    // edges still give contacts.
    ModelColl_SetTriangle(&tri, P, Q, S);
    ModelCollSegment edge[3];
    ModelColl_SetSegment(&edge[0], P, Q);
    ModelColl_SetSegment(&edge[1], Q, S);
    ModelColl_SetSegment(&edge[2], S, P);
    for (int f = 0; f < 6; ++f) {
        bool met = false;
        for (const ModelCollSegment& e : edge) {
            float hit[3];
            if (!ModelColl_SegmentHitsPlane(&qb.face[f], &e, hit)) continue;
            met = true;
            if (ModelColl_PointInFace(&qb.face[f], hit)) {
                ModelColl_SortContact(out, hit, centre, step);
                any = true;
            }
        }
        // The four box edges lie in the face's plane. When no triangle edge crosses that plane,
        // the triangle does not cut through it, so testing them would find nothing.
        if (!met) continue;
        for (const ModelCollSegment& e : qb.faceEdge[f]) {
            float hit[3];
            if (ModelColl_SegmentHitsPlane(&tri, &e, hit) && ModelColl_PointInTriangle(&tri, hit)) {
                ModelColl_SortContact(out, hit, centre, step);
                any = true;
            }
        }
    }
    return any;
}

}  // namespace

// ---- Primitives ----------------------------------------------------------------------------

void ModelColl_SetSegment(ModelCollSegment* s, const float* a, const float* b) {
    float d[3];
    Sub(b, a, d);
    std::memcpy(s->origin, a, 12);
    s->length = std::sqrt(Dot(d, d));
    // A segment of zero length keeps a zero direction, which avoids the division by zero.
    for (int k = 0; k < 3; ++k) s->dir[k] = s->length != 0 ? d[k] / s->length : d[k];
}

void ModelColl_SetTriangle(ModelCollTriangle* t, const float* P, const float* Q, const float* S) {
    Sub(Q, P, t->e1);
    Sub(S, P, t->e2);
    t->e1LenSq = Dot(t->e1, t->e1);
    t->e2LenSq = Dot(t->e2, t->e2);
    std::memcpy(t->p, P, 12);
    // The field area holds the length of e1 x e2, twice the triangle's surface, and
    // ModelColl_PointInTriangle relies on that. With P at the origin, Q at (2, 0, 0) and S at (0,
    // 3, 0), the product is (0, 0, 6), so area is 6 and n is (0, 0, 1).
    Cross(t->e1, t->e2, t->n);
    t->area = std::sqrt(Dot(t->n, t->n));
    for (float& c : t->n) c = t->area > 0 ? c / t->area : 0.0f;
    t->d = Dot(t->n, P);
}

// Tests the infinite plane only, so callers follow with a test of the point itself. For the plane
// y = 0 and a segment of length 10 going straight down from y = 5, q is -1 and n . w is -5, so t
// is 5 and the plane is hit. Both end points count, and point may be null.
bool ModelColl_SegmentHitsPlane(const ModelCollTriangle* tri, const ModelCollSegment* s, float* point) {
    float q = Dot(tri->n, s->dir);
    if (std::fabs(q) < kParallel) return false;
    float w[3];
    Sub(tri->p, s->origin, w);
    float t = Dot(tri->n, w) / q;
    if (t < 0 || t > s->length) return false;
    if (point)
        for (int k = 0; k < 3; ++k) point[k] = s->origin[k] + s->dir[k] * t;
    return true;
}

// t is read as well as written: on entry it holds the farthest distance accepted, on success the
// distance found. Passing the same variable for several planes therefore keeps the nearest hit. It
// is unchanged when the result is false.
bool ModelColl_RayHitsPlane(const ModelCollTriangle* tri, const float* origin, const float* dir, float* t) {
    float q = Dot(tri->n, dir);
    if (std::fabs(q) < kParallel) return false;
    float w[3];
    Sub(tri->p, origin, w);
    float s = Dot(tri->n, w);
    // A positive s means that the origin lies behind the plane, which counts as a hit at distance
    // 0 whichever way the ray points, unless it runs parallel.
    if (s > 0) {
        *t = 0;
        return true;
    }
    // Here the origin is on the plane or in front of it, so a ray leading away from the front
    // gives a negative t2 and misses.
    float t2 = s / q;
    if (t2 < 0 || t2 > *t) return false;
    *t = t2;
    return true;
}

bool ModelColl_PointInTriangle(const ModelCollTriangle* tri, const float* p) {
    // Keeps the divisions below from dividing by zero; the negated form turns away NaN as well.
    if (!(tri->area > 0)) return false;
    float w[3], c[3];
    Sub(p, tri->p, w);
    // With w = u e1 + v e2, the product w x e2 is u times e1 x e2, so its part along n divided by
    // area is u. v follows in the same way from e1 x w. The point is inside when neither is
    // negative and their sum is at most 1.
    Cross(w, tri->e2, c);
    float u = Dot(c, tri->n) / tri->area;
    Cross(tri->e1, w, c);
    float v = Dot(c, tri->n) / tri->area;
    return u >= 0 && u <= 1 && v >= 0 && u + v <= 1;
}

// Compares the point's projections on both edges with the squared edge lengths. This is right only
// for edges at right angles, as the box faces have, and for a point already on the plane, since
// the distance from it is not tested.
bool ModelColl_PointInFace(const ModelCollTriangle* tri, const float* p) {
    float w[3];
    Sub(p, tri->p, w);
    float a = Dot(w, tri->e1), b = Dot(w, tri->e2);
    return a >= 0 && a <= tri->e1LenSq && b >= 0 && b <= tri->e2LenSq;
}

// The limits start inverted, so the first point added becomes both minimum and maximum.
void ModelColl_ClearBox(ModelCollBox* box) {
    for (int k = 0; k < 3; ++k) {
        box->min[k] = kModelCollHuge;
        box->max[k] = -kModelCollHuge;
    }
}

// One inverted axis is enough to make the box empty. A box around a single point has equal limits
// and is not empty.
bool ModelColl_BoxIsEmpty(const ModelCollBox* box) {
    return box->min[0] > box->max[0] || box->min[1] > box->max[1] || box->min[2] > box->max[2];
}

uint8_t ModelColl_BoxOutside(const ModelCollBox* a, const ModelCollBox* b) {
    return ModelColl_BoxesOverlap(a, b) ? 1 : 0;
}

bool ModelColl_PointInBox(const ModelCollBox* box, const float* p) {
    for (int k = 0; k < 3; ++k)
        if (p[k] < box->min[k] || p[k] > box->max[k]) return false;
    return true;
}

void ModelColl_ExpandBox(const float* p, ModelCollBox* box) {
    // Both limits are tested for every point, without an else, because the first point in a
    // cleared box must set both.
    for (int k = 0; k < 3; ++k) {
        if (p[k] < box->min[k]) box->min[k] = p[k];
        if (p[k] > box->max[k]) box->max[k] = p[k];
    }
}

// The result goes into b, and a stays as it was. A cleared a leaves b unchanged, so empty parts
// and meshes need no special case.
void ModelColl_BoxUnion(const ModelCollBox* a, ModelCollBox* b) {
    for (int k = 0; k < 3; ++k) {
        if (a->min[k] < b->min[k]) b->min[k] = a->min[k];
        if (a->max[k] > b->max[k]) b->max[k] = a->max[k];
    }
}

void ModelColl_TriangleBox(ModelCollBox* out, const float* P, const float* Q, const float* S) {
    for (int k = 0; k < 3; ++k) {
        out->min[k] = std::fmin(P[k], std::fmin(Q[k], S[k]));
        out->max[k] = std::fmax(P[k], std::fmax(Q[k], S[k]));
    }
}

void ModelColl_ClearContacts(ModelCollContacts* contacts) {
    for (ModelCollBox& b : contacts->box) ModelColl_ClearBox(&b);
}

// A contact below the step level goes into box 4 alone. Any other goes into box 0 or 1 by z and
// box 2 or 3 by x, and also into box 5 when it is above the centre. With centre (0, 10, 0) and
// step 2, the point (5, 12, -3) widens boxes 5, 1 and 2.
void ModelColl_SortContact(ModelCollContacts* c, const float* p, const float* centre, float step) {
    if (p[1] < step) {
        ModelColl_ExpandBox(p, &c->box[4]);
        return;
    }
    if (p[1] > centre[1]) ModelColl_ExpandBox(p, &c->box[5]);
    ModelColl_ExpandBox(p, &c->box[p[2] > centre[2] ? 0 : 1]);
    ModelColl_ExpandBox(p, &c->box[p[0] > centre[0] ? 2 : 3]);
}

// ---- Posed vertices ------------------------------------------------------------------------

int ModelColl_MeshClass(const char* name) {
    if (!name) return MODELCOLL_SOLID;
    if (strncasecmp(name, "NOCOLL_", 7) == 0) return MODELCOLL_NOCOLL;
    // Each floor digit gets its own bit, so a mask can name several: FLOOR3 gives 2 << 3 = 16.
    // Only the first digit counts, so FLOOR12 is classed as FLOOR1. This prefix is case-sensitive,
    // unlike NOCOLL_.
    if (std::strncmp(name, "FLOOR", 5) == 0 && name[5] >= '0' && name[5] <= '9') return 2 << (name[5] - '0');
    return MODELCOLL_SOLID;
}

// Counts meshes that may have no posed vertices yet, so the total is never less than what the walk
// over the scratch buffer uses.
int ModelColl_MeshVertexTotal(const ModelInfo* info) {
    int total = 0;
    if (!info) return 0;
    for (int p = 0; p < info->partCount; ++p) {
        const ZEMPartRec& rec = info->parts[p];
        if (!rec.collision) continue;
        for (int m = 0; m < rec.meshCount; ++m)
            if (rec.collision[m].vertexCount > 0) total += rec.collision[m].vertexCount;
    }
    return total;
}

float* ModelColl_ScratchVertices(int n) {
    int least = ZEMGranny_MaxDeformedBytes() / 32;
    if (n < least) n = least;
    // Three floats are kept per vertex, with room for at least one. The buffer only grows, and
    // growing may move it, so a pointer taken before this call must not be used after it.
    size_t need = static_cast<size_t>(n > 0 ? n : 1) * 3;
    if (gScratch.size() < need) gScratch.resize(need);
    return gScratch.data();
}

// Filling, measuring and querying all advance through the scratch buffer by this count. They must
// keep using the same rule, or a mesh would be read at another mesh's offset. A mesh with a
// deformer but no deformed vertices counts as 0 and takes no room.
int ModelColl_MeshScratchCount(const ZEMModel* inst, const ModelInfo* info, int p, int m) {
    const ZEMPartRec& rec = info->parts[p];
    if (!rec.collision) return 0;
    const ZEMCollisionRec& col = rec.collision[m];
    if (col.vertexCount <= 0) return 0;
    if (rec.meshes[m].deformer) return inst->parts[p].deformed && inst->parts[p].deformed[m] ? col.vertexCount : 0;
    return col.positions ? col.vertexCount : 0;
}

int ModelColl_TransformMesh(const ZEMModel* inst, const ModelInfo* info, const float* composites, int p, int m,
                            float* out) {
    int count = ModelColl_MeshScratchCount(inst, info, p, m);
    if (count == 0) return 0;
    const ZEMPartRec& rec = info->parts[p];
    InstanceTransform x = TransformOf(inst);
    if (rec.meshes[m].deformer) {
        const plat::PNT332Vertex* v = inst->parts[p].deformed[m];
        // Deformed vertices already carry the pose, so only the instance's own transform is
        // applied.
        for (int i = 0; i < count; ++i) ToWorld(x, v[i].position, out + 3 * i);
        return count;
    }
    // A rigid mesh follows the first bone it is bound to.
    const float* bone = nullptr;
    const plat::MeshBinding* binding = rec.meshes[m].binding;
    int bones = plat::GetWorldPoseBoneCount(inst->parts[p].worldPose);
    if (composites && binding && plat::GetMeshBindingBoneCount(binding) > 0) {
        int b = plat::GetMeshBindingToBoneIndices(binding)[0];
        // Without a valid bone the mesh keeps its stored positions and still gets the instance
        // transform.
        if (b >= 0 && b < bones) bone = composites + 16 * b;
    }
    const float* pos = rec.collision[m].positions;
    for (int i = 0; i < count; ++i) {
        float posed[3];
        if (bone)
            ByMatrix4(bone, pos + 3 * i, posed);
        else
            std::memcpy(posed, pos + 3 * i, 12);
        ToWorld(x, posed, out + 3 * i);
    }
    return count;
}

void ModelColl_FillScratch(ZEMModel* inst) {
    // An instance already held is not posed again.
    if (!inst || gScratchInstance == inst) return;
    ModelInfo* info = GranModelIndex(inst);
    if (!HasCollision(info)) return;
    float* out = ModelColl_ScratchVertices(ModelColl_MeshVertexTotal(info));
    // The old mark goes before the first vertex is overwritten and the new one is set after the
    // last, so the mark never names a half-filled buffer.
    gScratchInstance = nullptr;
    int parts = PartCount(inst, info);
    for (int p = 0; p < parts; ++p) {
        const float* composites = plat::GetWorldPoseComposite4x4Array(inst->parts[p].worldPose);
        for (int m = 0; m < info->parts[p].meshCount; ++m)
            out += 3 * ModelColl_TransformMesh(inst, info, composites, p, m, out);
    }
    gScratchInstance = inst;
}

bool ModelColl_ScratchHolds(const ZEMModel* inst) { return inst && gScratchInstance == inst; }

void ModelColl_ClearScratchMark() { gScratchInstance = nullptr; }

// Drops the mark only when it names this instance, so another instance's vertices stay usable.
void ModelColl_ForgetInstance(const ZEMModel* inst) {
    if (gScratchInstance == inst) gScratchInstance = nullptr;
}

namespace {

// Grows `box` over the leaf cards of a tree model: a card turns to the camera and sways round
// its bone, and reaches no farther from it than its size. Only the culling sphere takes them;
// the cards collide with nothing.
void ExpandOverLeafCards(const ZEMModel* inst, const ModelInfo* info, ModelCollBox* box) {
    const auto* f = static_cast<const FoliageData*>(info->foliage);
    // A reference scale of 0 would be divided by below.
    if (!f || f->referenceScale == 0) return;
    plat::Matrix4 world;
    ZEMModel_WorldMatrix(inst, nullptr, &world);
    const float b = inst->scale / f->referenceScale;
    for (int p = 0; p < inst->partCount; ++p) {
        const ZEMModelPart& part = inst->parts[p];
        const plat::ModelSkeleton* skeleton = part.instance ? plat::GetSourceSkeleton(part.instance) : nullptr;
        if (!skeleton || !part.worldPose) continue;
        // The smaller of the two counts keeps the index inside both the skeleton and the pose.
        const int n = std::min(static_cast<int>(skeleton->bones.size()), plat::GetWorldPoseBoneCount(part.worldPose));
        for (int i = 0; i < n; ++i) {
            const char* name = skeleton->bones[static_cast<size_t>(i)].name.c_str();
            float size;
            if (strncasecmp(name, "LeafBase", 8) == 0)
                size = b * f->leafSize;
            else if (f->second && strncasecmp(name, "BLeafBase", 9) == 0)
                size = b * f->secondSize;
            else
                continue;
            // Floats 12 to 14 of the row-major matrix are its translation, which is the bone's
            // position.
            const float* t = plat::GetWorldPose4x4(part.worldPose, i) + 12;
            // Adding -size and then +size on all three axes gives opposite corners of a cube round
            // the bone, and these two points are enough to take in the whole cube.
            for (const float s : {-size, size}) {
                float q[3];
                for (int k = 0; k < 3; ++k)
                    q[k] = t[0] * world.m[0][k] + t[1] * world.m[1][k] + t[2] * world.m[2][k] + world.m[3][k] + s;
                ModelColl_ExpandBox(q, box);
            }
        }
    }
}

}  // namespace

void ComputeZEMModelBounds(ZEMModel* inst, GOBJ* owner, ModelCollBox* box) {
    ModelInfo* info = inst ? GranModelIndex(inst) : nullptr;
    // A model without collision data leaves the box and the owner as they were, so callers must
    // fill the box beforehand.
    if (!HasCollision(info)) return;
    int parts = PartCount(inst, info);
    // The parts are posed and deformed first, because the scratch buffer is filled from those
    // results.
    for (int p = 0; p < parts; ++p)
        if (ZEMModel_SamplePart(inst, p, gModelForceSample != 0)) ZEMModel_DeformPart(inst, info, p);
    ModelColl_FillScratch(inst);
    if (!ModelColl_ScratchHolds(inst)) return;

    const float* v = gScratch.data();
    ModelCollBox model;
    ModelColl_ClearBox(&model);
    for (int p = 0; p < parts; ++p) {
        ZEMModelPart& part = inst->parts[p];
        const ZEMPartRec& rec = info->parts[p];
        bool partSolid =
            ModelColl_MeshClass(info->fileInfo->models[static_cast<size_t>(p)].name.c_str()) != MODELCOLL_NOCOLL;
        ModelCollBox partBox;
        ModelColl_ClearBox(&partBox);
        for (int m = 0; m < rec.meshCount; ++m) {
            int n = ModelColl_MeshScratchCount(inst, info, p, m);
            ModelCollBox meshBox;
            ModelColl_ClearBox(&meshBox);
            for (int i = 0; i < n; ++i) ModelColl_ExpandBox(v + 3 * i, &meshBox);
            // The pointer moves on for meshes that do not collide as well, since their vertices
            // are in the buffer too.
            v += 3 * n;
            ZEMMeshBounds& mb = part.meshBounds[m];
            SetBounds(meshBox, mb.min, mb.max, mb.centre, &mb.radius);
            // Each mesh gets its own bounds, but only a colliding mesh in a colliding part widens
            // the part's box. Floor meshes count as colliding here.
            if (partSolid && ModelColl_MeshClass(rec.meshes[m].mesh->name.c_str()) != MODELCOLL_NOCOLL)
                ModelColl_BoxUnion(&meshBox, &partBox);
        }
        SetBounds(partBox, part.boxMin, part.boxMax, part.centre, &part.radius);
        ModelColl_BoxUnion(&partBox, &model);
    }
    if (box) *box = model;
    if (owner) {
        // The bounding sphere culls the drawing: it holds the tree's leaf cards too.
        ModelCollBox drawn = model;
        ExpandOverLeafCards(inst, info, &drawn);
        float centre[3], radius;
        float min[3], max[3];
        SetBounds(drawn, min, max, centre, &radius);
        // The centre is stored relative to the owner's base, so the sphere can follow the owner
        // when it moves.
        for (int k = 0; k < 3; ++k) owner->centreOffset[k] = centre[k] - owner->base[k];
        owner->boundRadius = radius;
    }
}

void UpdateObjectModelBounds(GOBJ* obj) {
    if (!obj || !obj->model) return;
    // Starts from the present box, so that writing it back changes nothing when the model has no
    // collision data.
    ModelCollBox box = BoxOf(obj->box, obj->box + 3);
    ComputeZEMModelBounds(obj->model, obj, &box);
    std::memcpy(obj->box, box.min, 12);
    std::memcpy(obj->box + 3, box.max, 12);
    // Comes after the new box is stored, and only for an object with a grid cell.
    if (obj->gridCell >= 0) OLIST_NoteBounds(obj);
}

// ---- The box query -------------------------------------------------------------------------

int ModelColl_BoxAgainstModel(const ModelCollBox* box, ZEMModel* inst, ModelCollContacts* out, const float* centre,
                              float step, int classMask) {
    // Returns -1 when there is nothing to test, 0 for no contact and 1 for at least one. Contacts
    // are added to out without clearing it, so the caller clears it first and may collect from
    // several models. The part and mesh boxes used for rejection are those last stored by
    // ComputeZEMModelBounds.
    ModelInfo* info = inst ? GranModelIndex(inst) : nullptr;
    if (!HasCollision(info)) return -1;
    // Room for the whole model is made before the loop, so the buffer does not move while meshes
    // are posed into it.
    ModelColl_ScratchVertices(ModelColl_MeshVertexTotal(info));
    // A set bit leaves that class out, so a mask with 8 skips FLOOR2. Meshes marked as not
    // colliding are left out whatever the caller passes.
    classMask |= MODELCOLL_NOCOLL;
    QueryBox qb;
    MakeQueryBox(*box, &qb);
    bool any = false;
    int first = 0;  // the mesh's first vertex in the scratch sequence
    int parts = PartCount(inst, info);
    for (int p = 0; p < parts; ++p) {
        ZEMModelPart& part = inst->parts[p];
        const ZEMPartRec& rec = info->parts[p];
        ModelCollBox partBox = BoxOf(part.boxMin, part.boxMax);
        bool takes = !(ModelColl_MeshClass(info->fileInfo->models[static_cast<size_t>(p)].name.c_str()) & classMask) &&
                     ModelColl_BoxesOverlap(&partBox, box);
        for (int m = 0; m < rec.meshCount; ++m) {
            int n = ModelColl_MeshScratchCount(inst, info, p, m);
            int meshFirst = first;
            // Advances before any skip, so that the next mesh's offset stays right when this one
            // is passed over.
            first += n;
            if (!takes || n == 0 || !rec.collision[m].indices) continue;
            if (ModelColl_MeshClass(rec.meshes[m].mesh->name.c_str()) & classMask) continue;
            ModelCollBox meshBox = BoxOf(part.meshBounds[m].min, part.meshBounds[m].max);
            if (!ModelColl_BoxesOverlap(&meshBox, box)) continue;
            if (!ModelColl_ScratchHolds(inst)) {
                // When the buffer is not this instance's, only the mesh needed is posed, at its
                // usual offset. That may overwrite part of another instance's vertices, so the
                // mark is dropped.
                gScratchInstance = nullptr;
                ModelColl_TransformMesh(inst, info, plat::GetWorldPoseComposite4x4Array(part.worldPose), p, m,
                                        gScratch.data() + 3 * meshFirst);
            }
            const float* v = gScratch.data() + 3 * meshFirst;
            const uint16_t* idx = rec.collision[m].indices;
            int triangles = rec.collision[m].indexCount / 3;
            for (int t = 0; t < triangles; ++t) {
                int a = idx[3 * t], b = idx[3 * t + 1], c = idx[3 * t + 2];
                // An index beyond the mesh's vertices would read another mesh's data or run past
                // the buffer, so the triangle is skipped.
                if (a >= n || b >= n || c >= n) continue;
                const float *P = v + 3 * a, *Q = v + 3 * b, *S = v + 3 * c;
                ModelCollBox tb;
                ModelColl_TriangleBox(&tb, P, Q, S);
                if (!ModelColl_BoxesOverlap(&tb, box)) continue;
                // Walls taller than wide inside the box keep their contacts at the sides
                // even below the step level.
                float low = tb.min[1] < box->min[1] ? box->min[1] : tb.min[1];
                // Only the part above the box's bottom counts as height. With the bottom at 0 and
                // step 10, a triangle from y = -5 to 40 that spans 3 in x and 4 in z has height 40
                // and width 5. It is sorted with the huge negative step, so a contact at y = 3
                // goes to the sides instead of box 4.
                float height = tb.max[1] - low;
                float dx = tb.max[0] - tb.min[0], dz = tb.max[2] - tb.min[2];
                float wide = std::sqrt(dz * dz + dx * dx);
                float sortStep = (wide >= height || height < step) ? step : -kModelCollHuge;
                if (TriangleContacts(P, Q, S, *box, qb, out, centre, sortStep)) any = true;
            }
        }
    }
    return any ? 1 : 0;
}

int ModelColl_TraceModel(const ModelCollBox* box, GOBJ* obj, ModelCollContacts* out, const float* centre, float step) {
    if (!obj || !obj->model) return -1;
    return ModelColl_BoxAgainstModel(box, obj->model, out, centre, step, MODELCOLL_NOCOLL);
}
