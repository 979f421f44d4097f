// Spawn bookkeeping: the counts of spawned creatures and companions, the party member a spawn
// is aimed at, and the settling of a new creature among the other entities.
#include "characters/party_roster.h"
#include "characters/pc_record.h"
#include "creatures/creature_lifecycle.h"
#include "creatures/monster_data.h"
#include "creatures/monster_records.h"
#include "creatures/spawning.h"
#include "creatures/summoning.h"
#include "objects/creature_placement.h"
#include "objects/gobj.h"
#include "objects/object_grid.h"
#include "shell/random.h"

namespace {
constexpr float kSettleRange = 2048.0f;
}

SpawnCounts gSpawnCounts;

// Starts from zero on each call, so the counts are only as fresh as the last call. Each spawned
// row is either special or hostile, and one without a record counts as hostile. The companion and
// ambient counts are separate, so a row with several flags adds to several.
void CountSpawnedMonsters() {
    gSpawnCounts = {};
    for (int row = kPartyRows; row < gMonsterCount && row < MAX_MONSTER; ++row) {
        const MonsterData& m = Monster[row];
        if (!m.inUse) continue;
        if (m.flags & MONF_SPAWNED) {
            ++gSpawnCounts.spawned;
            if (m.rec && (m.rec->data.recordFlags & MONREC_SPECIAL))
                ++gSpawnCounts.spawnedSpecial;
            else
                ++gSpawnCounts.spawnedHostile;
        }
        if (m.flags & MONF_COMPANION) ++gSpawnCounts.companions;
        if (m.flags & MONF_AMBIENT) ++gSpawnCounts.ambient;
    }
}

// Status 11 of a companion holds its master's row plus one: master 2 is matched by the value 3. A
// master of -1 counts the companions of all party rows.
int CountSummons(int master) {
    int count = 0;
    for (int row = kPartyRows; row < gMonsterCount && row < MAX_MONSTER; ++row) {
        const MonsterData& m = Monster[row];
        if (!m.inUse || !(m.flags & MONF_COMPANION)) continue;
        const int32_t side = m.statuses[11].value;
        if (master == -1 ? (side >= 1 && side <= kPartyRows) : side == master + 1) ++count;
    }
    return count;
}

// Collects the members who are in use and alive by their hero record, then draws one with equal
// chance. The fallback is returned unchecked when nobody qualifies.
int PickSpawnPC(int fallback) {
    int rows[kMaxPartyRows];
    int n = 0;
    for (int i = 0; i < gPartyCount && i < kMaxPartyRows; ++i) {
        const int row = gPartyList[i];
        if (Monster_RowInTable(row) && row < kPartySize && Monster[row].inUse && gPCData[row].lifeState == LIFE_ACTIVE)
            rows[n++] = row;
    }
    return n ? rows[Rand_Below(static_cast<uint32_t>(n))] : fallback;
}

void SettleSpawnedMonster(int row) {
    MonsterData& m = Monster[row];
    if (!m.obj) return;
    // The body leaves the object grid while its height is settled, so it is not listed there as an
    // obstacle to itself. It is linked again afterwards, under the position the row then has.
    OLIST_Unlink(m.obj);
    GOBJ_SetPosition(m.obj, m.position);
    SettleCreatureHeight(row, kSettleRange, kSettleRange);
    ADDOLIST(m.obj, m.position);
    GOBJ_SetPosition(m.obj, m.position);
    SyncMonsterObject(row);
}
