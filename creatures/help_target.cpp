/*
 * Picks a row of the Monster table for a caster to heal, protect or revive. ChooseHelpTarget walks
 * either the party rows or the rows after them, drops candidates by flags, life state and range,
 * and rates the rest with Score. It keeps one best row ahead and one to the rear, and the one
 * ahead wins whatever the scores. The result goes into the caster's own record, and nothing is
 * returned.
 */
#include "creatures/help_target.h"

#include <cmath>

#include "creatures/creature_sight.h"
#include "creatures/monster_data.h"
#include "objects/gobj.h"
#include "script/npc_dialog_rec.h"
#include "shell/game_math.h"

namespace {
constexpr int kStatusSide = 11;
constexpr int kHeal = 2, kProtect = 4, kRevive = 5;
constexpr uint32_t kUnhelpable = 0x91900000;  // ambient, hidden, disabled and inactive creatures
constexpr float kFrontView = 288.0f;

float Score(const MonsterData& c, int kind) {
    switch (kind) {
        case kHeal:
            if (c.hitPoints <= 0 || c.hitPoints >= c.maxHitPoints) return 0.0f;
            // At 25 of 100 hit points this gives 4 + 4 = 8, at 50 of 100 it gives 2 + 2 = 4. The
            // second term is an integer division, so it is 0 above 100 hit points.
            return static_cast<float>(c.maxHitPoints) / c.hitPoints + static_cast<float>(100 / c.hitPoints);
        case kProtect: {
            int score = 100;
            for (int i = 1; i < 5; ++i) score -= c.targetingMods[i];
            return static_cast<float>(score);
        }
        case kRevive:
            return 100.0f;
        default:
            return 0.0f;
    }
}
}  // namespace

void ChooseHelpTarget(int caster, float range, int /*ignored*/, int kind) {
    if (!Monster_RowInTable(caster)) return;
    MonsterData& m = Monster[caster];
    if (m.lifeState != LIFE_ACTIVE || (m.flags & MONF_INACTIVE)) return;
    const int32_t side = m.statuses[kStatusSide].value;
    // A monster whose status 11 holds 1 to kPartyRows helps the party instead of its own kind.
    const bool partySide = caster < kPartyRows || (side >= 1 && side <= kPartyRows);
    const int first = partySide ? 0 : kPartyRows;
    const int end = partySide ? kPartyRows : MAX_MONSTER;
    int front = -1, rear = -1;
    float frontScore = 0.0f, rearScore = 0.0f, frontDistance = 0.0f, rearDistance = 0.0f;
    for (int c = first; c < end; ++c) {
        const MonsterData& o = Monster[c];
        if (!o.inUse || (o.flags & kUnhelpable) || !o.obj) continue;
        if (o.npc && (caster < kPartyRows || o.npc->hostileTo == -1)) continue;
        if (kind == kRevive ? o.lifeState < LIFE_DEAD : o.lifeState != LIFE_ACTIVE) continue;
        float d[3];
        Vec3_SubOut(o.position, m.position, d);
        const float distance = Vec3_Length(d);
        if (distance > range) continue;
        const float score = Score(o, kind);
        if (score <= 0.0f) continue;
        // The current target and the caster itself count as straight ahead, without an angle test.
        const bool known = c == m.targetRow || c == caster;
        const float a = known ? 0.0f : std::fabs(AngleDifference(m.angles[1], HeadingTo(m.position, o.position)));
        if (a < kFrontView) {
            // Sight is tested last, only for a better score. On a tie the lower row stays.
            if (score > frontScore && CanMonsterSee(caster, c)) {
                front = c;
                frontScore = score;
                frontDistance = distance;
            }
        } else if (score > rearScore && CanMonsterSee(caster, c)) {
            rear = c;
            rearScore = score;
            rearDistance = distance;
        }
    }
    // Finding nobody still clears the old target, but the early returns above leave it.
    m.targetRow = -1;
    m.engaged = 0;
    if (front != -1 || rear != -1) {
        m.targetRow = front != -1 ? front : rear;
        m.targetDistance = static_cast<int32_t>(front != -1 ? frontDistance : rearDistance);
    }
}
