// The group generator: one or more groups of monsters placed on the 5 x 5 grid around an
// encounter point, with weighted rolls of the monster, the number of groups and their sizes,
// and follow-up groups chained by the monster records.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "characters/party_roster.h"
#include "characters/pc_record.h"
#include "creatures/monster_data.h"
#include "creatures/monster_records.h"
#include "creatures/spawn_common.h"
#include "creatures/spawn_points.h"
#include "creatures/spawn_tables.h"
#include "creatures/spawning.h"
#include "creatures/summoning.h"
#include "net/net_state.h"
#include "objects/object_create.h"
#include "shell/config.h"
#include "shell/game_math.h"
#include "shell/random.h"
#include "shell/spoke.h"
#include "world/bsp.h"
#include "world/path_ai.h"

namespace {

// Fills the cells around a point with monsters, one group after another, and only where the world
// authority lies. One Encounter record carries the call's choices (place, map, facing, flags,
// limits, count made) from step to step, while the shared spawn grid holds the cell cursor and the
// taken cells. The place is settled first, because the water test, the monster table and the cell
// tests read it. Leaders and followers then draw on the same cursor, which moves only forward. The
// call ends when steps, numbers or named successors run out, and the creatures already made stay.
constexpr int kMaxGridSteps = 25;
constexpr int kGroupCap = 12;
constexpr float kSpacing = 1280.0f;
constexpr float kWideSpacingMargin = 256.0f;
constexpr int kLargeGroupKind = 21;  // a model kind that comes one more to a group
constexpr int kMaxSpecial = 2;
constexpr int kExperiencePerCap = 500;
constexpr int kWaterSpokes[] = {0, 1, 44, 45, 47, 48, 49};
constexpr int kTerrainRuleSpokes = 4;

struct Encounter {
    int row;
    float point[3];
    int piece;
    BSPMap* map;
    bool noDrop;
    int flags;
    int limit;
    int total;
    float spacing;
    float angles[3];
    int water;
    int made;
    int target;
};

bool WaterSpoke() {
    return std::find(std::begin(kWaterSpokes), std::end(kWaterSpokes), gSpokeNumber) != std::end(kWaterSpokes);
}

// Step 2: where the encounter stands and which way its creatures face; false to give up.
bool ChoosePoint(Encounter& e, const float* given, int placement) {
    const MonsterData& m = Monster[e.row];
    int angle = static_cast<int>(m.angles[1]);
    if (placement) {
        std::memcpy(e.point, given, sizeof e.point);
        e.piece = FindBSPAtPoint(e.point);
    } else {
        e.flags &= ~kSpawnDormantAnywhere;
        e.piece = FindBSPAtPoint(m.position);
        if (e.piece >= 0) {
            if (!NavPnt_FloodTarget(m.position, e.point, BSPMapTable[e.piece].map)) return false;
            angle = AngleFromDelta(static_cast<int32_t>(m.position[0]), static_cast<int32_t>(m.position[2]),
                                   static_cast<int32_t>(e.point[0]), static_cast<int32_t>(e.point[2]));
        } else if (!FindRingSpawnPoint(e.row, e.point, &angle, 0)) {
            return false;
        }
    }
    if (InNoSpawnBox(e.piece, e.point)) return false;
    e.map = e.piece >= 0 ? BSPMapTable[e.piece].map : nullptr;
    e.angles[0] = e.angles[2] = 0.0f;
    // 1024 units make a full turn: the angle is turned by half and wrapped into 0..1023. The added
    // 1024 handles negative remainders, so 100 gives -412 and then 612.
    e.angles[1] = static_cast<float>(((angle - 512) % 1024 + 1024) % 1024);
    return true;
}

// Step 5: the monster of the tables for the encounter point; 0 for none.
int RollMonster(const Encounter& e, int tier) {
    if (e.water) {
        const int group = static_cast<int>(Rand_Below(kWaterSetGroups));
        return gWaterMonsterSets[WaterSetRow(gSpokeNumber)][group][tier];
    }
    const int set = GetSpawnZoneSet(e.point, e.piece);
    if (set < 1 || set >= kZoneMonsterSets) return 0;
    const int group = static_cast<int>(Rand_Below(kSetGroups));
    return gZoneMonsterSets[set][group][tier];
}

// Step 8: how many groups beyond the first.
int RollGroupCount(int placement, int members) {
    int d = Rand_Below(3) != 0 ? 1 : 0;
    if (Rand_Below(10) == 0 || (placement && Rand_Below(100) > 90)) ++d;
    if (members > 1) d += static_cast<int>(Rand_Below(2));
    if (members > 2 && Rand_Below(2) != 0) d += static_cast<int>(Rand_Below(2));
    if (members > 4 && Rand_Below(2) != 0) d += static_cast<int>(Rand_Below(2));
    if (gCreatureStrength < 1.0f)
        d /= 2;
    else if (gCreatureStrength > 1.0f)
        d += 1;
    return d;
}

// Step 9: the most creatures the call may make without a wanted total.
int GroupCap(int row, bool largeKind) {
    int cap = kGroupCap;
    if (gSpokeNumber == 0 && row < kPartySize && gPCData[row].level <= 2) {
        const PCRecord& pc = gPCData[row];
        int c = pc.level + static_cast<int>(Rand_Below(2));
        if (pc.experience / kExperiencePerCap > 0) c += pc.experience / kExperiencePerCap;
        c += static_cast<int>(Rand_Below(static_cast<uint32_t>(std::max(gPartyCount, 0))));
        if (gCreatureStrength > 1.0f) ++c;
        c = std::max(c, 1);
        if (c < kGroupCap) cap = c;
    }
    if (largeKind && cap < kGroupCap) ++cap;
    return cap;
}

// Finds the next good cell for a leader from the current step; false when the step limit is
// reached.
bool NextLeaderCell(const Encounter& e, float* point, int* cell) {
    while (gSpawnGrid.step < e.limit) {
        *cell = gSpawnGridOrder[gSpawnGrid.step];
        if (!gSpawnGrid.cells[*cell]) {
            SpawnCellPoint(e.point, *cell, e.spacing, e.noDrop, point);
            if (SpawnCellGood(point, e.map, e.water)) return true;
        }
        ++gSpawnGrid.step;
    }
    return false;
}

// Makes one creature of the encounter in `cell` at `point`, aimed at `target`.
int MakeCreature(Encounter& e, int number, int cell, const float* point, int d) {
    // The scale is raised for this one creation by 0 to d tenths, so d = 3 adds up to 0.3, and is
    // put back at once so that later creations don't inherit it.
    gDifficultyScale = gCreatureStrength + 0.1f * static_cast<float>(Rand_Below(static_cast<uint32_t>(d + 1)));
    const int row = CreateMonsterObject(number, point, e.angles, e.target, e.flags | kSpawnDormant, 0);
    gDifficultyScale = gCreatureStrength;
    SettleSpawnedMonster(row);
    RegisterSpawn(row, MONF_SPAWNED, number, 0, 2, e.flags, point, e.angles);
    gSpawnGrid.cells[cell] = row;
    ++gSpawnCounts.spawned;
    ++e.made;
    return row;
}

}  // namespace

