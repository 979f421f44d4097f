// Searches over the navigation points of a piece: the nearest usable point, A* between two
// points, the hidden-point flood, the flee walk and the away search. The scratch of every
// search lives in the points (open and closed bits, costs, parent, open list through point 0)
// and is reset at its start. Every search is bounded by the point count, so damaged costs
// (points far outside the piece, or not numbers) end in "no path", never in a loop.
#include <cmath>

#include "creatures/spawn_points.h"
#include "shell/game_math.h"
#include "shell/random.h"
#include "world/bsp.h"
#include "world/nav_points.h"
#include "world/path_ai_local.h"

namespace {

constexpr float kFirstThreshold = 1000000.0f;  // Manhattan distance a first candidate must beat
constexpr int kNearestCandidates = 3;
constexpr float kFloodSize = 512.0f;     // mover size of the three floods
constexpr float kFleeWalk = 18432.0f;    // length of the flee walk
constexpr float kAwayLimit = 32768.0f;   // a point this far along ends the away search at once
constexpr float kAwayLeast = 8192.0f;    // the away point must lie farther than this from A
constexpr float kFacingWindow = 224.0f;  // half the facing window of the away search (1024ths)
constexpr int kHiddenCandidates = 10;
constexpr uint16_t kScratchBits = NAVF_OPEN | NAVF_CLOSED;
constexpr uint16_t kFloodExcluded = NAVF_WAIT | NAVF_RESTRICTED | NAVF_NO_FLOOD | NAVF_NO_FLOOD2;

float Distance(const NavPoint& a, const NavPoint& b) {
    float dx = a.pos[0] - b.pos[0], dy = a.pos[1] - b.pos[1], dz = a.pos[2] - b.pos[2];
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

bool ClassAllows(const NavPoint& p) {
    if (p.flags & NAVF_SPECIAL) return !(gPathMoverClass & PATHCLASS_NO_SPECIAL);
    return !(gPathMoverClass & PATHCLASS_SPECIAL_ONLY);
}

bool FitsSize(const NavPoint& p, float size) { return p.sizeLimit == 0 || !(size > p.sizeLimit); }

// A bound on the expansions of one search: every point about four times over.
int ExpansionBound(const BSPMap* map) { return 4 * map->numNavPoints + 16; }

bool HasPoints(const BSPMap* map) { return map && map->navPoints && map->numNavPoints > 1; }

void ClearScratch(BSPMap* map) {
    for (int i = 0; i < map->numNavPoints; ++i) map->navPoints[i].flags &= static_cast<uint16_t>(~kScratchBits);
    map->navPoints[0].openNext = 0;
}

// Inserts before the first open point whose total is not below the new one's.
void InsertOpen(BSPMap* map, int index) {
    NavPoint* pts = map->navPoints;
    const float total = pts[index].total;
    int prev = 0, n = pts[0].openNext;
    for (int steps = 0; n && steps < map->numNavPoints; ++steps) {
        if (pts[n].total >= total) break;
        prev = n;
        n = pts[n].openNext;
    }
    pts[index].openNext = static_cast<uint16_t>(n);
    pts[prev].openNext = static_cast<uint16_t>(index);
    pts[index].flags |= NAVF_OPEN;
}

int PopOpen(BSPMap* map) {
    NavPoint* pts = map->navPoints;
    int first = pts[0].openNext;
    if (first) {
        pts[0].openNext = pts[first].openNext;
        pts[first].flags &= static_cast<uint16_t>(~NAVF_OPEN);
    }
    return first;
}

void StartSearch(BSPMap* map, int start, float total) {
    ClearScratch(map);
    NavPoint& s = map->navPoints[start];
    s.cost = 0;
    s.total = total;
    s.parent = 0;
    InsertOpen(map, start);
}

// Gives g the way through f when it is new or cheaper; `estimate` is added for the order.
// True when g took the new cost.
bool Relax(BSPMap* map, int f, int g, float estimate) {
    NavPoint& from = map->navPoints[f];
    NavPoint& p = map->navPoints[g];
    const float cost = from.cost + Distance(from, p);
    if ((p.flags & kScratchBits) && !(p.cost > cost)) return false;
    p.parent = static_cast<uint16_t>(f);
    p.cost = cost;
    p.total = cost + estimate;
    p.flags &= static_cast<uint16_t>(~NAVF_CLOSED);
    if (!(p.flags & NAVF_OPEN)) InsertOpen(map, g);
    return true;
}

void WriteOut(const BSPMap* map, int index, float* out) {
    const NavPoint& p = map->navPoints[index];
    out[0] = p.pos[0];
    out[1] = p.pos[1];
    out[2] = p.pos[2];
}

BSPMap* MapAt(const float* point) {
    int piece = FindBSPAtPoint(point);
    return piece >= 0 ? BSPMapTable[piece].map : nullptr;
}

}  // namespace

int NavPnt_Nearest(const BSPMap* map, const float* point) {
    if (!HasPoints(map)) return 0;
    int index[kNearestCandidates];
    float dist[kNearestCandidates];
    int count = 0;
    float threshold = kFirstThreshold;
    for (int i = 1; i < map->numNavPoints; ++i) {
        const NavPoint& p = map->navPoints[i];
        if (!ClassAllows(p)) continue;
        const float d =
            std::fabs(p.pos[0] - point[0]) + std::fabs(p.pos[1] - point[1]) + std::fabs(p.pos[2] - point[2]);
        if (d < threshold) {
            if (count == kNearestCandidates) {
                for (int k = 1; k < count; ++k) index[k - 1] = index[k], dist[k - 1] = dist[k];
                --count;
            }
            index[count] = i;
            dist[count++] = d;
            threshold = d;
        } else if (count < kNearestCandidates) {
            // After the last candidate whose distance is not below its own.
            int at = 0;
            for (int k = 0; k < count; ++k)
                if (!(dist[k] < d)) at = k + 1;
            for (int k = count; k > at; --k) index[k] = index[k - 1], dist[k] = dist[k - 1];
            index[at] = i;
            dist[at] = d;
            ++count;
        }
    }
    if (count == 0) return 0;
    for (int k = count - 1; k >= 0; --k)
        if (BSP_LineOfSight(map, point, map->navPoints[index[k]].pos)) return index[k];
    return index[count - 1];
}

int NavPnt_AStar(BSPMap* map, int start, int goal, float size) {
    if (!HasPoints(map) || start < 1 || start >= map->numNavPoints || goal < 1 || goal >= map->numNavPoints) return 0;
    NavPoint* pts = map->navPoints;
    StartSearch(map, start, Distance(pts[start], pts[goal]));
    const bool startRestricted = pts[start].flags & NAVF_RESTRICTED;
    for (int expansions = ExpansionBound(map); expansions > 0; --expansions) {
        const int f = PopOpen(map);
        if (!f) return 0;
        if (f == goal) return 1;
        for (uint16_t g : pts[f].links) {
            if (!g) break;
            const NavPoint& p = pts[g];
            if (!ClassAllows(p) || ((p.flags & NAVF_RESTRICTED) && !startRestricted) || !FitsSize(p, size)) continue;
            Relax(map, f, g, Distance(p, pts[goal]));
        }
        pts[f].flags |= NAVF_CLOSED;
    }
    return 0;
}

int NavPnt_FloodHidden(BSPMap* map, int start, float* out, NavHiddenTest hidden) {
    if (!HasPoints(map) || start < 1 || start >= map->numNavPoints) return 0;
    NavPoint* pts = map->navPoints;
    StartSearch(map, start, 0);
    int candidates[kHiddenCandidates];
    int count = 0;
    for (int expansions = ExpansionBound(map); expansions > 0; --expansions) {
        const int c = PopOpen(map);
        if (!c) break;
        const bool seen = !hidden(map, pts[c].pos);
        for (uint16_t g : pts[c].links) {
            if (!g) break;
            const NavPoint& p = pts[g];
            if ((p.flags & kFloodExcluded) || !FitsSize(p, kFloodSize)) continue;
            if (!seen && hidden(map, p.pos)) {
                candidates[count++] = g;
                if (count == kHiddenCandidates) {
                    WriteOut(map, candidates[Rand_Below(kHiddenCandidates)], out);
                    return 1;
                }
            }
            Relax(map, c, g, 0);
        }
        pts[c].flags |= NAVF_CLOSED;
    }
    if (count == 0) return 0;
    WriteOut(map, candidates[Rand_Below(static_cast<uint32_t>(count))], out);
    return 1;
}

int NavPnt_FloodTarget(const float* start, float* out, BSPMap* map) {
    gPathMoverClass = 0;
    gPathTallMover = 0;
    if (!HasPoints(map)) return 0;
    const int first = NavPnt_Nearest(map, start);
    if (!first) return 0;
    return NavPnt_FloodHidden(map, first, out, CheckSpawnPointHidden);
}

int NavPnt_FindFleePoint(const float* start, float* out, BSPMap* map, int moverClass) {
    gPathMoverClass = moverClass;
    gPathTallMover = 0;
    if (!HasPoints(map)) return 0;
    int cur = NavPnt_Nearest(map, start);
    if (!cur) return 0;
    NavPoint* pts = map->navPoints;
    ClearScratch(map);
    if (pts[cur].flags & NAVF_WAIT) return 0;
    pts[cur].flags |= NAVF_CLOSED;
    const bool startRestricted = pts[cur].flags & NAVF_RESTRICTED;
    float walked = 0;
    // Every step visits a new point, so the walk ends within the point count.
    for (;;) {
        int next[NAV_LINKS];
        int count = 0;
        for (uint16_t g : pts[cur].links) {
            if (!g) break;
            NavPoint& p = pts[g];
            if ((p.flags & (NAVF_WAIT | NAVF_NO_FLOOD | NAVF_NO_FLOOD2 | NAVF_CLOSED)) || !ClassAllows(p) ||
                ((p.flags & NAVF_RESTRICTED) && !startRestricted) || !FitsSize(p, kFloodSize))
                continue;
            p.flags |= NAVF_CLOSED;
            next[count++] = g;
        }
        if (count == 0) break;
        const int pick = next[Rand_Below(static_cast<uint32_t>(count))];
        walked += Distance(pts[cur], pts[pick]);
        cur = pick;
        if (walked > kFleeWalk) break;
    }
    WriteOut(map, cur, out);
    return 1;
}

int NavPnt_PathDistance(const float* a, const float* b, int unused) {
    (void)unused;
    BSPMap* map = MapAt(a);
    if (!HasPoints(map)) return 0;
    const float heading = HeadingTo(a, b);
    gPathMoverClass = 0;
    gPathTallMover = 0;
    const int start = NavPnt_Nearest(map, a);
    if (!start) return 0;
    NavPoint* pts = map->navPoints;
    StartSearch(map, start, 0);
    int best = 0;
    float bestCost = 0;
    for (int expansions = ExpansionBound(map); expansions > 0; --expansions) {
        const int c = PopOpen(map);
        if (!c) break;
        for (uint16_t g : pts[c].links) {
            if (!g) break;
            const NavPoint& p = pts[g];
            if ((p.flags & (NAVF_WAIT | NAVF_RESTRICTED | NAVF_NO_FLOOD2)) || !FitsSize(p, kFloodSize)) continue;
            const float turn = AngleDifference(HeadingTo(p.pos, a), heading);
            if (turn < -kFacingWindow || !(turn < kFacingWindow)) continue;
            if (!Relax(map, c, g, 0)) continue;
            if (p.cost > kAwayLimit) return g;
            if (p.cost > bestCost || (p.cost == bestCost && g == best)) {
                best = g;
                bestCost = p.cost;
            }
        }
        pts[c].flags |= NAVF_CLOSED;
    }
    if (!best) return 0;
    const float dx = pts[best].pos[0] - a[0], dz = pts[best].pos[2] - a[2];
    return std::sqrt(dx * dx + dz * dz) > kAwayLeast ? best : 0;
}
