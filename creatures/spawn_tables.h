// The encounter tables: which monster set lives in which spoke, BSP piece and terrain block,
// the monster sets themselves (land and water), and the placement grid of a group.
#pragma once

#include <cstdint>

constexpr int kSpawnZoneRows = 64;  // rows before the end row
constexpr int kZoneMonsterSets = 46;
constexpr int kSetGroups = 6;
constexpr int kSetTiers = 3;
constexpr int kWaterSetRows = 3;
constexpr int kWaterSetGroups = 4;
constexpr int kTerrainBlockSide = 16;
constexpr int kTerrainBlocks = kTerrainBlockSide * kTerrainBlockSide;
constexpr int kSpawnGridCells = 25;
constexpr int kSpawnGridSide = 5;

// One row of the spawn-zone table (ten signed 32-bit values).
struct SpawnZone {
    int32_t spoke;      // -1 ends the table
    int32_t piece;      // BSP piece index, -1 for every place of the spoke
    int32_t set;        // monster set 1..45, 0 for no encounters
    int32_t boxFlag;    // nonzero: only inside the box
    int32_t boxMin[3];  // units of 1024, relative to the piece's origin for a piece of 0 or more
    int32_t boxMax[3];
};
static_assert(sizeof(SpawnZone) == 40);

extern SpawnZone gSpawnZones[kSpawnZoneRows + 1];
extern const int16_t gZoneMonsterSets[kZoneMonsterSets][kSetGroups][kSetTiers];
extern const int16_t gWaterMonsterSets[kWaterSetRows][kWaterSetGroups][kSetTiers];
// Spoke 0's monster set per terrain block; entry (15 - z block) x 16 + x block.
extern const int32_t gTerrainBlockZones[kTerrainBlocks];
// The order in which the cells of the 5 x 5 placement grid are tried: a spiral from the centre.
extern const int32_t gSpawnGridOrder[kSpawnGridCells];

// The cells of the placement grid of one generator or summoning call: the row placed in each
// (0 free) and the steps taken along the order.
struct SpawnGrid {
    int32_t cells[kSpawnGridCells];
    int32_t step;
};
extern SpawnGrid gSpawnGrid;
void SpawnGrid_Reset();

// The tier of a roll below 100: 0 below 60, 1 below 90, else 2.
int SpawnTierOfRoll(int roll);
// The water-set row of a spoke.
int WaterSetRow(int spoke);

// The monster set at a point of BSP piece `piece` (-1 outdoors) in the current spoke.
int GetSpawnZoneSet(const float* point, int piece);
// Gives set `set` to the current spoke's rows of piece `key`, or to all of them with key -1.
void SetSpawnZoneState(int set, int key);
// The rows of gSpawnZones before its end row.
int CountSpawnZones();
