/*
 * Shared steps of the spawners: turning a grid cell into a point, testing that point, fetching a
 * creature's record and registering the finished creature. SpawnCellPoint writes the point that
 * SpawnCellGood can then judge. RegisterSpawn sets the flag first and announces the row last, so
 * the row must already be filled in.
 */
#include "creatures/spawn_common.h"

#include "creatures/monster_data.h"
#include "creatures/monster_records.h"
#include "creatures/spawn_points.h"
#include "creatures/spawn_tables.h"
#include "net/creature_messages.h"
#include "shell/debug_log.h"
#include "shell/game_math.h"
#include "shell/spoke.h"
#include "world/bsp.h"
#include "world/terr_objects.h"

namespace {
constexpr int kTerrainListSpokes = 4;
constexpr int kTerrainListCreature = 3;
constexpr float kCellRaise = 512.0f;
}  // namespace

bool SpawnInTerrainList() { return gSpokeNumber >= 0 && gSpokeNumber < kTerrainListSpokes; }

void RegisterSpawn(int row, uint32_t flag, int number, int variant, int listFlags, int createFlags, const float* point,
                   const float* angles) {
    Monster[row].flags |= flag;
    if (SpawnInTerrainList())
        TerrQuad_AddListObject(kTerrainListCreature, row, 0, number, variant, listFlags, createFlags, point, angles);
    NetMsg_NEWMONS(row);
}

// Cells run along x first, then z. With a spacing of 100, column 0 lies 200 below the centre,
// column 2 level with it and column 3 100 above.
void SpawnCellPoint(const float* centre, int cell, float spacing, bool noDrop, float* out) {
    const int column = cell % kSpawnGridSide, line = cell / kSpawnGridSide;
    out[0] = centre[0] + spacing * static_cast<float>(column) - 2.0f * spacing;
    out[1] = centre[1];
    out[2] = centre[2] + spacing * static_cast<float>(line) - 2.0f * spacing;
    if (noDrop) return;
    out[1] += kCellRaise;
    DropPointToFloor(gWorldGrid, out, 0.0f);
}

bool SpawnCellGood(const float* point, BSPMap* map, int water) {
    return CheckSpawnPointClear(point, map, kSpawnClearRadius) && IsPointInWater(point) == water;
}

// Numbers of 0 or less never reach the record file. Callers must be ready for null.
const MonRec* SpawnRecord(int number) {
    if (number > 0 && MonRec_CanLoad(number)) return LoadMonRec(number);
    DebugLog("SPAWN: monster %d has no record", number);
    return nullptr;
}
