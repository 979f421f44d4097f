// The melee soft lock of an attacker, the aim pick of the local player and the list of
// hostile creatures in front of the controlled hero.
#include "creatures/creature_targets.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "creatures/creature_search.h"
#include "creatures/creature_sight.h"
#include "creatures/monster_data.h"
#include "net/player_table_messages.h"
#include "objects/gobj.h"
#include "objects/object_grid.h"
#include "script/npc_dialog_rec.h"
#include "shell/game_math.h"
#include "shell/spoke.h"

// Picks whom a creature or the player aims at, by gathering nearby candidates, filtering them
// cheaply and testing line of sight late. The melee lock and the marked list walk the chain that
// ListMonstersInRadius leaves in radiusLink and share one set of candidate rules. The action pick
// reads gAimCandidates instead and weighs creatures and objects together. Where candidates
// compete, distance and angle off the facing are simply added, and the lowest sum wins. Results
// that outlive a call are kept in gNearHostile and the marked list, which are reset at the start
// of the function that fills them.
int32_t gNearHostile = -1;
MarkedMonster gMarkedList[kMarkedMax];
int32_t gMarkedCount = 0;

namespace {
constexpr int kStatusCalmed = 8;
constexpr int kStatusSide = 11;
constexpr float kMeleeArc = 192.0f;
constexpr uint32_t kNpcNeverTarget = 0x4;
constexpr uint32_t kHiddenFlags = MONF_SNEAK | MONF_CONDITION_B;
constexpr uint32_t kObjectOneSided = 0x20000;
constexpr uint32_t kObjectSeenAlways = 0x100000;
constexpr int kSightlessNpcs[] = {15, 22, 25, 81, 83, 86, 90, 137};
constexpr int kFarNpc = 139;
constexpr int kNarrowFrontSpoke = 46;

bool CanSearch(const MonsterData& m) {
    if (m.lifeState != LIFE_ACTIVE || (m.flags & MONF_INACTIVE)) return false;
    if (m.flags & (MONF_PEACEFUL | MONF_NONCOMBAT)) return false;
    return m.statuses[kStatusCalmed].value == 0;
}

// Values 1 to 8 of this status count as the party's side; 0 and anything above 8 do not.
bool SidesWithParty(const MonsterData& m) {
    const int32_t side = m.statuses[kStatusSide].value;
    return side >= 1 && side <= 8;
}

float CentreDistance(const GOBJ* a, const GOBJ* b) {
    float d[3];
    Vec3_SubOut(b->centre, a->centre, d);
    return Vec3_Length(d);
}

// The candidate rules of the melee soft lock and the marked list (kinds: bit 1 party rows,
// bit 2 creatures siding with the party).
bool Candidate(int row, int c, int kinds) {
    const MonsterData& m = Monster[c];
    if (c == row || !m.inUse || !m.obj || (m.flags & (MONF_INACTIVE | MONF_AMBIENT))) return false;
    // Downed creatures stay candidates, although a creature must be active to search.
    if (m.lifeState != LIFE_ACTIVE && m.lifeState != LIFE_DOWNED) return false;
    if (m.npc && (m.npc->hostileTo == -1 || (m.npc->bflags & kNpcNeverTarget))) return false;
    if (m.flags & kHiddenFlags) return false;
    if (c < kPartyRows && !(kinds & 1)) return false;
    // Party rows have already passed their own bit and skip the side test. With kinds 0, only rows
    // outside the party that do not side with it remain.
    return c < kPartyRows || (kinds & 2) || !SidesWithParty(m);
}

bool NeedsNoSight(const MonsterData& m) {
    for (int n : kSightlessNpcs)
        if (m.npcNumber == n) return true;
    return false;
}
}  // namespace

int FindMeleeTarget(int row, float range, int kinds) {
    // Cleared before the checks, so an early return does not leave a candidate from an earlier
    // search.
    gNearHostile = -1;
    if (!Monster_RowInTable(row) || !Monster[row].obj) return -1;
    const MonsterData& me = Monster[row];
    if (!CanSearch(me)) return -1;
    const float limit = std::trunc(range);
    int best = -1;
    // The starting score is the worst a candidate can have, full range plus the full arc, so one
    // exactly at both limits is not taken.
    float bestScore = limit + kMeleeArc;
    for (int c = ListMonstersInRadius(me.position, limit); c >= 0; c = Monster[c].radiusLink) {
        if (!Candidate(row, c, kinds)) continue;
        const MonsterData& m = Monster[c];
        const float d = CentreDistance(me.obj, m.obj);
        if (d > limit) continue;
        const float a = std::fabs(AngleDifference(me.angles[1], HeadingTo(me.position, m.position)));
        // Sight is tested before the arc because the current target is kept even outside the arc.
        // For the same reason gNearHostile may name a creature behind the row.
        if (!CanMonsterSee(row, c)) continue;
        gNearHostile = c;
        if (c == me.targetRow) return c;
        // A creature at 300 and 50 off the facing scores 350 and beats one at 250 and 120 off,
        // which scores 370. The stored distance loses its fraction, so a later rival must get
        // below that lower sum.
        if (a <= kMeleeArc && d + a < bestScore) {
            best = c;
            bestScore = std::trunc(d) + a;
        }
    }
    return best;
}

