// Spawning: monster groups made by random encounters and event code, single spawns, the spawn
// bookkeeping and the preloading of the monster models an area may need. All of it makes
// creatures only in single player or on the host.
#pragma once

#include <cstdint>

// Creation flags of the spawns (CreateMonster).
constexpr int kSpawnNoFloorDrop = 0x8;
constexpr int kSpawnDormant = 0x10;
constexpr int kSpawnNoWakeAlert = 0x20;
constexpr int kSpawnDormantAnywhere = 0x40;

// GenerateEncounter's placement flags: nonzero gives the point; bit 1 keeps points off the floor.
constexpr int kPlaceGiven = 0x1;
constexpr int kPlaceNoDrop = 0x2;

constexpr int kMaxSpawned = 24;     // more spawned creatures stop encounters
constexpr int kMaxCompanions = 16;  // more companions stop summoning

struct SpawnCounts {
    int32_t spawned;         // rows with flag 0x4000000
    int32_t spawnedSpecial;  // spawned rows whose record has flag 0x800000
    int32_t spawnedHostile;  // the other spawned rows
    int32_t companions;      // rows with flag 0x8000000
    int32_t ambient;         // rows with flag 0x10000000
};
extern SpawnCounts gSpawnCounts;

// Recounts gSpawnCounts over the monster rows in use.
void CountSpawnedMonsters();
// A random party member in use and alive, or `fallback` when there is none.
int PickSpawnPC(int fallback);
// Re-seats new creature `row` on the floor among the other entities and relinks its body.
void SettleSpawnedMonster(int row);

// Makes one or more groups around party row `row`: at `point` when `placement` is nonzero,
// else at a point found from the row (the point is written back). `number` -1 rolls the
// monster from the encounter tables; `flags` are creation flags; `limit` bounds the grid steps
// (1..25, else 25); `total` (0..25) is the number to make, 0 leaving it to the group rules.
void GenerateEncounter(int row, float* point, int placement, int number, int flags, int limit, int total);
// One monster at a tested point (clear for `radius`, outside the no-spawn boxes): the new row,
// or -1. A `sound` above 0 plays at the point.
int SpawnMonsterAt(int target, const float* point, const float* angles, int number, float radius, int flags, int sound,
                   int variant);
// One monster exactly at the point, without tests: the new row, -1 when none was made, 0 on a
// network joiner.
int SpawnMonster(int target, const float* point, const float* angles, int number, int variant);

// Loads the models of terrain block `block`'s monster set and of the water set.
void Preload_Terrain_Block_Monsters(int block);
// Loads the models of the monster sets of the spoke's zones and its water set (spokes 4 up).
void PreloadSpokeMonsters(int spoke);
