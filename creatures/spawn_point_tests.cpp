// The box, water and sight tests of a spawn point.
#include <cmath>
#include <cstring>

#include "creatures/monster_data.h"
#include "creatures/spawn_points.h"
#include "objects/gobj.h"
#include "shell/spoke.h"
#include "shell/spoke_state.h"
#include "world/bsp.h"
#include "world/bsp_draw.h"
#include "world/world_collision.h"

namespace {

// Judges a spawn position by forbidden box, by water and by sight. Both box queries share one
// table walk that filters on the current spoke and on an exact piece match, so a row of piece -1
// applies only when the caller's piece is -1 too. The sight test runs the clearance check first,
// then looks for a single party row that sees the point.
constexpr float kBoxUnit = 1024.0f;
constexpr float kSightRange = 28672.0f;

bool PieceLoaded(int piece) { return piece < MAX_BSP_PIECES && piece < gBSPCount && BSPMapTable[piece].map; }

int InBoxOf(const SpawnBox* table, int piece, const float* p) {
    // An unloaded piece has no origin to add, so it leaves here before the loop reads through its
    // map pointer.
    if (piece >= 0 && !PieceLoaded(piece)) return 0;
    for (const SpawnBox* b = table; b->spoke != -1; ++b) {
        if (b->spoke != gSpokeNumber || b->piece != piece) continue;
        bool inside = true;
        for (int axis = 0; axis < 3 && inside; ++axis) {
            const float shift = piece >= 0 ? BSPMapTable[piece].map->origin[axis] : 0.0f;
            // The low side is inside and the high side is not: minimum 970 and maximum 1150
            // outdoors cover 993,280 up to, but not including, 1,177,600.
            const float lo = b->minimum[axis] * kBoxUnit + shift, hi = b->maximum[axis] * kBoxUnit + shift;
            inside = lo <= p[axis] && p[axis] < hi;
        }
        if (inside) return 1;
    }
    return 0;
}

}  // namespace

const SpawnBox gNoSpawnBoxes[] = {
    {0, -1, {970, -32, 1182}, {1150, 32, 1338}},
    {45, 1, {12.5f, -2, -49}, {24, 10, -22}},
    {-1, 0, {}, {}},
};

const SpawnBox gNoEncounterBoxes[] = {
    {0, -1, {1044, -32, 1441}, {1076, 32, 1473}},
    {0, -1, {990, -32, 1308}, {1070, 32, 1356}},
    {0, -1, {0, -32, 592}, {160, 32, 728}},
    {0, -1, {1036, -32, 1839}, {1068, 32, 1871}},
    {-1, 0, {}, {}},
};

int InNoSpawnBox(int piece, const float* p) { return InBoxOf(gNoSpawnBoxes, piece, p); }

int InNoEncounterBox(const float* p) { return InBoxOf(gNoEncounterBoxes, FindBSPAtPoint(p), p); }

int IsPointInWater(const float* p) {
    if (gSpokeHasTerrain) {
        float surface = 0.0f;
        return PointUnderWater(p, &surface) ? 1 : 0;
    }
    const int piece = FindBSPAtPoint(p);
    return piece >= 0 && BSP_PointContents(BSPMapTable[piece].map, p) == CONTENTS_WATER ? 1 : 0;
}

int CheckSpawnPointHidden(BSPMap* map, const float* p) {
    if (!CheckSpawnPointClear(p, map, kSpawnClearRadius)) return 0;
    if (!map) return 1;
    for (int row = 0; row < kPartyRows; ++row) {
        const MonsterData& m = Monster[row];
        if (!m.inUse || m.lifeState >= LIFE_DEAD || !m.obj) continue;
        const float dx = m.obj->base[0] - p[0], dy = m.obj->base[1] - p[1], dz = m.obj->base[2] - p[2];
        if (dx * dx + dy * dy + dz * dz >= kSightRange * kSightRange) continue;
        float seen[3];
        // A copy is clipped, so pulling the end of the line into the map cannot move the creature
        // itself.
        std::memcpy(seen, m.position, sizeof seen);
        ClipToBSPRect(map, p, seen);
        if (BSP_LineOfSight(map, p, seen)) return 0;
    }
    return 1;
}
