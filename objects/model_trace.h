// Segments against the posed triangles of the animated models on the object grid: the
// nearest model a (widened) segment meets, the mouse pick of an object, the ray test of the
// camera and the camera's pull-in in front of props. Game thread only: the candidate list
// and the model layer's scratch vertices are single global instances, so traces do not nest.
#pragma once

#include <cstdint>

struct GOBJ;
struct ZEMModel;
struct ModelCollSegment;
struct ModelCollBox;

constexpr int MAX_COLL_OBJS = 256;

// Mode bits of TraceObjectModels.
constexpr int TRACEOBJ_NO_CREATURES = 0x1;
constexpr int TRACEOBJ_NO_UNPICKABLE = 0x2;  // creatures whose object has flag 0x20
constexpr int TRACEOBJ_NO_MARKED = 0x4;      // creatures with creature flag 0x800000

extern int32_t gCollObjCount;
extern float gCollObjKey[MAX_COLL_OBJS];
extern GOBJ* gCollObjList[MAX_COLL_OBJS];

// The tag of the nearest object whose model the segment (widened by radius) meets, 0 for
// none; `end` moves to `radius` in front of the hit, or to the start for a hit at the start.
int32_t TraceObjectModels(int32_t ignore, const float* start, float* end, float radius, int mode);
// The tag of the object under the pick ray, 0 for none.
int32_t PickObjectAlongRay(const float* start, const float* end, const GOBJ* ignored);
// Pulls the camera point in front of object models between it and the eye: 1 when it did.
int ClipCameraToObjects(const float* eye, float* camera, float margin);
// 1 when the segment meets a model (not items; creatures only when asked), `end` shortened.
int RayHitsObjectModels(const float* start, float* end, const GOBJ* ignored, uint8_t creatures);
// 1 when the segment meets the instance's triangles inside the search box (or passes within
// `radius` of an edge); the segment is shortened to the nearest hit.
int SegmentHitsModel(ModelCollSegment* segment, const ModelCollBox* box, ZEMModel* instance, int classMask,
                     float radius);
// Distance between the closest points of two segments (the largest float when parallel);
// `out` (may be null) gets the point on the first.
float SegmentSegmentClosest(const ModelCollSegment* a, const ModelCollSegment* b, float* out);
// Inserts a candidate in key order (after equal keys); beyond 256 it is dropped with a warning.
void insertSortCollObj(GOBJ* obj, float key);
// Distance of the object's centre along the line from A.
float CollObjSortKey(const float* start, const float* dir, float length, const GOBJ* obj);
// Box of a and b grown by r.
void SegmentBoxGrown(ModelCollBox* out, const float* a, const float* b, float r);
