// Segment traces through the spoke's world and the floor and liquid queries of a point. A
// segment that crosses the border of a piece's grid rectangle is cut there; the part inside
// runs through the piece's BSP traces, the part outside over the terrain.
#include "world/world_trace.h"

#include <cstring>

#include "shell/game_math.h"
#include "shell/spoke_state.h"
#include "world/bsp.h"
#include "world/terrain_services.h"
#include "world/world_collision.h"
#include "world/world_collision_local.h"

namespace {

TraceHitFlags ResultWord(int hit, bool crossing, bool piece) {
    return ((hit & BSPTRACE_VERTICAL) ? TRACE_VERTICAL_PLANE : 0) | (hit ? TRACE_STOPPED : 0) |
           (crossing ? TRACE_CROSSING : 0) | (piece ? TRACE_IN_PIECE : 0);
}

// The BSP trace of one leg in the map's local units; the hit bits (0 when nothing was traced).
// With `writeBack` the stop point always goes to `end`, else only on a hit.
int BspLeg(BSPMap* map, const float* from, float* end, int box, int hull, int mode, bool writeBack) {
    gBSPTraceMap = map;
    float ls[3], le[3];
    BSP_WorldToLocal(map, from, ls);
    BSP_WorldToLocal(map, end, le);
    if (Vec3_Equal(ls, le)) return 0;
    gBSPTraceMode = mode;
    const int bits = box ? BSP_TraceBox(map, ls, le, hull) : BSP_TracePoint(map, ls, le, hull);
    gBSPTraceMode = BSPMODE_SOLID;
    if (bits || writeBack) BSP_LocalToWorld(map, le, end);
    return bits;
}

enum class LegKind { kOutdoors, kInside, kLeaving, kEntering };

// The terrain leg from `from` to `to`; true when the trace ends here. `end` receives the stop.
bool TerrainLeg(const WorldGrid* grid, const float* from, const float* to, float* end, LegKind kind, bool pick,
                int* hit) {
    if (!gSpokeHasTerrain) return kind != LegKind::kEntering;
    float copy[3];
    Copy3(copy, to);
    const int r = TerrainMoveBlocked(grid, from, copy);
    if (r != 0) {
        Copy3(end, (!pick && (r & 2)) ? from : copy);
        *hit |= 2;
        gTraceHitKind = 2;
        return true;
    }
    if (kind == LegKind::kEntering) return false;
    Copy3(end, copy);
    return true;
}

TraceHitFlags TraceLegs(WorldGrid* grid, const float* start, float* end, int box, int hull, bool pick) {
    gTraceHitKind = 0;
    int hit = 0;
    BSPMap* mapS = WorldCollision_PieceMap(FindBSPAtPoint(start));
    BSPMap* mapE = WorldCollision_PieceMap(FindBSPAtPoint(end));
    if (mapS && mapE && mapS != mapE) return 0;
    const bool terrain = gSpokeHasTerrain != 0;
    const bool piece = mapS || mapE;
    bool crossing = false;
    float wanted[3], legStart[3];
    Copy3(wanted, end);
    Copy3(legStart, start);
    LegKind kind = LegKind::kOutdoors;
    BSPMap* map = mapS ? mapS : mapE;
    if (mapS && !mapE) {
        kind = LegKind::kLeaving;
        ClipToBSPRect(mapS, start, end);  // the exit point
        crossing = terrain;
    } else if (mapS) {
        kind = LegKind::kInside;
    } else if (mapE) {
        kind = LegKind::kEntering;
        ClipToBSPRect(mapE, end, legStart);  // the entry point
        crossing = terrain;
    }

    if (kind == LegKind::kOutdoors) {
        // Without terrain the end comes back unchanged.
        TerrainLeg(grid, start, wanted, end, kind, pick, &hit);
        return ResultWord(hit, crossing, piece);
    }
    if (kind == LegKind::kEntering && TerrainLeg(grid, start, legStart, end, kind, pick, &hit))
        return ResultWord(hit, crossing, piece);

    hit |= BspLeg(map, legStart, end, box, hull, pick ? BSPMODE_LEAVESOLID : BSPMODE_SOLID, false);
    if (hit) {
        gTraceHitKind = hit;
        return ResultWord(hit, crossing, piece);
    }
    if (kind == LegKind::kLeaving) {
        float exitPoint[3];
        Copy3(exitPoint, end);
        TerrainLeg(grid, exitPoint, wanted, end, kind, pick, &hit);
    }
    return ResultWord(hit, crossing, piece);
}

// The particle and effect traces: one BSP leg (the start's piece, else the outdoor piece of
// the end) and a terrain leg when the start is outdoors.
TraceHitFlags TraceTwin(WorldGrid* grid, const float* start, float* end, int box, int hull, int mode) {
    gTraceHitKind = 0;
    int hit = 0;
    BSPMap* map = WorldCollision_PieceMap(FindBSPAtPoint(start));
    const bool inPiece = map != nullptr;
    bool outdoor = false;
    if (!map) {
        map = WorldCollision_OutdoorPiece(grid, end);
        outdoor = map != nullptr;
    }
    if (map) {
        hit = BspLeg(map, start, end, box, hull, mode, true);
        gTraceHitKind = hit;
    }
    if (!inPiece && gSpokeHasTerrain) {
        ClampToTerrainGrid(grid, end, 0);
        if (TerrainMoveBlocked(grid, start, end)) {
            hit |= 2;
            gTraceHitKind = 2;
        }
    }
    return ResultWord(hit, outdoor, inPiece);
}

// Terrain water over the point: 1 with the surface height when the point lies below it.
int UnderTerrainWater(const float* point, float* height) {
    return WaterHeightAt(point, height) && point[1] < *height ? 1 : 0;
}

int PieceContents(const float* point) {
    BSPMap* map = WorldCollision_PieceMap(FindBSPAtPoint(point));
    return map ? BSP_PointContents(map, point) : CONTENTS_EMPTY;
}

}  // namespace

TraceHitFlags TraceWorld(WorldGrid* grid, const float* start, float* end, int box, int unused, int hull) {
    (void)unused;
    return TraceLegs(grid, start, end, box, hull, false);
}

TraceHitFlags TraceWorldPick(WorldGrid* grid, const float* start, float* end, int box, int unused, int hull) {
    (void)unused;
    return TraceLegs(grid, start, end, box, hull, true);
}

TraceHitFlags TraceWorldParticle(WorldGrid* grid, const float* start, float* end, int box, int unused, int hull) {
    (void)unused;
    return TraceTwin(grid, start, end, box, hull, BSPMODE_NONEMPTY);
}

TraceHitFlags TraceWorldEffect(WorldGrid* grid, const float* start, float* end, int box, int unused, int hull) {
    (void)unused;
    return TraceTwin(grid, start, end, box, hull, BSPMODE_LEAVELIQUID);
}

int PointInLiquid(const float* point) {
    if (gSpokeHasTerrain) {
        float h = 0;
        return UnderTerrainWater(point, &h);
    }
    const int c = PieceContents(point);
    return (c == CONTENTS_WATER || c == CONTENTS_LIQUID2) ? 1 : 0;
}

int GetLiquidAtPoint(const float* point, float* height) {
    if (gSpokeHasTerrain) {
        float copy[3];
        Copy3(copy, point);
        return UnderTerrainWater(copy, height);
    }
    const int c = PieceContents(point);
    if (c != CONTENTS_WATER && c != CONTENTS_LIQUID2) return 0;
    *height = BSP_FloorHeight(point);
    return c == CONTENTS_WATER ? 1 : 2;
}
