// What the spawners share: the registration of a new creature and the test of a grid cell.
#pragma once

#include <cstdint>

struct BSPMap;

// Creatures spawned in spokes 0..3 are recorded in the terrain object list.
bool SpawnInTerrainList();
// The last steps of every spawn: the row's flag, its terrain object record (kind `listFlags`,
// creation flags `createFlags`) and its announcement to the peers.
void RegisterSpawn(int row, uint32_t flag, int number, int variant, int listFlags, int createFlags, const float* point,
                   const float* angles);
// The point of grid cell `cell` around `centre` at `spacing`, at the centre's height; unless
// `noDrop` it is raised by 512 and dropped to the floor.
void SpawnCellPoint(const float* centre, int cell, float spacing, bool noDrop, float* out);
// 1 when a creature may stand at the cell point: clear for 544 units in `map` and wet or dry as
// `water` asks.
bool SpawnCellGood(const float* point, BSPMap* map, int water);
// The monster record of `number` when the record file holds it; null (logged) otherwise.
const struct MonRec* SpawnRecord(int number);
