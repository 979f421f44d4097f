// The target scans of monsters: the hostile scan with its hunters and stealth, and the scan
// of creatures siding with a hero. Both weigh the candidates in front and behind alike.
#include <algorithm>
#include <cmath>

#include "characters/party_roster.h"
#include "characters/pc_record.h"
#include "creatures/creature_search.h"
#include "creatures/creature_sight.h"
#include "creatures/creature_targets.h"
#include "creatures/monster_data.h"
#include "creatures/monster_records.h"
#include "objects/gobj.h"
#include "objects/object_grid.h"
#include "script/npc_dialog_rec.h"
#include "shell/game_math.h"
#include "shell/random.h"

namespace {
constexpr int kStatusCalmed = 8;
constexpr int kStatusSide = 11;
constexpr int kStealthSkill = 27;
constexpr float kFrontRange = 49152.0f;
constexpr float kRearRange = 4096.0f;
constexpr float kHunterRange = 65536.0f;
constexpr float kHunterSwitch = 1024.0f;  // a hunter turns to a hero this much nearer
constexpr float kHunterStart = 13312.0f;
constexpr float kBiasUnit = 1024.0f;  // distance one step of targeting bias is worth
constexpr float kRivalMargin = 256.0f;
constexpr float kHostileView = 288.0f;
constexpr float kAllyView = 416.0f;
constexpr int kHostileBiasHidden = -10;
constexpr int kAllyBiasHidden = -5;
constexpr int kPeacekeeperNpc = 104;  // the one NPC that fights the protected townsfolk
constexpr int kProtectedNpcs[] = {103, 100, 46, 76, 78};
constexpr int kPet = 736;
constexpr uint32_t kConfused = 0x80000;  // condition mask: picks its side at random
constexpr uint32_t kDropFlags = MONF_CONDITION_B | MONF_SNEAK | MONF_CONDITION_A;
constexpr uint32_t kHiddenFlags = MONF_SNEAK | MONF_CONDITION_B;

constexpr float kSearchMargin = 512.0f;  // as the radius list: body radii above it widen a search

bool Alive(const MonsterData& m) { return m.lifeState == LIFE_ACTIVE && !(m.flags & MONF_INACTIVE); }

bool SidesWithParty(const MonsterData& m) {
    const int32_t side = m.statuses[kStatusSide].value;
    return side >= 1 && side <= kPartyRows;
}

// A row the hostile scan may take: a hero, or a monster siding with the party or confused.
bool HostileCandidate(int row) {
    const MonsterData& m = Monster[row];
    return row < kPartyRows || SidesWithParty(m) || (m.conditionMask & kConfused);
}

// Where the grid walk of the radius list meets an object: its cell in walk order (z, then x),
// then its place in the cell's list.
int64_t WalkOrder(const GOBJ* o) {
    const int x = o->gridCell / OLIST_CELLS, z = o->gridCell % OLIST_CELLS;
    int place = 0;
    for (const GOBJ* p = o->gridPrev; p; p = p->gridPrev) ++place;
    return (static_cast<int64_t>(z) * OLIST_CELLS + x) * 65536 + place;
}

void LoseTarget(MonsterData& m) {
    m.targetRow = -1;
    m.engaged = 0;
}

bool PeacefulNpc(const MonsterData& m) { return m.npc && m.npc->hostileTo == -1; }

float CentreDistance(const MonsterData& a, const MonsterData& b) {
    float d[3];
    Vec3_SubOut(b.obj ? b.obj->centre : b.position, a.obj ? a.obj->centre : a.position, d);
    return Vec3_Length(d);
}

// The scan state shared by both scans: the best in front and behind.
struct Scan {
    int row;
    int fixedPc;  // the hunter's hero: seen at any angle
    float view;   // the front half-angle
    int front = -1;
    float frontDistance;
    int rear = -1;
    float rearRange;
};

// Weighs candidate c at distance d with priority lv; `shrink` narrows the rear range for it.
// Returns false when the scan ends here.
bool Weigh(Scan& s, int c, float d, int lv, float shrink) {
    const MonsterData& m = Monster[s.row];
    if (lv * kBiasUnit + s.frontDistance < d) return true;
    const bool known = c == m.targetRow || c == s.fixedPc;
    const float a = known ? 0.0f : std::fabs(AngleDifference(m.angles[1], HeadingTo(m.position, Monster[c].position)));
    if (a < s.view) {
        const bool hasTarget = m.targetRow != -1;
        if (hasTarget && c != m.targetRow &&
            !(d < static_cast<float>(m.targetDistance) - kRivalMargin + lv * kBiasUnit))
            return true;
        if (!CanMonsterSee(s.row, c)) return true;
        const bool last = lv > 0 && Rand_Below(static_cast<uint32_t>(lv)) > 0;
        if (!(hasTarget && lv < 0 && s.front != -1)) {
            s.front = c;
            s.frontDistance = d;
        }
        return !last;
    }
    if (!(d < lv * kBiasUnit + s.rearRange - shrink)) return true;
    if (!CanMonsterSee(s.row, c) || lv < 0) return true;
    s.rear = c;
    s.rearRange = d;
    return true;
}

// Keeps, drops or replaces the target from the scan's result.
void Conclude(const Scan& s) {
    MonsterData& m = Monster[s.row];
    if (m.engaged) {
        const int t = m.targetRow;
        if (Monster_RowInTable(t) && Monster[t].inUse && Alive(Monster[t])) {
            if (s.front == -1) {
                if (!CanMonsterSee(s.row, t)) m.flags |= MONF_MUST_FACE;
                m.targetDistance = static_cast<int32_t>(CentreDistance(m, Monster[t]));
                return;
            }
        } else {
            LoseTarget(m);
        }
    } else {
        m.targetRow = -1;
    }
    const int best = s.front != -1 ? s.front : s.rear;
    if (best == -1) return;
    m.targetRow = best;
    m.targetDistance = static_cast<int32_t>(s.front != -1 ? s.frontDistance : s.rearRange);
}

// The hunter's choice of a hero before the scan; returns the fixed hero (-1 none).
int HuntParty(int row) {
    MonsterData& m = Monster[row];
    const int marker = m.rec->data.hunterMarker;
    int fixed = m.targetRow >= 0 && m.targetRow < kPartyRows ? m.targetRow : -1;
    float best = kHunterStart;
    for (int i = 0; i < gPartyCount && i < kMaxPartyRows; ++i) {
        const int pc = gPartyList[i];
        if (!Monster_RowInTable(pc) || !Monster[pc].inUse || !Alive(Monster[pc])) continue;
        if (marker > 0 && marker < kQuestFlags && gPCData[pc].questFlags[marker] != 1) continue;
        if (fixed == -1) fixed = pc;
        const float d = CentreDistance(m, Monster[pc]);
        if (m.targetRow == -1 || d < best - kHunterSwitch) {
            SetMonsterTarget(row, pc, 1);
            fixed = pc;
            best = d;
        }
    }
    return fixed;
}

bool ProtectedFrom(const MonsterData& searcher, const MonsterData& c) {
    if (searcher.npcNumber == kPeacekeeperNpc) return false;
    for (int n : kProtectedNpcs)
        if (c.npcNumber == n) return true;
    return false;
}
}  // namespace

