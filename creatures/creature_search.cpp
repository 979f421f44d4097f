// Creature searches by radius and arc.
#include "creatures/creature_search.h"

#include <algorithm>
#include <cmath>

#include "characters/item_def.h"
#include "creatures/creature_sight.h"
#include "creatures/monster_data.h"
#include "creatures/monster_records.h"
#include "net/player_table_messages.h"
#include "objects/gobj.h"
#include "objects/object_ext.h"
#include "objects/object_grid.h"
#include "objects/player_object_services.h"
#include "script/npc_dialog_rec.h"
#include "shell/game_math.h"

// Keeps the shared results of the aim search and the sweep search, which each new call overwrites.
// The searches walk the grid cells around a point and measure every object found there against the
// body's size. Blow and sweep searches first thread nearby creatures into a list through the rows'
// radiusLink, then filter that list by reach, angle and sight. Because the links live in the
// creature rows, a second radius search during such a walk would rewire the list being walked.
AimCandidateList gAimCandidates;
SweepTargetList gSweepTargets;

namespace {
constexpr float kSearchMargin = 512.0f;  // body radii above this widen a search
// Extra radius for the first, coarse gathering of blow and sweep candidates. That list measures
// distance differently from BlowDistance, which makes the real reach decision.
constexpr float kHitListSlack = 2048.0f;
// Half-width of the blow's arc, in units of 1024 to a full turn: 144 is about 50 degrees to either
// side of the heading.
constexpr int kHitArc = 144;
constexpr float kStandingReach = 1536.0f;
constexpr uint32_t kItemNotAimable = 0x1000000;
constexpr uint32_t kPropAimable = 0x4;
constexpr uint32_t kPropSmashable = 0x4000;
constexpr uint32_t kPropMarkable = 0x10;
constexpr uint32_t kObjectSmashed = 0x4000;
constexpr int kConditionAnyFaction = 19;

// Calls f(object) for the objects of the cells `radius` can reach around `centre`.
template <typename F>
void ForCellsInReach(const float* centre, float radius, F&& f) {
    int cx = 0, cz = 0;
    if (!OLIST_CellOf(centre, &cx, &cz)) return;
    // The cell block is square and one ring wider than the whole cells in the radius, because the
    // centre may lie near its cell's edge. Even a radius below one cell visits 3 by 3 cells, so
    // callers must still test the distance themselves.
    const int n = 1 + static_cast<int>(radius / OLIST_CELL_SIZE);
    OLIST_ForCells(cx - n, cx + n, cz - n, cz + n, [&](GOBJ* e) {
        f(e);
        return true;
    });
}

int CreatureRowOf(const GOBJ* e) {
    if (!ObjTag_IsCreature(e->tag)) return -1;
    return ObjTag_ToRow(e->tag);
}

// A body radius above 512 brings the body's edge closer by the excess.
float LessBodyExcess(float g, const GOBJ* e) {
    if (e->radius > kSearchMargin) g -= e->radius - kSearchMargin;
    // A body that already overlaps the point counts as distance 0.
    return std::max(g, 0.0f);
}

bool HasLootLeft(const MonsterData& m) { return m.lootLeft > 0; }

bool CreatureAimable(int row) {
    if (row < kPartyRows || !Monster_RowInTable(row)) return false;
    const MonsterData& m = Monster[row];
    if (!m.inUse || (m.flags & (MONF_INACTIVE | MONF_AMBIENT))) return false;
    // A living creature qualifies only through its NPC record, with no hostility set and bit 0x08
    // clear. One without such a record falls through to false.
    if (m.npc && m.lifeState < LIFE_DEAD) return m.npc->hostileTo == -1 && !(m.npc->bflags & 0x08);
    // A corpse can be aimed at only while it still holds loot, whether or not it was an NPC.
    if (m.lifeState == LIFE_DEAD) return HasLootLeft(m);
    return false;
}

bool ObjectAimable(const GOBJ* e) {
    const int index = ObjTag_ToWorldIndex(e->tag);
    if (ObjTag_IsItem(e->tag)) {
        const ItemInstance* item = e->ext && e->ext->kind == OBJEXT_ITEM ? &e->ext->item : nullptr;
        // The id in the object's own item data wins over the world table. With neither, the id is
        // 0. An id outside the item table cannot carry the refusing flag, so such an item stays
        // aimable.
        const int id = item ? item->itemId : (index >= 0 ? gTerrObjRecNo[index] : 0);
        return !(Item_IdInTable(id) && (Item_Def(id).flags & kItemNotAimable));
    }
    if (ObjTag_IsProp(e->tag)) {
        const uint32_t rec = index >= 0 ? PropRec_Flags(gTerrObjRecNo[index]) : 0;
        if (!(rec & kPropAimable)) return false;
        // The smashed and marked bits of the object count only when the prop's record has the
        // matching flag. A marked prop without kPropMarkable is still aimable.
        if ((rec & kPropSmashable) && (e->flags & kObjectSmashed)) return false;
        if ((rec & kPropMarkable) && (e->flags & GOBJF_MARKED)) return false;
        return true;
    }
    return false;
}

bool Skippable(int attacker, int row) {
    if (row == attacker) return true;
    const MonsterData& c = Monster[row];
    // Party members pass over each other unless gPvpMode is above 0.
    if (attacker < kPartyRows && row < kPartyRows && gPvpMode <= 0) return true;
    if (!c.inUse || (c.flags & MONF_INACTIVE)) return true;
    return c.lifeState != LIFE_ACTIVE && c.lifeState != LIFE_DOWNED;
}

bool SameFaction(const MonsterData& a, const MonsterData& c) {
    // A row without a monster record matches no one, so it is never excluded on this ground.
    return a.rec && c.rec && a.rec->data.creatureType == c.rec->data.creatureType;
}

bool KindPair(int a, int b, int x, int y) { return (a == x && b == y) || (a == y && b == x); }

// The vertical overlap and the reach test of a forward blow: the distance of the candidate's
// body edge, or a negative value when out of reach.
float BlowDistance(const GOBJ* att, const GOBJ* cand, float reach, bool sweep) {
    const float y = att->centre[1], h = att->halfHeight;
    const float y2 = cand->centre[1], h2 = cand->halfHeight;
    if (y - h - reach > y2 + h2 || y + h + reach < y2 - h2) return -1.0f;
    // Height gap between the attacker's centre and the nearest part of the candidate's vertical
    // span, 0 when the centre lies within it. With y 1000, y2 1800 and h2 300 the gap is 500; a
    // horizontal distance of 1200 then gives 1300, and a body radius of 400 leaves 900.
    const float u = std::max(0.0f, std::fabs(y - y2) - h2);
    // A sweep is stricter than a forward blow: the attacker's own half height does not help to
    // bridge the gap.
    if (sweep && std::fabs(y - y2) - h2 > reach) return -1.0f;
    // The gap is added upward even when the candidate is below. Only the length of the difference
    // is used, so the sign does not matter.
    const float point[3] = {cand->centre[0], y + u, cand->centre[2]};
    float d[3];
    Vec3_SubOut(point, att->centre, d);
    const float dist = Vec3_Length(d) - cand->radius;
    // Overlapping bodies give a negative distance, which is raised to 0 because callers read a
    // negative result as a miss.
    return dist <= reach ? std::max(dist, 0.0f) : -1.0f;
}

float ReachOf(const GOBJ* att, float reach) {
    // Only the part of the attacker's radius above 512 lengthens the reach: radius 800 turns a
    // reach of 1000 into 1288.
    return att->radius > kSearchMargin ? reach + att->radius - kSearchMargin : reach;
}
}  // namespace