int32_t FindActionTarget(int row, float objectRange, float creatureRange) {
    if (!Monster_RowInTable(row) || !Monster[row].obj) return 0;
    const MonsterData& me = Monster[row];
    if (me.lifeState != LIFE_ACTIVE || (me.flags & MONF_INACTIVE)) return 0;
    // Candidates are gathered once with the larger range; the branches below then apply the range
    // that suits each kind.
    const float far = std::max(std::trunc(objectRange), std::trunc(creatureRange));
    const int n = ListAimCandidates(me.position, far);
    int32_t bestTag = 0;
    float bestAngle = 1024.0f, bestDistance = far;
    bool bestClose = false;
    for (int i = 0; i < n; ++i) {
        const GOBJ* e = gAimCandidates.object[i];
        float d = gAimCandidates.distance[i];
        float a;
        bool close = false;
        if (ObjTag_IsCreature(e->tag)) {
            const int c = ObjTag_ToRow(e->tag);
            if (c < 0) continue;
            const MonsterData& m = Monster[c];
            // One NPC number must lie within both ranges, not just the creature range.
            if (d > creatureRange || (m.npcNumber == kFarNpc && d > objectRange)) continue;
            a = std::fabs(AngleDifference(me.angles[1], HeadingTo(me.position, m.position)));
            // The sum is compared before the sight test, so no line is traced for a candidate that
            // could not win.
            if (d + a >= bestAngle + bestDistance) continue;
            if (!NeedsNoSight(m) && !CanMonsterSeeObject(row, e)) continue;
        } else {
            if ((e->tag & OBJTAG_MISSILE) || (e->flags & GOBJF_MARKED) || d > objectRange) continue;
            a = std::fabs(AngleDifference(me.angles[1], HeadingTo(me.position, e->base)));
            // An item nearer than 512 gets the fixed sum -512, which beats any ordinary candidate.
            // Once one is accepted, later items are scored normally and cannot replace it. One
            // that fails a test below leaves bestClose unset, so another near item can still win.
            if ((e->tag & OBJTAG_ITEM) && d < 512.0f && !bestClose) {
                a = 0.0f;
                d = -512.0f;
                close = true;
            }
            if (d + a >= bestAngle + bestDistance) continue;
            // Such an object can be picked from one side only. With its yaw at 512, the heading
            // from the row to it must be within 256, a quarter turn, of 0; on one spoke the limit
            // is 96.
            if (e->flags & kObjectOneSided) {
                const float limit = gSpokeNumber == kNarrowFrontSpoke ? 96.0f : 256.0f;
                if (std::fabs(AngleDifference(HeadingTo(me.position, e->base), e->angles[1] - 512.0f)) > limit)
                    continue;
            }
            if (!(e->flags & kObjectSeenAlways) && !CanMonsterSeeObject(row, e)) continue;
        }
        bestTag = e->tag;
        bestAngle = a;
        bestDistance = d;
        bestClose = close;
    }
    return bestTag;
}

int MarkMonstersInFront(int row, float range) {
    // Emptied before the checks, so a row that cannot search leaves an empty list.
    gMarkedCount = 0;
    if (!Monster_RowInTable(row) || !Monster[row].obj) return 0;
    const MonsterData& me = Monster[row];
    if (!CanSearch(me)) return 0;
    const float limit = std::trunc(range);
    const int kinds = gPvpMode > 0 ? 1 : 0;  // heroes only between players; never the party's allies
    for (int c = ListMonstersInRadius(me.position, limit); c >= 0; c = Monster[c].radiusLink) {
        if (!Candidate(row, c, kinds)) continue;
        const float d = CentreDistance(me.obj, Monster[c].obj);
        if (d > limit) continue;
        // The angle is checked first, to spare a sight test on creatures outside the arc.
        if (std::fabs(AngleDifference(me.angles[1], HeadingTo(me.position, Monster[c].position))) > kMeleeArc) continue;
        if (CanMonsterSee(row, c)) AddMarkedMonster(c, d);
    }
    return gMarkedCount;
}

// Creatures at equal distance keep the order they were added in: adding 200 to 100, 200, 300 puts
// it at index 2, behind the 200 already there.
void AddMarkedMonster(int row, float distance) {
    int at = 0;
    while (at < gMarkedCount && gMarkedList[at].distance <= distance) ++at;
    if (at >= kMarkedMax) return;  // no nearer than all twelve
    // In a full list the shift starts at the last index and overwrites the farthest entry;
    // otherwise it starts at the first free slot.
    const int last = std::min(gMarkedCount, kMarkedMax - 1);
    for (int i = last; i > at; --i) gMarkedList[i] = gMarkedList[i - 1];
    gMarkedList[at] = {row, distance};
    if (gMarkedCount < kMarkedMax) ++gMarkedCount;
}
