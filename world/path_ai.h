// Path planning of creatures. GRIDASTAR steers a mover a short way round the bodies, props
// and walls near it over a 36 x 36 grid of 576-unit cells; PATHAI_Plan is the one entry the
// creature code calls each time it re-plans: outdoors the grid search is the whole planner,
// inside a BSP piece it goes from navigation point to navigation point. The navigation-point
// searches also find hidden points, flee points and points away from a creature.
//
// Game thread only: both searches keep their working state in one global record each (the
// point searches in the points themselves), so they are not re-entrant.
#pragma once

#include <cstdint>

struct BSPMap;
struct GOBJ;

// The path state a creature row keeps between plans. Lives only in memory.
struct PathAIRecord {
    float moveTarget[3];     // where the mover walks now
    float lastGoal[4];       // the goal as it was when the path was last planned
    float goal[4];           // set by the caller before each plan; position and a fourth value
    GOBJ* blocker;           // the obstacle that blocked the straight way, or null
    float blockerCentre[3];  // its centre when recorded
    int32_t waitTimer;       // ms left at a waiting point
    int16_t currentNav;      // navigation point headed for, 0 = none
    int16_t reachedNav;      // last navigation point reached
    int16_t waitingNav;      // navigation point waited at
    uint16_t planWord;       // cleared by every PATHAI_Plan
};

// Mover class bits (gPathMoverClass).
constexpr int PATHCLASS_SPECIAL_ONLY = 0x01;  // may not use points without flag 0x04
constexpr int PATHCLASS_NO_SPECIAL = 0x02;    // may not use points with flag 0x04
constexpr int PATHCLASS_NO_GROUND = 0x04;     // needs no ground: no step limits, direct approach
constexpr int PATHCLASS_OWN_HEIGHT = 0x08;    // cancels 0x04 for the reach test

// Navigation point flags.
constexpr uint16_t NAVF_WAIT = 0x01;        // a creature that arrives waits there
constexpr uint16_t NAVF_RESTRICTED = 0x02;  // used only by searches that start on such a point
constexpr uint16_t NAVF_SPECIAL = 0x04;
constexpr uint16_t NAVF_NO_DIRECT = 0x08;  // no direct approach or start advance from here
constexpr uint16_t NAVF_NO_FLOOD = 0x10;   // also no direct approach; left out of the floods
constexpr uint16_t NAVF_NO_FLOOD2 = 0x20;
constexpr uint16_t NAVF_OPEN = 0x40;  // search scratch
constexpr uint16_t NAVF_CLOSED = 0x80;

// GRIDASTAR results.
constexpr int GRIDASTAR_STRAIGHT = 1;     // walk straight to the move target
constexpr int GRIDASTAR_SEARCHED = 0x80;  // or-ed in after a grid search (0x81 new target, 0x80 no way)

extern int32_t gPathMoverClass;
extern int32_t gPathTallMover;

// ---- Grid search ----

// Plans the mover's next move target towards path->goal round the obstacles near it (and,
// with a map, the walls, steps and drops of that piece): 1 to walk straight to the move
// target, 0x81 after a search that set a new one, 0x80 when no way was found (the move
// target is then the mover's own centre). At most 150 expansions; no allocation unless more
// than 1,024 obstacles gather round the mover.
int GRIDASTAR(GOBJ* mover, PathAIRecord* path, BSPMap* map);
// -1 when the goal lies in the mover's own cell, 0 when no cell can be reached, else the grid
// cell (1..1296) to walk to. Reads the grid GRIDASTAR marked.
int GridAStar_Search(BSPMap* map, GOBJ* mover, const float* goal);
// Runs the search and sets path->moveTarget: the goal for -1 (1), the mover's centre for 0
// (0), the cell's point at the mover's height for a cell (1).
int GridAStar_SetMoveTarget(BSPMap* map, GOBJ* mover, PathAIRecord* path);
// 1 when a body of half height h passes in a straight line from `from` to `to` in the piece.
int GridAStar_Probe(BSPMap* map, const float* from, const float* to, float h);
// The collected obstacle with the smallest gap that blocks the straight way from the mover's
// centre to the point, or null.
GOBJ* GridAStar_NearestBlocker(GOBJ* mover, const float* point);

// ---- Navigation points ----

// Plans the mover's next move; the caller sets path->goal first (the planner may replace it
// by the next navigation point). 0 when the mover and the goal lie in different pieces (or
// one outdoors) or while the mover waits at a waiting point; else GRIDASTAR's result.
int PATHAI_Plan(GOBJ* mover, PathAIRecord* path, int moverClass);
// Inside a piece: 2 to hand the plan to GRIDASTAR towards the goal itself, 0 while waiting,
// else GRIDASTAR's result towards the next point. A piece without navigation points plans
// through the grid alone (2), with one log line for the piece.
int PATHAI_PlanInside(GOBJ* mover, PathAIRecord* path, BSPMap* map);
// Clears the navigation fields (current, reached and waiting point, wait timer).
void PathAI_ClearNav(PathAIRecord* path);

// The point to head for from a world point (one of the three nearest by Manhattan distance
// that the mover class allows, the nearest visible first), or 0.
int NavPnt_Nearest(const BSPMap* map, const float* point);
// A* over the points from `start` to `goal` for a mover of radius `size`: 1 when the goal was
// reached (the path runs back from the goal through the parents), else 0.
int NavPnt_AStar(BSPMap* map, int start, int goal, float size);
// 1 with the position of a point hidden from every creature, else 0.
int NavPnt_FloodTarget(const float* start, float* out, BSPMap* map);
// 1 with the position where a random walk of more than 18,432 units from the point nearest
// `start` ends (or where it got stuck), else 0.
int NavPnt_FindFleePoint(const float* start, float* out, BSPMap* map, int moverClass);
// A navigation point on the far side of A from B, reachable from A and more than 8192 units
// from it horizontally, or 0. The third argument is not used.
int NavPnt_PathDistance(const float* a, const float* b, int unused);
