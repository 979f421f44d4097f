// Bodies against each other: the sweep that clips one object's centre against the
// creatures, props and movers around it (pushing creatures apart, resolving contacts with
// animated models), the segment and aim picks through the six-plane box hulls of entities,
// and small queries for missiles and spell visuals. Game thread only: the sweep extents,
// the box hull and the floor-contact word are single global instances.
#pragma once

#include <cstdint>

struct GOBJ;

// Written by a sweep that resolves a model contact (1: the object rests on top of an
// entity's model) and by a pick that finds an entity (1: the segment entered through the
// box's top); left alone otherwise, so callers clear it first.
extern int32_t gEntityFloorContact;
// Negative then positive half extents of the object being swept; zero while picking.
extern float gSweepHalfExtents[6];

// Sweep modes: 0 along x only, 1 vertically only, 2 along z only, -1 freely.
constexpr int SWEEP_X = 0;
constexpr int SWEEP_VERTICAL = 1;
constexpr int SWEEP_Z = 2;
constexpr int SWEEP_FREE = -1;

// Pick mode bit: skip creatures with creature flag 0x800000.
constexpr int PICK_SKIP_MARKED = 0x4;

// Clips the move of the object's centre (its wanted end) from `start`: the tag of the entity
// that blocked, 0 when free; the centre holds the clipped end.
int32_t MoveEntityVsEntities(GOBJ* obj, const float* start, float stepHeight, int mode);
// The nearest entity box the segment enters: its tag (0 without), `end` moved to the entry
// point. Bit 0x02000000 of `ignore` halves creature boxes (missiles).
int32_t TraceEntitiesOnSegment(int32_t ignore, const float* start, float* end, int mode);
// The world-shortened aim of `distance` along the angles, then TraceEntitiesOnSegment.
int32_t PickEntityAlongAim(int32_t ignore, const float* start, const int* angles, float* end, float distance,
                           int mode);
void AimPointFromAngles(const float* start, const int* angles, float* out, float distance);
// Sphere of radius b at `centre` met by the segment widened by a: 1 with `end` shortened.
int SegmentHitsSphere(const float* start, float* end, float a, const float* centre, float b, int inside);
// Creatures (in use, alive) whose edge lies within `radius` of the point, linked through
// their rows' radius links: the first row, -1 for none.
int ListCreaturesNearPoint(const float* point, float radius);
float Vec3LengthSq(const float* v);

// ---- Support operations ----
// Axis-aligned box of a and b grown by 128 (min xyz, max xyz).
void SegmentSweepBox(float* out, const float* a, const float* b);
bool EntityBoxTouches(const float* box, const GOBJ* e);
bool EntityBoxOverlaps(const float* box, const float* centre, float radius, float halfHeight, float scale);
void BoxHull_Setup(const GOBJ* e);
int BoxHull_SplitSegment(int plane, const float* a, const float* b, float* out);
void BoxHull_Trace(const float* a, const float* b, int entryPlane, int node);
// 0 when a lies inside e's box, the squared distance to the entry point on a hit, else -1.
float TraceSegmentVsEntityBox(const GOBJ* e, const float* a, const float* b);
