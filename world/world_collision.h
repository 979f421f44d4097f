// Moving bodies through the spoke's world: the BSP piece that holds the start (or, outdoors,
// the outdoor piece that holds the end) and the terrain, with step-up, sliding along walls
// and freeing of starts caught in solid space.
#pragma once

#include <cstdint>

struct WorldGrid;
struct CardView;
struct BSPMap;
struct BSPPlane;

// Result bits of MoveWithCollision.
constexpr int MOVE_START_IN_PIECE = 0x1;  // the start lies in a BSP piece
constexpr int MOVE_OUTDOOR_PIECE = 0x2;   // outdoors, the end lies in an outdoor piece
constexpr int MOVE_STOPPED = 0x4;         // the BSP trace reported anything, or refused
constexpr int MOVE_VERTICAL_PLANE = 0x8;  // the stop plane is vertical, or refused
constexpr int MOVE_REFUSED = MOVE_STOPPED | MOVE_VERTICAL_PLANE;
constexpr int kNoCollisionSpoke = 20;  // bodies move freely in this spoke
constexpr int kMaxUnsticksPerMove = 8;

extern int32_t gBSPTraceIndex;  // piece being moved through
extern int32_t gTraceHitKind;   // kind of the last move's or trace's hit
extern int32_t gAltBoxTrace;    // nonzero: box moves stop at the first plane

// Moves a body from `from` towards `to` and writes the reachable end point into `to`.
// box: slide a hull-1 box (else a point); snap: force flag of the terrain height (drops the end
// onto the ground); rise: step-up height in world units (the start is lifted before the move).
int MoveWithCollision(WorldGrid* grid, const float* from, float* to, uint8_t box, int snap, float rise);

// Moves `end` back to the border of the map's grid rectangle when `inside` lies strictly
// inside the rectangle and `end` strictly outside.
void ClipToBSPRect(const BSPMap* map, const float* inside, float* end);
// Clamps x and z of the point into the terrain grid; always 0.
int ClampToTerrainGrid(const WorldGrid* grid, float* point, float unused);
// Clamps the end and tests the ground between the points: 2 end outside the terrain window,
// 1 blocked (end = nearest hit), 0 clear.
int TerrainMoveBlocked(const WorldGrid* grid, const float* from, float* to);
// First solid point of the model's hull-1 clip tree along a -> b (map-local): true and `b`
// moved just before it; false when a is not in empty space or nothing is hit.
bool BSP_SegmentHit(const BSPMap* map, const float* a, float* b, int model);
// The split of the first-hit search: 1 when no end lies in front of the plane (above 0.001),
// the whole segment behind; 0 when no end lies behind it (below -0.001); else 2 with the
// crossing point written to `cross`.
int BSP_SplitSegment(const float* a, const float* b, const BSPPlane& plane, float* cross);
// 1 when the point lies strictly in front of the plane, else 0.
int BSP_PointSide(const float* point, const BSPPlane& plane);
// Frees a map-local point caught in solid space (stepping out along the axes with a growing
// step); writes its new world position. False when no free spot was found within the cap.
bool BSP_UnstickPoint(BSPMap* map, float* local, const float* target, float* world, int hull);

// Traces from -> to against the models of the piece that holds `from` (hull 0 the render
// tree, else that clip hull); on a hit writes the stop point into `to` and returns 1.
int BSP_ClipMoveModels(WorldGrid* world, const float* from, float* to, int hull, int mode);
// The world point where the camera ray through screen pixel (x, y) of the view stops.
void PickWorldPoint(const CardView* view, int x, int y, float* out);
// 1 when the world point lies in a piece and the world model's tree of the hull (0: the
// node tree) puts it in solid space.
int BSP_PointInSolid(const float* world, int hull);
