// Zone lookup: the monster set of a point, from spoke 0's terrain blocks or the spoke's rows of
// the spawn-zone table, and the event code's changes to those rows.
#include <cmath>

#include "creatures/spawn_tables.h"
#include "shell/debug_log.h"
#include "shell/spoke.h"
#include "world/bsp.h"

namespace {

// Finds the monster set that applies at a point, and lets event code change the sets in the zone
// table. Spoke 0 is answered from its block grid and reaches the table only outside that grid,
// while spoke 1 gives 0. Changes are written into the rows themselves, so later lookups see them.
constexpr int kBlockCells = 128;  // 1024-unit cells of a terrain block
constexpr float kZoneUnit = 1024.0f;

bool PieceUsable(int piece) {
    return piece >= 0 && piece < MAX_BSP_PIECES && piece < gBSPCount && BSPMapTable[piece].map;
}

bool InZoneBox(const SpawnZone& z, int piece, const float* p) {
    for (int axis = 0; axis < 3; ++axis) {
        const float shift = piece >= 0 ? BSPMapTable[piece].map->origin[axis] : 0.0f;
        const float lo = z.boxMin[axis] * kZoneUnit + shift, hi = z.boxMax[axis] * kZoneUnit + shift;
        // The upper face is excluded, so two boxes that share a face never both claim a point.
        if (!(lo <= p[axis] && p[axis] < hi)) return false;
    }
    return true;
}

}  // namespace

int GetSpawnZoneSet(const float* p, int piece) {
    if (gSpokeNumber == 0) {
        // An x of 300,000 is cell 292, and 292 / 128 gives block 2.
        const int bx = static_cast<int>(std::trunc(p[0] / kZoneUnit)) / kBlockCells;
        const int bz = static_cast<int>(std::trunc(p[2] / kZoneUnit)) / kBlockCells;
        if (bx >= 0 && bx < kTerrainBlockSide && bz >= 0 && bz < kTerrainBlockSide)
            return gTerrainBlockZones[(kTerrainBlockSide - 1 - bz) * kTerrainBlockSide + bx];
    }
    if (gSpokeNumber == 1) return 0;
    int set = 0;
    for (const SpawnZone* z = gSpawnZones; z->spoke != -1; ++z) {
        if (z->spoke != gSpokeNumber) continue;
        if (!z->boxFlag) {
            // A row without a box only sets the fallback: the last match wins, and a later boxed
            // hit still overrides it.
            if (z->piece == piece || z->piece == -1) set = z->set;
            continue;
        }
        // For a boxed row -1 means outdoors, not every piece, because the match must be exact.
        if (z->piece != piece || (piece >= 0 && !PieceUsable(piece))) continue;
        if (InZoneBox(*z, piece, p)) return z->set;
    }
    return set;
}

void SetSpawnZoneState(int set, int key) {
    if (set < 0 || set >= kZoneMonsterSets) {
        DebugLog("SetSpawnZoneState: no monster set %d", set);
        return;
    }
    for (SpawnZone* z = gSpawnZones; z->spoke != -1; ++z)
        if (z->spoke == gSpokeNumber && (key == -1 || z->piece == key)) z->set = set;
}

int CountSpawnZones() {
    int n = 0;
    while (gSpawnZones[n].spoke != -1) ++n;
    return n;
}