float DistanceToExtent(const float* base, const float* point, float height, float halfExtent) {
    const float dx = point[0] - base[0], dz = point[2] - base[2];
    // a is the gap when the point's span lies wholly below the base, b when it lies wholly above
    // the top; overlapping spans leave both 0. With base 0, height 1000, point height 1500 and
    // half extent 200, b is 300, and a horizontal distance of 400 gives 500.
    const float a = std::max(0.0f, base[1] - (point[1] + halfExtent));
    const float b = std::max(0.0f, (point[1] - halfExtent) - (base[1] + height));
    return std::sqrt(dx * dx + dz * dz + a * a + b * b);
}

float DistanceToCreature(int row, const float* point) {
    const MonsterData& m = Monster[row];
    return DistanceToExtent(m.position, point, m.height, 0.0f);
}

float DistanceToObject(const GOBJ* object, const float* point) {
    return DistanceToExtent(point, object->centre, kStandingReach, object->halfHeight);
}

int ListMonstersInRadius(const float* centre, float radius) {
    int head = -1;
    ForCellsInReach(centre, radius, [&](GOBJ* e) {
        const int row = CreatureRowOf(e);
        if (row < 0 || !Monster[row].inUse || Monster[row].lifeState != LIFE_ACTIVE) return;
        // The 512 margin makes a body of radius 512 count at its plain distance. At distance 1000,
        // a radius of 300 gives 1212 and a radius of 700 gives 812.
        const float d = std::trunc(DistanceToCreature(row, centre)) - e->radius + kSearchMargin;
        if (d >= radius) return;
        // Each match is pushed onto the front of the list. Rows that fail keep their old link, so
        // the list may only be walked from the returned head.
        Monster[row].radiusLink = static_cast<int16_t>(head);
        Monster[row].radiusDistance = std::max(d, 0.0f);
        head = row;
    });
    return head;
}

int ListAimCandidates(const float* centre, float radius) {
    int count = 0;
    ForCellsInReach(centre, radius, [&](GOBJ* e) {
        float g;
        const int row = CreatureRowOf(e);
        // The tag is tested too, so a creature tag with a negative row is refused by
        // CreatureAimable and not taken for an item or prop.
        if (row >= 0 || ObjTag_IsCreature(e->tag)) {
            if (!CreatureAimable(row)) return;
            g = LessBodyExcess(std::trunc(DistanceToCreature(row, centre)), e);
        } else {
            if (!ObjectAimable(e)) return;
            g = DistanceToObject(e, centre);
            g = ObjTag_IsProp(e->tag) ? LessBodyExcess(g, e) : std::max(g, 0.0f);
        }
        if (g >= radius) return;
        // Once 128 entries are stored, slot stays at 127 and count at 128, so writes never leave
        // the arrays.
        const int slot = std::min(count, kAimCandidates - 1);
        gAimCandidates.object[slot] = e;
        gAimCandidates.distance[slot] = g;
        count = std::min(count + 1, kAimCandidates);
    });
    return count;
}