void GenerateEncounter(int row, float* point, int placement, int number, int flags, int limit, int total) {
    if (!Net_HasWorldAuthority()) return;
    Encounter e{};
    e.row = row >= 0 && row < kPartyRows ? row : 0;
    e.target = e.row;
    CountSpawnedMonsters();
    // A total of 0 means that none is wanted, and GroupCap limits the call instead.
    e.total = std::clamp(total, 0, kMaxGridSteps);
    e.limit = limit >= 1 && limit <= kMaxGridSteps ? limit : kMaxGridSteps;
    e.flags = flags & ~kSpawnNoWakeAlert;
    e.noDrop = placement & kPlaceNoDrop;
    if (!ChoosePoint(e, point, placement)) return;
    // The caller gets this point back; a ring point chosen further down replaces only the
    // encounter's own copy.
    std::memcpy(point, e.point, sizeof e.point);

    float test[3];
    // The water test runs on a copy dropped to the floor, so the encounter point keeps its height.
    std::memcpy(test, e.point, sizeof test);
    if (!e.noDrop) DropPointToFloor(gWorldGrid, test, 0.0f);
    e.water = WaterSpoke() ? IsPointInWater(test) : 0;

    const int tier = SpawnTierOfRoll(static_cast<int>(Rand_Below(100)));
    if (number == -1) number = RollMonster(e, tier);
    if (number <= 0) return;
    const MonRec* rec = SpawnRecord(number);
    if (!rec) return;

    if (gSpokeNumber >= 0 && gSpokeNumber < kTerrainRuleSpokes && (rec->data.recordFlags & MONREC_DORMANT)) {
        float nearPoint[3];
        int nearAngle = 0;
        if (FindRingSpawnPoint(e.row, nearPoint, &nearAngle, 1) && !InNoSpawnBox(e.piece, nearPoint))
            std::memcpy(e.point, nearPoint, sizeof nearPoint);
    }

    e.spacing = kSpacing;
    const bool largeKind = rec->data.modelKind == kLargeGroupKind;
    // Spacing, like the cap, is set from the first monster and kept for follow-up groups. A radius
    // of 1500 gives 1756.
    if (static_cast<float>(rec->data.collisionRadius) > kSpacing)
        e.spacing = static_cast<float>(rec->data.collisionRadius) + kWideSpacingMargin;
    if ((rec->data.recordFlags & MONREC_SPECIAL) && gSpawnCounts.spawnedSpecial > kMaxSpecial) return;

    // Three summons weigh as much as one party member: four heroes with five summons count as 5.
    const int members = gPartyCount + CountSummons(-1) / 3;
    int d = RollGroupCount(placement, members);
    if (e.total > 1) e.total += static_cast<int>(Rand_Below(static_cast<uint32_t>(std::max(members, 0))));
    const int cap = GroupCap(e.row, largeKind);

    SpawnGrid_Reset();
    int groups = 0;
    int leaderTarget = e.row;
    for (;;) {
        ++groups;
        float cellPoint[3];
        int cell = 0;
        if (!NextLeaderCell(e, cellPoint, &cell)) return;
        e.target = leaderTarget;
        MakeCreature(e, number, cell, cellPoint, d);
        int size = 1;
        const int32_t* dice = rec->data.groupDice;
        int g = RollDice(dice[0], dice[1], dice[2]);
        // Only records whose dice can exceed 1 are enlarged, so loners stay alone. With d = 3 and
        // a party of four the roll grows by 1..3 and then by 0..6.
        if (dice[0] * dice[1] + dice[2] > 1 && d > 1) {
            g += 1 + static_cast<int>(Rand_Below(static_cast<uint32_t>(d)));
            if (d > 2) g += static_cast<int>(Rand_Below(static_cast<uint32_t>(gPartyCount + d)));
        }
        ++gSpawnGrid.step;
        while (size < g) {
            if (gSpawnGrid.step >= e.limit) return;
            // Checked before each follower but not before a leader, so a new group's leader may
            // exceed the cap by one.
            if (e.total ? e.made >= e.total : e.made >= cap) return;
            cell = gSpawnGridOrder[gSpawnGrid.step];
            if (!gSpawnGrid.cells[cell]) {
                SpawnCellPoint(e.point, cell, e.spacing, e.noDrop, cellPoint);
                // Followers also need a clear line from the encounter point itself, not from their
                // leader, whenever a map is known.
                if (SpawnCellGood(cellPoint, e.map, e.water) &&
                    (!e.map || BSP_LineOfSight(e.map, e.point, cellPoint))) {
                    e.target = PickSpawnPC(e.target);
                    if (gSpawnCounts.spawned > kMaxSpawned) return;
                    MakeCreature(e, number, cell, cellPoint, d);
                    ++size;
                }
            }
            ++gSpawnGrid.step;
        }
        if (gSpawnGrid.step >= e.limit) return;
        if (d > 2) d -= static_cast<int>(Rand_Below(2));
        // With a total the same monster may lead again until the total is met. Without one the
        // number is zeroed, so only the companion roll below can start another group.
        if (e.total) {
            if (e.made >= e.total) return;
        } else if (groups >= d + 1) {
            return;
        } else {
            number = 0;
        }
        // A follow-up group named by the last leader's record.
        const int s = rec->data.companionChance;
        // 0 and 100 are absolute. Otherwise groups still to come raise the chance: 30 with d = 3
        // gives 50 after the first group and 30 after the third.
        const int chance = s == 0 ? 0 : s == 100 ? 100 : s + (d - groups) * 10;
        if (static_cast<int>(Rand_Below(100)) < chance) {
            leaderTarget = PickSpawnPC(e.row);
            number = rec->data.companionA;
            if (rec->data.companionB && Rand_Below(2) != 0) number = rec->data.companionB;
        }
        if (number <= 0) return;
        rec = SpawnRecord(number);
        if (!rec) return;
    }
}