int ListHostileCandidates(const float* centre, float radius) {
    int cx = 0, cz = 0;
    if (!OLIST_CellOf(centre, &cx, &cz)) return -1;
    const int n = 1 + static_cast<int>(radius / OLIST_CELL_SIZE);
    struct Entry {
        int64_t order;
        int row;
    };
    Entry found[MAX_MONSTER];
    int count = 0;
    for (int row = 0; row < MAX_MONSTER; ++row) {
        MonsterData& m = Monster[row];
        const GOBJ* o = m.obj;
        // Most rows are monsters of the other side: that test comes first.
        if (!HostileCandidate(row) || !m.inUse || m.lifeState != LIFE_ACTIVE || !o || o->tag != OBJTAG_MONSTER + row)
            continue;
        if (o->gridCell < 0 || o->gridCell >= OLIST_CELLS * OLIST_CELLS) continue;
        const int x = o->gridCell / OLIST_CELLS, z = o->gridCell % OLIST_CELLS;
        if (x < cx - n || x > cx + n || z < cz - n || z > cz + n) continue;
        const float d = std::trunc(DistanceToCreature(row, centre)) - o->radius + kSearchMargin;
        if (d >= radius) continue;
        m.radiusDistance = std::max(d, 0.0f);
        found[count++] = {WalkOrder(o), row};
    }
    // The radius list holds the rows in the reverse of the order the walk meets them.
    std::sort(found, found + count, [](const Entry& a, const Entry& b) { return a.order > b.order; });
    for (int i = 0; i < count; ++i)
        Monster[found[i].row].radiusLink = static_cast<int16_t>(i + 1 < count ? found[i + 1].row : -1);
    return count > 0 ? found[0].row : -1;
}

