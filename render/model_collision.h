// Collision against posed models: segments, triangles and boxes; the world-space positions of
// a posed instance's collision vertices in one shared scratch buffer; model bounds; a box
// tested against a model's triangles with its contacts sorted into six boxes around a
// centre; the push-out that resolves those contacts; the push-apart of two creatures.
//
// Mesh names choose what collides: a name starting "NOCOLL_" (any case) never does, one
// starting "FLOOR" and a digit k is floor class 2 << k, anything else class 1. A class mask
// names the classes a query skips; class 4096 is always skipped.
//
// All coordinates are world space (y up). Game thread only: the scratch buffer and the mark
// of the instance it holds are shared by every query.
#pragma once

#include <cstdint>

struct ZEMModel;
struct ModelInfo;
struct GOBJ;

constexpr float kModelCollHuge = 3.4028235e38f;  // the empty box's bound, "no height"

// Mesh classes.
constexpr int MODELCOLL_SOLID = 1;
constexpr int MODELCOLL_FLOOR0 = 2;
constexpr int MODELCOLL_NOCOLL = 4096;

struct ModelCollSegment {
    float origin[3];
    float dir[3];  // unit, or zero for a segment of length 0
    float length;
};

struct ModelCollTriangle {
    float e1[3];  // Q - P
    float e1LenSq;
    float e2[3];  // S - P
    float e2LenSq;
    float p[3];
    float n[3];  // unit normal of e1 x e2 (zero for a degenerate triangle)
    float d;     // n . P
    float area;  // |e1 x e2|
};

struct ModelCollBox {
    float min[3];
    float max[3];
};
static_assert(sizeof(ModelCollBox) == 24, "box: minimum then maximum corner");

// The six contact boxes of a query, relative to a centre c and a step level h:
// 0 z > c.z, 1 z <= c.z, 2 x > c.x, 3 x <= c.x, 4 below h, 5 y > c.y (a point at or
// above h goes into one of 0/1, one of 2/3 and, above c.y, also 5).
constexpr int kModelCollContactBoxes = 6;
struct ModelCollContacts {
    ModelCollBox box[kModelCollContactBoxes];
};

// Sweep flags (in/out of ModelColl_SweepCreature, mode of ModelColl_PushCreatures).
constexpr int MODELCOLL_NO_ZDOWN = 0x1;  // no correction along -z
constexpr int MODELCOLL_NO_ZUP = 0x2;
constexpr int MODELCOLL_NO_XDOWN = 0x4;
constexpr int MODELCOLL_NO_XUP = 0x8;
constexpr int MODELCOLL_NO_LIFT = 0x10;
constexpr int MODELCOLL_NO_DROP = 0x20;
constexpr int MODELCOLL_ON_TOP = 0x40;  // the mover met a contact below its step level
constexpr int MODELCOLL_UNDER = 0x80;   // the mover met a contact above its centre

// ---- Primitives ----------------------------------------------------------------------------

void ModelColl_SetSegment(ModelCollSegment* segment, const float* a, const float* b);
void ModelColl_SetTriangle(ModelCollTriangle* triangle, const float* P, const float* Q, const float* S);
// The segment meets the triangle's plane within its length (point may be null).
bool ModelColl_SegmentHitsPlane(const ModelCollTriangle* triangle, const ModelCollSegment* segment, float* point);
// The ray meets the plane nearer than *t (*t becomes the distance), or starts behind it (*t = 0).
bool ModelColl_RayHitsPlane(const ModelCollTriangle* triangle, const float* origin, const float* direction, float* t);
// For a point on the triangle's plane: inside the triangle, edges included.
bool ModelColl_PointInTriangle(const ModelCollTriangle* triangle, const float* p);
// For a point on the plane: inside the parallelogram spanned by e1 and e2, edges included.
bool ModelColl_PointInFace(const ModelCollTriangle* triangle, const float* p);

