// Summoning: a group of companions placed on the grid beside their master, each with the
// summoning flash, a glow that fades and a short stun.
#include "creatures/summoning.h"

#include <algorithm>
#include <cstring>

#include "creatures/combat_services.h"
#include "creatures/monster_data.h"
#include "creatures/monster_records.h"
#include "creatures/spawn_common.h"
#include "creatures/spawn_points.h"
#include "creatures/spawn_tables.h"
#include "creatures/spawning.h"
#include "net/net_state.h"
#include "objects/gobj.h"
#include "objects/object_create.h"
#include "objects/object_use.h"
#include "script/active_npcs.h"
#include "shell/random.h"
#include "world/bsp.h"

namespace {

constexpr float kSpacing = 1280.0f;
constexpr int kFlashEffect = 65;
constexpr int kFlashSound = 66;
constexpr int kSummonListFlags = 4;
constexpr int kControllerStatus = 11;  // status holding the controller row + 1
constexpr int kSummonStatus15 = 15;
constexpr float kSummonStunSeconds = 1.0f;

// The state of one group while it is built: `point` is the group point the cells are laid around,
// and `made` counts the members so far.
struct Summons {
    int master, number, mode, lifetime, charmTime;
    float point[3];
    float angles[3];
    BSPMap* map;
    int made;
};

// Finds the next free good cell; false after 25 steps. A member's cell inside a piece must be
// in sight of the group point.
bool NextCell(const Summons& s, bool member, float* point, int* cell) {
    // The step lives in gSpawnGrid and moves on before a cell is tested, so each call resumes
    // after the last one and a rejected cell is not tried again for this group.
    while (gSpawnGrid.step < kSpawnGridCells) {
        *cell = gSpawnGridOrder[gSpawnGrid.step++];
        if (gSpawnGrid.cells[*cell]) continue;
        SpawnCellPoint(s.point, *cell, kSpacing, false, point);
        if (!SpawnCellGood(point, s.map, 0)) continue;
        // The first companion skips the sight test, and so does a group whose point lies in no
        // piece, as its map is null.
        if (member && s.map && !BSP_LineOfSight(s.map, s.point, point)) continue;
        return true;
    }
    return false;
}

// One companion in `cell`; false when the companions are too many.
bool MakeCompanion(Summons& s, int cell, const float* point) {
    if (gSpawnCounts.companions > kMaxCompanions) return false;
    const int row = CreateMonsterObject(s.number, point, s.angles, -1, kSpawnDormant, 0);
    if (row < 0) return false;
    SettleSpawnedMonster(row);
    SetMonsterTint(row, -1, 255, 0, 0);
    SetMonsterHitStun(row, kSummonStunSeconds);
    // Read after settling, so the flash appears where the creature now stands; RegisterSpawn below
    // gets the cell's point instead.
    const float* at = Monster[row].position;
    // Only the first companion passes the sound, so a group of five flashes five times but asks
    // for the sound once.
    LaunchSpellMissile(kFlashEffect, s.made == 0 ? kFlashSound : 0, at, at);
    Monster[row].flags |= MONF_COMPANION;
    // Raised by hand because SummonGroup counts only once, before the group; the limit test for
    // the next member relies on it.
    ++gSpawnCounts.companions;
    gSpawnGrid.cells[cell] = row;
    SetSummonedState(row, s.master, s.mode, s.lifetime, s.charmTime);
    RegisterSpawn(row, 0, s.number, 0, kSummonListFlags, kSpawnDormant, point, s.angles);
    ++s.made;
    return true;
}

}  // namespace

void SetSummonedState(int row, int master, int mode, int lifetime, int charmTime) {
    MonsterData& m = Monster[row];
    // Stored as row + 1 so that 0 can mean no controller: master 3 gives 4. A friend gets 0 even
    // with a master.
    m.statuses[kControllerStatus].value = master < 0 || mode == kSummonModeFriend ? 0 : master + 1;
    m.statuses[kSummonStatus15].value = 0;
    m.flags |= MONF_COMPANION;
    m.experienceValue = 0;
    m.targetRow = -1;
    m.engaged = 0;
    // A friend whose master is not an active party member keeps the cleared target and gains no
    // listener.
    if (mode == kSummonModeFriend && master >= 0 && master < kPartyRows && Monster[master].inUse &&
        Monster[master].lifeState == LIFE_ACTIVE) {
        SetMonsterTarget(row, master, 1);
        NPC_AddListener(row, master);
    }
    // Companions are created with the dormant spawn flag; a dormant body takes up its action state
    // here.
    if (m.bodyState == BODY_DORMANT) {
        m.bodyState = m.actionState;
        RemoveMonsterAlerts(row);
    }
    const bool bound = mode == kSummonModeBound || mode == kSummonModeFriend;
    // Both named modes store -1 in the two timers, whatever times the caller passed.
    m.companionLife = bound ? -1 : lifetime;
    m.charmTimer = bound ? -1 : charmTime;
}

int SummonGroup(int master, int monster, int most, float* point, int angle, int mode, int lifetime, int charmTime) {
    if (!Net_HasWorldAuthority()) return 0;
    CountSpawnedMonsters();
    if (gSpawnCounts.companions > kMaxCompanions) return 0;
    const MonRec* rec = SpawnRecord(monster);
    if (!rec) return 0;
    Summons s{master, monster, mode, lifetime, charmTime, {}, {}, nullptr, 0};
    float centre[3];
    if (master >= 0) {
        const MonsterData& m = Monster[master];
        std::memcpy(centre, m.obj ? m.obj->base : m.position, sizeof centre);
        angle = static_cast<int>(m.angles[1]);
    } else {
        std::memcpy(centre, point, sizeof centre);
    }
    // The search moves a copy, as the no-spawn test still needs the piece of the starting centre.
    // The caller's `point` is written only once every test has passed.
    std::memcpy(s.point, centre, sizeof centre);
    if (!FindSummonPoint(master, s.point, &angle) || IsPointInWater(s.point) ||
        InNoSpawnBox(FindBSPAtPoint(centre), s.point))
        return 0;
    std::memcpy(point, s.point, sizeof s.point);
    const int piece = FindBSPAtPoint(s.point);
    s.map = piece >= 0 ? BSPMapTable[piece].map : nullptr;
    s.angles[1] = static_cast<float>(angle);

    // Must come before the first NextCell, since the step and the taken cells are shared by all
    // groups.
    SpawnGrid_Reset();
    float cellPoint[3];
    int cell = 0;
    // The first companion is made before the dice are rolled, so a low roll or a `most` of 0 still
    // leaves one.
    if (!NextCell(s, false, cellPoint, &cell) || !MakeCompanion(s, cell, cellPoint)) return 0;
    const int32_t* dice = rec->data.groupDice;
    // A roll of 5 with `most` 3 gives size 3, so the loop adds two to the one already made.
    // Running out of cells ends it early with the count so far.
    const int size = std::min(RollDice(dice[0], dice[1], dice[2]), most);
    while (s.made < size && NextCell(s, true, cellPoint, &cell))
        if (!MakeCompanion(s, cell, cellPoint)) return 0;
    return s.made;
}
