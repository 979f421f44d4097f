// The one-roll tricks of weapon and spell specials: charm, death strike and knock-out.
#include "characters/pc_record.h"
#include "creatures/attack_defence.h"
#include "creatures/combat_visuals.h"
#include "creatures/creature_actions.h"
#include "creatures/damage.h"
#include "creatures/hit_reactions.h"
#include "creatures/monster_data.h"
#include "creatures/statuses.h"
#include "net/script_messages.h"
#include "shell/random.h"

namespace {

// Rolls once for each special and, on success, changes the target's side, kills it or puts it down
// for a long time. Each trick first turns away targets that are not in use, in the wrong life
// state or immune, then works out a chance that resistance lowers. The outcome goes through the
// shared status, damage and stun routines.
constexpr int kCharmEffect = 14;
constexpr int kStatusSide = 11;       // 1 + the row a charmed or summoned creature sides with
constexpr int kStatusCharmTime = 15;  // ms left of a charm
constexpr int kMindDamage = 2;        // the damage type whose resistance wards off these tricks
constexpr int32_t kKnockOutTime = 3600000;
constexpr int kKnockOutAnim = 157;

bool InUse(int row) { return Monster_RowInTable(row) && Monster[row].inUse; }

}  // namespace

// Equal levels give a base of 17 x 5 = 85; a target five levels above the caster gives 60. Party
// rows cannot be charmed, nor can a creature that already has a side.
void CharmMonster(int target, int caster, int duration) {
    if (target < kPartyRows || !InUse(target) || caster < 0) return;
    MonsterData& m = Monster[target];
    if (m.hitPoints <= 0 || m.lifeState != LIFE_ACTIVE || IsImmuneToDamage(target, 0)) return;
    if (m.statuses[kStatusSide].value != 0) return;
    const int level = (17 - GetMonsterLevel(target) + GetMonsterLevel(caster)) * 5;
    const int chance = ApplyDamageResistance(target, kMindDamage, level, caster, caster);
    // The cast keeps the comparison signed, so a zero or negative chance never succeeds.
    if (static_cast<int>(Rand_Below(100)) >= chance) return;
    LaunchEffectAtCreature(caster, target, kCharmEffect);
    // The row is stored plus one because 0 means no side, and row 0 is a valid caster.
    SetMonsterStatus(target, kStatusSide, caster + 1);
    SetMonsterStatus(target, kStatusCharmTime, duration);
    SetMonsterTarget(target, -1, 0);
    NetMsg_PMAN(target);
}

// Weak targets are easier to kill. With 25 hit points, level 10 and resistance 50, the chance is
// 100, less 20 for level, less 50 x 80 / 200 = 20, leaving 60 in 150.
void TryDeathStrike(int target, int attacker) {
    if (!InUse(target)) return;
    MonsterData& m = Monster[target];
    if (m.lifeState >= LIFE_DEAD || IsImmuneToDamage(target, 0)) return;
    int c = 125 - m.hitPoints;
    if (c < 0) c = 0;
    c -= 2 * GetMonsterLevel(target);
    c -= m.resistances[kMindDamage] * c / 200;
    if (static_cast<int>(Rand_Below(150)) >= c) return;
    if (m.hitPoints > 2) m.hitPoints = 2;
    char text[256];
    DamageMonster(target, 1000000, attacker, text, -1, -1, 0);
}

// An unresisted attempt succeeds on 100 of 125 rolls, or 80 percent.
void TryKnockOut(int target, int attacker) {
    if (!InUse(target)) return;
    MonsterData& m = Monster[target];
    if (m.lifeState != LIFE_ACTIVE || IsImmuneToDamage(target, 0)) return;
    const int chance = ApplyDamageResistance(target, kMindDamage, 100, attacker, attacker);
    if (static_cast<int>(Rand_Below(125)) >= chance) return;
    m.lifeState = LIFE_DOWNED;
    // Party members keep a second copy of the life state in their character record, and the two
    // must agree.
    if (target < kPartyRows) gPCData[target].lifeState = LIFE_DOWNED;
    StunMonster(target, kKnockOutTime, kKnockOutAnim);
    NetMsg_PMAN(target);
}