int FindHitTarget(int attacker, int preferred, float reach) {
    if (!Monster_RowInTable(attacker) || !Monster[attacker].obj) return -1;
    const MonsterData& a = Monster[attacker];
    const GOBJ* att = a.obj;
    reach = ReachOf(att, reach);
    int best = -1, bestAngle = kHitArc;
    float bestDistance = reach;
    for (int row = ListMonstersInRadius(att->centre, reach + kHitListSlack); row >= 0; row = Monster[row].radiusLink) {
        if (Skippable(attacker, row) || !Monster[row].obj) continue;
        const MonsterData& c = Monster[row];
        // A candidate with this condition bit can be hit even by its own kind. Otherwise the same
        // creature type is spared, and so are the model kind pairs 38 with 57 and 20 with 31,
        // whichever of the two attacks.
        if (!(c.conditionMask & (1u << kConditionAnyFaction)) && a.rec && c.rec) {
            if (SameFaction(a, c)) continue;
            if (KindPair(a.modelKind, c.modelKind, 38, 57) || KindPair(a.modelKind, c.modelKind, 20, 31)) continue;
        }
        const float d = BlowDistance(att, c.obj, reach, false);
        if (d < 0.0f) continue;
        const int angle = std::abs(
            AngleDiff(static_cast<int>(a.angles[1]),
                      AngleFromDelta(static_cast<int32_t>(att->centre[0]), static_cast<int32_t>(att->centre[2]),
                                     static_cast<int32_t>(c.obj->centre[0]), static_cast<int32_t>(c.obj->centre[2]))));
        if (angle >= kHitArc) continue;
        // The preferred row wins at once, whatever its score, but only after it has passed the
        // reach and arc tests.
        if (row == preferred && CanMonsterSee(attacker, row)) return row;
        // The lowest score of twice the angle plus the distance wins, and a tie keeps the earlier
        // row. Angle 20 at distance 300 scores 340 and beats angle 100 at distance 200, which
        // scores 400. Sight is tested only for a row that would take the lead.
        if (2.0f * static_cast<float>(bestAngle) + bestDistance > 2.0f * static_cast<float>(angle) + d &&
            CanMonsterSee(attacker, row)) {
            best = row;
            bestDistance = std::trunc(d);
            bestAngle = angle;
        }
    }
    return best;
}

void ListSweepTargets(int attacker, float reach, int a, int b, float scale) {
    // Cleared before the attacker is checked, so a refused call leaves an empty list and not the
    // last swing's targets.
    gSweepTargets.count = 0;
    if (!Monster_RowInTable(attacker) || !Monster[attacker].obj) return;
    const MonsterData& m = Monster[attacker];
    const GOBJ* att = m.obj;
    const bool up = b >= a;
    float s = AngleNormalize(static_cast<float>(a) + m.angles[1]);
    float e = AngleNormalize(static_cast<float>(b) + m.angles[1]);
    // Unwraps the arc so that it runs without a jump in the direction of the swing. Heading 1000
    // with a -50 and b 100 gives s 950 and e 76, which becomes 1100, for a span of 150.
    if (up && e < s) e += 1024.0f;
    if (!up && e > s) s += 1024.0f;
    const float span = std::fabs(e - s);
    reach = ReachOf(att, reach);
    for (int row = ListMonstersInRadius(att->centre, reach + kHitListSlack); row >= 0; row = Monster[row].radiusLink) {
        if (Skippable(attacker, row) || !Monster[row].obj) continue;
        if (SameFaction(m, Monster[row])) continue;
        if (BlowDistance(att, Monster[row].obj, reach, true) < 0.0f) continue;
        const float o = HeadingTo(att->centre, Monster[row].obj->centre);
        const auto within = [&](float x) { return up ? (s <= x && x <= e) : (e <= x && x <= s); };
        if (!within(o) && !within(o + 1024.0f)) continue;
        if (!CanMonsterSee(attacker, row)) continue;
        // Lifts the heading by a full turn when it lies below the arc's lower end. In the arc 950
        // to 1100, heading 30 becomes 1054 and its weight is 104 / 150, about 0.69; the same arc
        // swung the other way gives 46 / 150, about 0.31.
        const float o2 = o < (up ? s : e) ? o + 1024.0f : o;
        float w = span > 0.0f ? (up ? (o2 - s) : (s - o2)) / span : 0.0f;
        w = std::clamp(w, 0.0f, 1.0f);
        if (gSweepTargets.count >= kSweepTargets) continue;
        gSweepTargets.row[gSweepTargets.count] = static_cast<int16_t>(row);
        gSweepTargets.weight[gSweepTargets.count] = w * scale;
        ++gSweepTargets.count;
    }
}