void ModelColl_ClearBox(ModelCollBox* box);
bool ModelColl_BoxIsEmpty(const ModelCollBox* box);
// Touching faces overlap. Inline: the entity sweeps test every object near a mover with it.
inline bool ModelColl_BoxesOverlap(const ModelCollBox* a, const ModelCollBox* b) {
    for (int k = 0; k < 3; ++k)
        if (a->min[k] > b->max[k] || a->max[k] < b->min[k]) return false;
    return true;
}
// The same test as ModelColl_BoxesOverlap for the object code: 1 when the boxes overlap,
// 0 when they are apart on some axis (despite its name).
uint8_t ModelColl_BoxOutside(const ModelCollBox* a, const ModelCollBox* b);
bool ModelColl_PointInBox(const ModelCollBox* box, const float* p);
void ModelColl_ExpandBox(const float* p, ModelCollBox* box);
void ModelColl_BoxUnion(const ModelCollBox* a, ModelCollBox* b);
void ModelColl_TriangleBox(ModelCollBox* out, const float* P, const float* Q, const float* S);

void ModelColl_ClearContacts(ModelCollContacts* contacts);
// Grows the contact boxes that take p (see ModelCollContacts).
void ModelColl_SortContact(ModelCollContacts* contacts, const float* p, const float* centre, float stepHeight);

// ---- Posed vertices ------------------------------------------------------------------------

int ModelColl_MeshClass(const char* name);
// Collision vertices over all meshes of all parts (meshes of parts without collision
// records count 0).
int ModelColl_MeshVertexTotal(const ModelInfo* record);
// The scratch buffer (3 floats a vertex) with room for at least n vertices; growing it may
// move it, so take the pointer again after every call.
float* ModelColl_ScratchVertices(int n);
// Transforms one mesh's collision vertices into world space with the part's composite
// matrices; returns the count written (0 for a mesh without positions or deformed buffer).
int ModelColl_TransformMesh(const ZEMModel* instance, const ModelInfo* record, const float* composites, int part,
                            int mesh, float* out);
// Vertices mesh m of part p takes in the scratch sequence (what ModelColl_TransformMesh gives).
int ModelColl_MeshScratchCount(const ZEMModel* instance, const ModelInfo* record, int part, int mesh);
// All collision vertices of the instance, in part and mesh order; nothing when the scratch
// already holds them.
void ModelColl_FillScratch(ZEMModel* instance);
// Whether the scratch holds all of the instance's vertices in its current pose.
bool ModelColl_ScratchHolds(const ZEMModel* instance);
// Forgets the instance the scratch holds. Placement, sampling and freeing an instance do
// this; any other change of a pose between queries must too.
void ModelColl_ClearScratchMark();
// Forgets the scratch only when it holds `instance`.
void ModelColl_ForgetInstance(const ZEMModel* instance);

// Poses the instance (parts whose clock moved), refreshes its mesh, part and model bounds
// and writes the model box; with an owner also the owner's bounding sphere. A record
// without collision data leaves everything (and `box`) unchanged.
void ComputeZEMModelBounds(ZEMModel* instance, GOBJ* owner, ModelCollBox* box);
// ComputeZEMModelBounds of the object's model into its model box.
void UpdateObjectModelBounds(GOBJ* obj);

// ---- Queries -------------------------------------------------------------------------------

// Tests the box against the instance's triangles, skipping parts and meshes whose class is
// in classMask, and grows the contact boxes by every contact. 1 with contacts, 0 without,
// -1 when the model has no collision data. The contact boxes are not cleared first.
int ModelColl_BoxAgainstModel(const ModelCollBox* box, ZEMModel* instance, ModelCollContacts* contacts,
                              const float* centre, float stepHeight, int classMask);
// The same against an object's model (class mask 4096); -1 without a model.
int ModelColl_TraceModel(const ModelCollBox* box, GOBJ* obj, ModelCollContacts* contacts, const float* centre,
                         float stepHeight);
// Moves the mover's centre out of the contacts (the side needing the smallest push, else
// onto a contact below its step level, else under one above it); 1 when it moved, -1 when
// not. `flags` forbids axes and gains the ones used (MODELCOLL_...). The contact boxes may
// be emptied where one side box holds a smaller one.
int ModelColl_SweepCreature(GOBJ* mover, const ModelCollBox* moverBox, ModelCollContacts* contacts, const float* move,
                            int* flags);
// Pushes creature a out of creature b (radii x 0.7, vertical extents from the half
// heights); the same push goes into `target` (a's start this step) except where a's motion
// opposes it. 1 when they overlapped, 0 when not.
int ModelColl_PushCreatures(GOBJ* a, GOBJ* b, float* target, int mode);