void UpdateMonsterTargeting(int row) {
    if (!Monster_RowInTable(row)) return;
    MonsterData& m = Monster[row];
    if (!Alive(m)) return;
    // A creature that will not fight forgets its target and looks for none.
    if ((m.flags & (MONF_PEACEFUL | MONF_NONCOMBAT)) || m.statuses[kStatusCalmed].value != 0) {
        LoseTarget(m);
        return;
    }
    const int t = m.targetRow;
    if (t != -1 && (t == row || !Monster_RowInTable(t) || !Monster[t].inUse || (Monster[t].flags & kDropFlags)))
        LoseTarget(m);
    if (PeacefulNpc(m)) return;
    Scan s{row, -1, kHostileView, -1, kFrontRange, -1, kRearRange};
    if (m.rec && (m.rec->data.recordFlags & MONREC_HUNTER)) {
        s.frontDistance = s.rearRange = kHunterRange;
        s.fixedPc = HuntParty(row);
    }
    const int level3 = GetMonsterLevel(row) / 3;
    for (int c = ListHostileCandidates(m.position, kFrontRange); c >= 0; c = Monster[c].radiusLink) {
        const MonsterData& o = Monster[c];
        if (!o.inUse || !Alive(o) || (o.flags & MONF_AMBIENT) || !o.obj) continue;
        if (ProtectedFrom(m, o) || c == row || (o.flags & (MONF_SNEAK | MONF_CONDITION_B))) continue;
        if (c >= kPartyRows && !SidesWithParty(o) && !((o.conditionMask & kConfused) && Rand_Below(2) != 0)) continue;
        int lv = (o.flags & MONF_CONDITION_A) ? kHostileBiasHidden : o.targetingMods[0];
        if (c == s.fixedPc) lv += 1;
        float shrink = 0.0f;
        if (c < kPartyRows) {
            const int excess = gPCData[c].skills[kStealthSkill].level - level3;
            if (excess > 0) {
                if (c != s.fixedPc) lv -= excess / 2;
                shrink = 512.0f * static_cast<float>(excess);
            }
        }
        if (!Weigh(s, c, o.radiusDistance, lv, shrink)) break;
    }
    Conclude(s);
}

void ChooseMonsterTarget(int row, float range) {
    if (!Monster_RowInTable(row)) return;
    MonsterData& m = Monster[row];
    if (!Alive(m)) return;
    if (m.monsterNumber == kPet) {
        const int master = m.statuses[kStatusSide].value - 1;
        if (Monster_RowInTable(master) && Monster[master].inUse) SetMonsterTarget(row, master, m.engaged);
        return;
    }
    if ((m.flags & (MONF_PEACEFUL | MONF_NONCOMBAT)) || m.statuses[kStatusCalmed].value != 0) {
        LoseTarget(m);
        return;
    }
    if (m.targetRow >= 0 && m.targetRow < kPartyRows) LoseTarget(m);
    Scan s{row, -1, kAllyView, -1, std::trunc(range), -1, kRearRange};
    for (int c = ListMonstersInRadius(m.position, range); c >= 0; c = Monster[c].radiusLink) {
        if (c < kPartyRows) continue;
        const MonsterData& o = Monster[c];
        if (!o.inUse || (o.flags & (MONF_INACTIVE | MONF_AMBIENT)) || !o.obj) continue;
        if (!Alive(o) || c == row || PeacefulNpc(o)) continue;
        if (o.rec && (o.rec->data.recordFlags & MONREC_SPECIAL)) continue;
        if ((o.flags & kHiddenFlags) || SidesWithParty(o)) continue;
        const int lv = (o.flags & MONF_CONDITION_A) ? kAllyBiasHidden : o.targetingMods[0];
        if (!Weigh(s, c, o.radiusDistance, lv, 0.0f)) break;
    }
    Conclude(s);
}
