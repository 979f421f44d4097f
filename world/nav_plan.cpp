// PATHAI_Plan: the one entry of a creature's path planning. Outdoors the grid search does
// the whole job; inside a piece the mover goes from navigation point to navigation point
// and the grid search takes it the short way to the next point, or to the goal once the
// goal is in reach.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "creatures/monster_data.h"
#include "objects/gobj.h"
#include "shell/debug_log.h"
#include "shell/frame_clock.h"
#include "shell/random.h"
#include "world/bsp.h"
#include "world/nav_points.h"
#include "world/path_ai_local.h"

namespace {

// Plans one step of a mover's route and leaves the result in its path record. PATHAI_Plan sets the
// globals that the point searches read, then calls PATHAI_PlanInside, whose 0 means that
// path->goal is to be copied to moveTarget and whose 2 asks for a grid search toward the goal as
// it stands. Between calls the record carries the point being walked to, the point already reached
// and the wait state. Heading for a point overwrites path->goal with its position, so the real
// goal has to be set again before the next call.
constexpr int32_t kWaitMs = 5000;       // a waiting point holds a mover this long
constexpr float kMoverMargin = 512.0f;  // mover size = radius + this
constexpr float kLargeMoverMargin = 768.0f;
constexpr float kLeastMoverSize = 384.0f;
constexpr float kWalkerHeight = 1024.0f;  // walkers test this far above the ground
constexpr float kLoweredLine = 512.0f;    // the direct approach's line above the feet
constexpr float kApproachTolerance = 768.0f;
constexpr float kLooseEarlyReach = 768.0f;
constexpr uint32_t kJitter = 1024;  // loose movers aim within +-512 of a point
constexpr int16_t kLargeKind = 37;

struct Mover {
    GOBJ* obj;
    const MonsterData* row;  // null for a mover that is no creature
    float p[3];              // test position
    float h;                 // half height
    float size;
    bool loose;     // flag bit 28: never waits, no sight checks, early reach, jittered aim
    bool hullLine;  // flag bit 4 without bit 2
    bool flyer;     // movement flag 0x08 or 0x10
};

Mover MakeMover(GOBJ* obj) {
    Mover m{};
    m.obj = obj;
    m.row = PathAI_MoverRow(obj);
    std::memcpy(m.p, obj->centre, sizeof m.p);
    m.h = obj->halfHeight;
    if (m.row) {
        const uint32_t f = m.row->flags;
        m.loose = f & MONF_AMBIENT;
        m.hullLine = (f & MONF_KEEPS_POST) && !(f & MONF_FLEEING);
        m.flyer = m.row->liquidFlags & 0x18;
        // With h raised to 1024, p[1] - h is the height the row gives: a row at 200 gets p[1] 1224
        // and feet at 200. Movers with any 0x38 bit keep the object's centre.
        if (!(m.row->liquidFlags & 0x38)) {  // a walker
            m.p[1] = m.row->position[1] + kWalkerHeight;
            if (m.h < kWalkerHeight) m.h = kWalkerHeight;
        }
    }
    const bool large = m.row && m.row->modelKind == kLargeKind;
    m.size = obj->radius + (large ? kLargeMoverMargin : kMoverMargin);
    if (m.size < kLeastMoverSize) m.size = kLeastMoverSize;
    return m;
}

// Complements the callers' own line test from p with a line that starts near the feet, where low
// obstacles stand. With feet at 0 and h 1024, q must also lie between 256 and 1792 in height.
// Movers without ground, and flyers above q, skip both tests.
bool DirectApproach(BSPMap* map, const Mover& m, const float* q) {
    if (gPathMoverClass & PATHCLASS_NO_GROUND) return true;
    if (m.flyer && m.p[1] > q[1]) return true;
    const float low[3] = {m.p[0], m.p[1] - m.h + kLoweredLine, m.p[2]};
    return BSP_ClearLine(map, low, q) && std::fabs(m.p[1] - m.h + kWalkerHeight - q[1]) <= kApproachTolerance;
}

float Distance(const float* a, const float* b) {
    const float dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// The point after `from` on the path the last A* found (whose parent is `from`), or 0.
int NextOnPath(const BSPMap* map, int from, int goal) {
    // Follows parent links back from the goal, so it must run before another search resets them.
    // On a path 4, 7, 9 it steps from 9 to 7, sees that 7's parent is 4 and returns 7.
    int p = goal;
    for (int steps = 0; p && steps < map->numNavPoints; ++steps) {
        const int parent = map->navPoints[p].parent;
        if (parent == from) return p;
        p = parent;
    }
    return 0;
}

}  // namespace

void PathAI_ClearNav(PathAIRecord* path) {
    path->currentNav = 0;
    path->reachedNav = 0;
    path->waitingNav = 0;
    path->waitTimer = 0;
}

int PATHAI_PlanInside(GOBJ* obj, PathAIRecord* path, BSPMap* map) {
    if (!map) return 2;
    if (!map->navPoints) {
        if (!map->navPlanNoPointsLogged) {
            DebugLog("ZORN4: PATHAI-i2i BSP->NAVPNTS==NULL");
            map->navPlanNoPointsLogged = 1;
        }
        return 2;
    }
    const Mover m = MakeMover(obj);
    const NavPoint* pts = map->navPoints;
    if (path->currentNav < 1 || path->currentNav >= map->numNavPoints) PathAI_ClearNav(path);

    if (path->currentNav) {
        const int c = path->currentNav;
        if (pts[c].flags & NAVF_WAIT) {
            if (m.loose) {
                PathAI_ClearNav(path);
            } else {
                // The first call starts the timer and later ones run it down by the frame time.
                // The call that uses it up still holds the mover at its own centre; only the next
                // one picks a new point.
                if (path->waitingNav == c) {
                    if (path->waitTimer - gFrameMs > 0) {
                        path->waitTimer -= gFrameMs;
                    } else {
                        PathAI_ClearNav(path);
                    }
                } else {
                    path->waitingNav = static_cast<int16_t>(c);
                    path->waitTimer = kWaitMs;
                }
                std::memcpy(path->goal, obj->centre, sizeof obj->centre);
                return 0;
            }
        } else {
            // Leaves the point early once the goal itself can be walked to straight, unless the
            // point's flags forbid the shortcut.
            if (!m.hullLine && !(pts[c].flags & (NAVF_NO_DIRECT | NAVF_NO_FLOOD)) &&
                BSP_ClearLine(map, m.p, path->goal) && DirectApproach(map, m, path->goal)) {
                PathAI_ClearNav(path);
                return 2;
            }
            // A point out of sight is dropped here, and the code below chooses afresh within the
            // same call.
            if (!m.loose && !BSP_LineOfSight(map, m.p, pts[c].pos)) PathAI_ClearNav(path);
        }
    }
    if (!path->currentNav) {
        const bool clear = m.hullLine ? BSP_ClearLine(map, m.p, path->goal) : BSP_LineOfSight(map, m.p, path->goal);
        if (clear && DirectApproach(map, m, path->goal)) {
            PathAI_ClearNav(path);
            return 2;
        }
    }

    const bool fresh = !path->currentNav;
    int start = fresh ? NavPnt_Nearest(map, m.p) : path->currentNav;
    const int goalPoint = NavPnt_Nearest(map, path->goal);
    if (!start || !goalPoint) return 2;
    const float radius = obj->radius;
    if (fresh) {
        // Avoids walking back to a nearest point that lies behind the mover. With the start at 0,
        // the next point at 1000 and the mover at 400, the next point is 600 away instead of 1000,
        // so it is taken directly.
        if (m.row && !m.loose && !m.hullLine && start != goalPoint &&
            !(pts[start].flags & (NAVF_NO_DIRECT | NAVF_NO_FLOOD)) && NavPnt_AStar(map, start, goalPoint, radius)) {
            const int next = NextOnPath(map, start, goalPoint);
            if (next && !(pts[next].flags & NAVF_WAIT) && BSP_ClearLine(map, m.p, pts[next].pos) &&
                Distance(m.p, pts[next].pos) < Distance(pts[start].pos, pts[next].pos) &&
                DirectApproach(map, m, pts[next].pos))
                start = next;
        }
        path->currentNav = static_cast<int16_t>(start);
        path->reachedNav = 0;
    }

    const int c = path->currentNav;
    int next = c;
    // Still equal when an earlier call arrived here but found no path or could not see the
    // following point. The distance test is then skipped and the path search tried again.
    bool reached = c == path->reachedNav;
    if (!reached) {
        // Taking the mover's own height makes this a purely horizontal distance; the point's
        // height counts only in the case below.
        float t[3] = {pts[c].pos[0], m.p[1], pts[c].pos[2]};
        if ((gPathMoverClass & PATHCLASS_NO_GROUND) && !(gPathMoverClass & PATHCLASS_OWN_HEIGHT) &&
            !(m.flyer && m.p[1] > pts[c].pos[1]))
            t[1] = pts[c].pos[1];
        float d = Distance(t, m.p);
        // With radius 200 the size is 712, so a loose mover has arrived at 1480 units, others at
        // 712.
        if (m.loose) d = d > kLooseEarlyReach ? d - kLooseEarlyReach : 0;
        reached = !(d > m.size);
    }
    if (reached) {
        path->reachedNav = static_cast<int16_t>(c);
        if (c == goalPoint) {
            PathAI_ClearNav(path);
            return 2;
        }
        if (NavPnt_AStar(map, c, goalPoint, radius)) {
            const int after = NextOnPath(map, c, goalPoint);
            if (after && (m.loose || BSP_LineOfSight(map, m.p, pts[after].pos))) next = after;
        }
    }

    path->currentNav = static_cast<int16_t>(next);
    path->goal[0] = pts[next].pos[0];
    path->goal[1] = pts[next].pos[1];
    path->goal[2] = pts[next].pos[2];
    if (m.loose) {
        float aim[3] = {path->goal[0], path->goal[1], path->goal[2]};
        aim[0] += static_cast<float>(static_cast<int32_t>(Rand_Below(kJitter)) - 512);
        aim[2] += static_cast<float>(static_cast<int32_t>(Rand_Below(kJitter)) - 512);
        float local[3];
        BSP_WorldToLocal(map, aim, local);
        // The random offset may land inside a solid; the exact point then stays the goal.
        if (BSP_PointInEmpty(map, local, 0, 0)) std::memcpy(path->goal, aim, sizeof aim);
    }
    return GRIDASTAR(obj, path, map);
}

int PATHAI_Plan(GOBJ* mover, PathAIRecord* path, int moverClass) {
    const MonsterData* row = PathAI_MoverRow(mover);
    gPathTallMover = row && row->modelKind == kLargeKind ? 1 : 0;
    gPathMoverClass = moverClass;
    path->planWord = 0;
    const int piece = FindBSPAtPoint(mover->centre);
    // Both lookups give a negative piece outdoors, so this stops only plans that cross a piece's
    // border, leaving moveTarget untouched.
    if (FindBSPAtPoint(path->goal) != piece) return 0;
    BSPMap* map = piece >= 0 ? BSPMapTable[piece].map : nullptr;
    if (!map) return GRIDASTAR(mover, path, nullptr);
    const int r = PATHAI_PlanInside(mover, path, map);
    if (r == 2) return GRIDASTAR(mover, path, map);
    if (r != 0) return r;
    std::memcpy(path->moveTarget, path->goal, sizeof path->moveTarget);
    return 0;
}
