// The clear-point test: inside the world, in a piece's empty space, clear of the large terrain
// props and of the creatures and props of the object grid around the point.
#include <cmath>

#include "creatures/monster_data.h"
#include "creatures/spawn_points.h"
#include "objects/gobj.h"
#include "objects/object_defs.h"
#include "objects/object_grid.h"
#include "objects/player_object_services.h"
#include "render/height_grid.h"
#include "shell/spoke.h"
#include "world/bsp.h"
#include "world/terr_objects.h"

namespace {

constexpr float kFootprintCell = 576.0f;
constexpr float kReachBelow = 2048.0f;  // how far below a blocker's base a point is still blocked
constexpr float kReachAbove = 32.0f;
constexpr uint32_t kPropRecFootprintOnly = 0x8000000;  // only the footprint's cells block
constexpr int kTerrainRuleSpokes = 4;                  // spokes 0..3 test the big terrain props

int Cell(float v) { return static_cast<int>(v / kFootprintCell); }

bool BoxReaches(const GOBJ* obj, const float* p, float r) {
    const float* b = obj->box;
    return p[0] + r >= b[0] && p[0] - r <= b[3] && p[1] + kReachBelow >= b[1] && p[1] <= b[4] + kReachAbove &&
           p[2] + r >= b[2] && p[2] - r <= b[5];
}

uint32_t PropRecordFlags(const GOBJ* obj) {
    const int index = ObjTag_ToWorldIndex(obj->tag);
    return index >= 0 ? PropRec_Flags(gTerrObjRecNo[index]) : 0u;
}

// A prop with a footprint whose box reaches the point blocks unless its record lets only the
// footprint's cells count and those are free.
bool FootprintPropBlocks(const GOBJ* obj, const float* p, float r) {
    if (!BoxReaches(obj, p, r)) return false;
    return !(PropRecordFlags(obj) & kPropRecFootprintOnly) || FootprintClear(obj, p, r) != 1;
}

bool ObjectBlocks(const GOBJ* obj, const float* p, float r) {
    if ((obj->tag & OBJTAG_ITEM) || obj->radius < 1.0f) return false;
    if (ObjTag_IsCreature(obj->tag)) {
        const int row = ObjTag_ToRow(obj->tag);
        if (!Monster_RowInTable(row) || !Monster[row].inUse || Monster[row].lifeState >= LIFE_DEAD) return false;
    }
    if ((obj->tag & OBJTAG_PROP) && obj->pathMap) return FootprintPropBlocks(obj, p, r);
    const float dx = p[0] - obj->base[0], dz = p[2] - obj->base[2];
    const float reach = std::trunc(r + obj->radius);
    if (std::sqrt(dx * dx + dz * dz) >= reach) return false;
    const float top = obj->base[1] + std::trunc(2.0f * obj->halfHeight) + kReachAbove;
    return p[1] > obj->base[1] - kReachBelow && p[1] < top;
}

}  // namespace

int FootprintClear(const GOBJ* obj, const float* p, float r) {
    const ModelHeightGrid* grid = obj->pathMap;
    if (!grid) return -1;
    const int ownX = Cell(obj->base[0]), ownZ = Cell(obj->base[2]);
    for (int cx = Cell(p[0] - r); cx <= Cell(p[0] + r); ++cx) {
        const int col = grid->x0 + (cx - ownX);
        if (col < 0 || col >= grid->countX) continue;
        for (int cz = Cell(p[2] - r); cz <= Cell(p[2] + r); ++cz) {
            const int row = grid->z0 + (cz - ownZ);
            if (row >= 0 && row < grid->countZ && grid->blocked[col][row]) return 0;
        }
    }
    return 1;
}

int TerrainObjectsClear(const float* p, float r) {
    for (const GOBJ* obj : gBigTerrObj) {
        if (!obj || obj->kind != 0 || !(obj->tag & OBJTAG_PROP)) continue;
        if (!BoxReaches(obj, p, r)) continue;
        const bool footprintOnly = obj->pathMap && (PropRecordFlags(obj) & kPropRecFootprintOnly);
        if (!footprintOnly || FootprintClear(obj, p, r) != 1) return 0;
    }
    return 1;
}

int CheckSpawnPointClear(const float* p, BSPMap* map, float r) {
    if (!map) {
        const int cx = static_cast<int>(std::trunc(p[0])) / 1024, cz = static_cast<int>(std::trunc(p[2])) / 1024;
        if (!gWorldGrid || cx < 0 || cz < 0 || cx >= gWorldGrid->width || cz >= gWorldGrid->depth) return 0;
    }
    const int piece = FindBSPAtPoint(p);
    if (piece >= 0) {
        float local[3];
        if (BSPMapTable[piece].map != map || !BSP_PointInEmpty(map, BSP_WorldToLocal(map, p, local), 0, 0)) return 0;
    } else if (map) {
        return 0;
    }
    if (gSpokeNumber >= 0 && gSpokeNumber < kTerrainRuleSpokes && !TerrainObjectsClear(p, r)) return 0;
    int cellX = 0, cellZ = 0;
    if (!OLIST_CellOf(p, &cellX, &cellZ)) return 1;  // no object lies outside the grid
    const bool free = OLIST_ForCells(cellX - 1, cellX + 1, cellZ - 1, cellZ + 1,
                                     [&](const GOBJ* obj) { return !ObjectBlocks(obj, p, r); });
    return free ? 1 : 0;
}
