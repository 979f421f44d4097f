// Per-frame creature upkeep: corpses, target validity, the single-player pause and the
// removal of creatures the party has left behind.
#include <cmath>

#include "characters/party_roster.h"
#include "creatures/creature_lifecycle.h"
#include "creatures/creature_poison.h"
#include "creatures/creature_upkeep.h"
#include "creatures/monster_data.h"
#include "creatures/monster_records.h"
#include "net/net_state.h"
#include "objects/gobj.h"
#include "objects/object_use.h"
#include "objects/world_items.h"
#include "script/npc_dialog_rec.h"
#include "script/npc_talk.h"
#include "shell/control_pc.h"
#include "shell/frame_clock.h"
#include "shell/level_services.h"
#include "shell/random.h"
#include "shell/spoke.h"
#include "shell/spoke_state.h"
#include "world/bsp.h"
#include "world/terr_objects.h"

namespace {

constexpr int kCorpseEmitterPreset = 40;
constexpr int kCorpseEmitterTexture = 107;
constexpr int kFadesAtOnceKind = 85;
constexpr float kStayNear = 49152.0f;
constexpr float kStayNearOutdoors = 98304.0f;
constexpr float kCompanionReach = 65536.0f;
constexpr int32_t kCharmCheckMs = 10000;
constexpr int kStatusMaster = 11;
constexpr int kTalkingMode = 10;
constexpr uint32_t kNpcKeepsRunning = 0x2;
constexpr int kFirstSpokeWithoutList = 4;
constexpr int kTerrainListCreatures = 3;
constexpr float kCellUnits = 1024.0f;

bool InUse(int row) { return Monster_RowInTable(row) && Monster[row].inUse; }

bool Alive(const MonsterData& m) { return m.lifeState == LIFE_ACTIVE; }

float Distance(const float* a, const float* b) {
    const float dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// The party member sees the creature: it stands in a BSP piece whose brush models leave the
// segment between the two bodies' centres free.
bool MemberSees(const MonsterData& member, const MonsterData& m) {
    if (!member.obj || !m.obj) return false;
    const int piece = FindBSPAtPoint(member.position);
    // A member outside every BSP piece sees nothing by this test; PartyKeepsSpawned covers that
    // member with its outdoor distance.
    if (piece < 0 || !BSPMapTable[piece].map) return false;
    return BSP_LineOfSight(BSPMapTable[piece].map, member.obj->centre, m.obj->centre);
}

// A spawned creature stays while a party member in use is near it, sees it, or is outdoors
// within the wider reach.
bool PartyKeepsSpawned(const MonsterData& m) {
    for (int i = 0; i < gPartyCount; ++i) {
        const int p = gPartyList[i];
        if (!InUse(p)) continue;
        const MonsterData& member = Monster[p];
        const float d = Distance(member.position, m.position);
        // The distance comes first, so the line of sight is worked out only for members 49152
        // units away or more.
        if (d < kStayNear || MemberSees(member, m)) return true;
        // At 60000 units an outdoor member still keeps a creature it cannot see, because that is
        // under 98304; a member inside a BSP piece does not.
        if (gSpokeHasTerrain && FindBSPAtPoint(member.position) < 0 && d < kStayNearOutdoors) return true;
    }
    return false;
}

// True when some party member (in use or not) is within `reach`; an empty party has none.
bool PartyWithin(const MonsterData& m, float reach) {
    for (int i = 0; i < gPartyCount; ++i) {
        const int p = gPartyList[i];
        if (Monster_RowInTable(p) && Distance(Monster[p].position, m.position) < reach) return true;
    }
    return false;
}

int Remove(int row) {
    RemoveMonster(row);
    if (gSpokeNumber < kFirstSpokeWithoutList) TerrQuad_RemoveListObject(kTerrainListCreatures, row);
    // The 1 tells the caller that the row is gone, and callers pass it straight on as their own
    // result.
    return 1;
}

void StartFade(int row) {
    // Marks the row so that later frames do not start the fade again. The upkeep then waits for
    // MONF_INACTIVE before it removes the row.
    Monster[row].flags |= MONF_REMOVING;
    FadeOutMonster(row);
}

void EndCompanion(int row) {
    // The items are dropped before the fade starts, while the companion is still in place.
    DropNPCItems(row);
    StartFade(row);
}

int CompanionUpkeep(int row) {
    MonsterData& m = Monster[row];
    if (m.flags & MONF_INACTIVE) return Remove(row);
    if (m.flags & MONF_REMOVING) return 0;
    if (!Alive(m)) {
        EndCompanion(row);
        return 0;
    }
    // A life of -1 has no time limit. It becomes 0 once the party is out of reach, at once without
    // a target and otherwise with a chance of 1 in 16 per call; the next call then ends the
    // companion.
    if (m.companionLife == -1) {
        if (!PartyWithin(m, kCompanionReach) && (m.targetRow == -1 || Rand_Below(16) == 0)) m.companionLife = 0;
        return 0;
    }
    // The stop at 0 matters, because -1 means unlimited: 15 ms left minus a 16 ms frame would
    // otherwise make the companion permanent.
    m.companionLife = m.companionLife > gFrameMs ? m.companionLife - gFrameMs : 0;
    if (m.companionLife == 0) {
        EndCompanion(row);
        return 0;
    }
    if (m.charmTimer != -1) {
        // Counts down to a check about every 10 seconds, with -1 turning it off. At the check, a
        // companion without a target has 1 chance in 10 of losing its master status.
        m.charmTimer -= gFrameMs;
        if (m.charmTimer <= 0) {
            m.charmTimer = kCharmCheckMs;
            if (m.targetRow == -1 && Rand_Below(10) == 7) m.statuses[kStatusMaster].value = 0;
        }
    }
    return 0;
}

}  // namespace

void UpdateMonsterCorpse(int row) {
    if (!InUse(row) || row < kPartyRows || !Monster[row].rec) return;
    MonsterData& m = Monster[row];
    if (m.bodyState != BODY_DEAD) return;
    int32_t& corpse = m.corpseTimer[0];
    int32_t& looted = m.corpseTimer[1];
    corpse = corpse > gFrameMs ? corpse - gFrameMs : 0;
    bool done = false;
    // The second timer runs only after the loot is gone, so a corpse that still holds something
    // does not fade through it.
    if (m.lootLeft > 0) {
        StartCreatureEmitter(row, kCorpseEmitterPreset, kCorpseEmitterTexture, 0);
    } else {
        StopCreatureEmitter(row);
        if (looted > 0) {
            looted -= gFrameMs;
            // `done` is set only in the frame where the timer runs out; a timer that was already 0
            // never starts a fade.
            if (looted <= 0) {
                looted = 0;
                done = true;
            }
        }
    }
    // Kind 85 fades without waiting for the loot or the timer. The flag test keeps a fade in
    // progress from being restarted each frame.
    if ((done || m.modelKind == kFadesAtOnceKind) && !(m.flags & (MONF_INACTIVE | MONF_REMOVING))) StartFade(row);
}

void ValidateMonsterTarget(int row) {
    if (!InUse(row)) return;
    MonsterData& m = Monster[row];
    // This comes first because later lines use the target as an index into Monster, and InUse also
    // checks that the row lies in the table.
    if (m.targetRow != -1 && !InUse(m.targetRow)) SetMonsterTarget(row, -1, 0);
    if (m.secondRow != -1 && !InUse(m.secondRow)) m.secondRow = -1;
    if (m.targetRow != -1 && (m.flags & MONF_NONCOMBAT)) SetMonsterTarget(row, -1, 0);
    if (m.targetRow == -1 || !m.rec || !Monster[m.targetRow].rec) return;
    const MonsterData& t = Monster[m.targetRow];
    auto either = [](int v, int a, int b) { return v == a || v == b; };
    // Two creatures of the same kind count as well: 38 against 38 drops the target just as 38
    // against 57 does.
    const bool kinKind = either(m.modelKind, 38, 57) && either(t.modelKind, 38, 57);
    const bool kinNumber = either(m.monsterNumber, 695, 600) && either(t.monsterNumber, 695, 600);
    if (kinKind || kinNumber) SetMonsterTarget(row, -1, 0);
}

int IsMonsterPaused(int row) {
    // A network game never pauses creatures here.
    if (gNetState.running || !InUse(row)) return 0;
    const MonsterData& m = Monster[row];
    const int pc = gControlPC;
    const bool talking = Monster_RowInTable(pc) && pc < kPartyRows &&
                         (gPCActionMode[pc] == kTalkingMode || gPCTalkState[pc].npc != -1);
    if (talking) {
        // During a talk, rows without NPC data stop. An NPC goes on if its flag says so or if it
        // is hostile to nobody.
        if (!m.npc) return 1;
        if (m.npc->bflags & kNpcKeepsRunning) return 0;
        return m.npc->hostileTo == -1 ? 0 : 1;
    }
    // While the talk timer runs, only spawned creatures outside the view distance of every party
    // member pause. A view of 8 cells reaches 8 * 1024 = 8192 units.
    if (gNPCTalkTimer > 0 && (m.flags & MONF_SPAWNED)) {
        const float view = gViewDistanceCells * kCellUnits;
        for (int i = 0; i < gPartyCount; ++i) {
            const int p = gPartyList[i];
            if (Monster_RowInTable(p) && Distance(Monster[p].position, m.position) < view) return 0;
        }
        return 1;
    }
    return 0;
}

int CheckMonsterDespawn(int row) {
    if (!InUse(row) || !Net_HasWorldAuthority()) return 0;
    MonsterData& m = Monster[row];
    // The groups are tested in this order, so a row flagged both spawned and ambient follows the
    // spawned rules.
    if (m.flags & MONF_SPAWNED) {
        // Tested before MONF_REMOVING, so a row whose fade has ended is removed even if that flag
        // is still set.
        if (m.flags & MONF_INACTIVE) return Remove(row);
        if (m.flags & (MONF_REMOVING | MONF_RECORD_400000)) return 0;
        if (PartyKeepsSpawned(m)) return 0;
        DropNPCItems(row);
        return Remove(row);
    }
    if (m.flags & MONF_COMPANION) return CompanionUpkeep(row);
    if (m.flags & MONF_AMBIENT) {
        if (m.flags & MONF_INACTIVE) return Remove(row);
        if (m.flags & MONF_REMOVING) return 0;
        // Ambient creatures go by distance alone: neither sight nor the wider outdoor reach keeps
        // them, and no items are dropped.
        return PartyWithin(m, kStayNear) ? 0 : Remove(row);
    }
    return 0;
}
