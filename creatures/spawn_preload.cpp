// Preloading the monster models an area may spawn, so that spawning does not load during play.
#include <cstdio>

#include "creatures/creature_lifecycle.h"
#include "creatures/spawn_common.h"
#include "creatures/spawn_tables.h"
#include "creatures/spawning.h"
#include "shell/status_message.h"

namespace {

// Loads monster models ahead of play for one terrain block or for the zones of a whole spoke. Both
// routes come down to set numbers, walk each set's groups and tiers to single monster numbers, and
// finish with a row of water monsters. Spokes 0 to 3 get nothing from the spoke route.
constexpr int kTerrainRuleSpokes = 4;
constexpr int kCommonWaterRow = 2;

void PreloadNumber(int number) {
    // Entries of 0 or less and numbers without a spawn record are passed over, so tables may hold
    // empty places.
    if (number > 0 && SpawnRecord(number)) PreloadMonsterModel(number);
}

void PreloadSet(int set) {
    if (set < 0 || set >= kZoneMonsterSets) return;
    for (const auto& group : gZoneMonsterSets[set])
        for (int16_t number : group) PreloadNumber(number);
}

void PreloadWaterRow(int row) {
    for (const auto& group : gWaterMonsterSets[row])
        for (int16_t number : group) PreloadNumber(number);
}

}  // namespace

void Preload_Terrain_Block_Monsters(int block) {
    const int x = block % kTerrainBlockSide, zRow = kTerrainBlockSide - 1 - block / kTerrainBlockSide;
    if (block < 0 || x < 0 || x >= kTerrainBlockSide || zRow < 0 || zRow >= kTerrainBlockSide) {
        char text[96];
        std::snprintf(text, sizeof text, "Preload_Terrain_Block_Monsters INVALID BLOCK INDEX [%d][%d]", x, zRow);
        ShowStatusMessage(text, 0);  // shown without holding the world for Enter
        return;
    }
    // The two flips of z cancel out: block 35 gives x 3 and zRow 13, and (15 - 13) x 16 + 3 is 35
    // again.
    PreloadSet(gTerrainBlockZones[(kTerrainBlockSide - 1 - zRow) * kTerrainBlockSide + x]);
    PreloadWaterRow(kCommonWaterRow);
}

void PreloadSpokeMonsters(int spoke) {
    if (spoke >= 0 && spoke < kTerrainRuleSpokes) return;
    for (const SpawnZone* z = gSpawnZones; z->spoke != -1; ++z)
        if (z->spoke == spoke) PreloadSet(z->set);
    PreloadWaterRow(WaterSetRow(spoke));
}
