// The on-hit specials of a blow: the weapon's specials, the stuns of certain monster kinds
// and the combat skills and traits of a party attacker.
#include "creatures/attack_specials.h"

#include <algorithm>

#include "characters/item_def.h"
#include "characters/pc_record.h"
#include "characters/pc_traits.h"
#include "creatures/attack_defence.h"
#include "creatures/burning.h"
#include "creatures/conditions.h"
#include "creatures/creature_actions.h"
#include "creatures/hit_reactions.h"
#include "creatures/monster_records.h"
#include "creatures/status_local.h"
#include "creatures/statuses.h"
#include "net/script_messages.h"

using namespace status_local;

// The flag is a plain global, so the result of one blow stands until the next ApplyAttackSpecials
// call. Read it straight after the call it belongs to.
int32_t gDeathStrikeKilled;

namespace {

constexpr int kResistType = 2;  // the resistance a special's duration passes through
constexpr int kFireKindSkill = 110;
constexpr int kCharmTime = 15000, kHoldTime = 10000, kFadeTime = 3000, kSlowTime = 5000;
constexpr int kShockRadius = 2048;
constexpr int kFreezeDamageType = 4;

// Skills and traits that give specials.
enum : int {
    SKILL_STUN = 39,
    SKILL_FIRE = 40,
    SKILL_MISSILE_DEATH = 42,
    SKILL_MELEE_DEATH = 38,
    SKILL_FEAR = 47,
    SKILL_FADE = 48,
    SKILL_SKILL_FIRE = 50,
    SKILL_SLOW = 51,
    SKILL_SHOCK = 53,
    SKILL_HOLD = 54,
    SKILL_CHARM = 55,
    SKILL_CHAOS = 56,
    TRAIT_FEAR_A = 21,
    TRAIT_FEAR_B = 33,
};

// Gathers what one blow may do before anything is rolled: chances are percentages and times are
// milliseconds. The monster kind, the weapon and the skills write into the same fields in that
// order, and Burn and ApplyChances then roll them. A chance left at 0 does not fire.
struct Specials {
    int stunChance = 0, stunTime = 0, stunAnim = 143;
    bool freeze = false;
    int fearChance = 0, fearTime = 0;
    int fireChance = 0, skillFireChance = 0, charmChance = 0, holdChance = 0, fadeChance = 0, slowChance = 0;
    int shockChance = 0, shockTime = 0;
    int status4Chance = 0, status4Time = 0;
    int cond5Chance = 0, cond5Time = 0;
    int cond8Chance = 0, cond8Time = 0;
    int deathChance = 0;
};

// Random(100) gives 0 to 99, so 100 or more always passes and 0 or less never does.
bool Chance(int percent) { return Random(100) < percent; }

// Treats a duration as if it were damage, so the victim's resistance shortens the special. A
// result of 0 means it was resisted completely.
int Resisted(int victim, int duration, int levelSource, int attacker) {
    return ApplyDamageResistance(victim, kResistType, duration, levelSource, attacker);
}

bool Shocked(int victim) { return Monster[victim].statuses[STATUS_SHOCK].value > 0; }

// Overwrites the stun fields instead of raising them, so the last caller decides time and
// animation. A weapon's stun therefore replaces one set for the monster's kind.
void Stun(Specials& s, int time, int anim) {
    s.stunChance = 100;
    s.stunTime = time;
    s.stunAnim = anim;
}

// A long fear: 8 to 15 seconds.
int LongFear() { return 8000 + 1000 * static_cast<int>(NextState() >> 29); }

// Each effect rolls its own chance here. Some kinds (1, 7, 8 and 12) act on the victim at once;
// the others are recorded with a chance of 100, because their roll has already been made, and take
// effect later in ApplyChances, Burn or the death strike.
void WeaponSpecials(int victim, int attacker, int itemId, Specials& s) {
    if (!Item_IdInTable(itemId)) return;
    for (const ItemHitEffect& e : Item_Def(itemId).hitEffects) {
        if (e.kind == 0 || !Chance(e.chance)) continue;
        const int v = e.strength;
        switch (e.kind) {
            case 1: {
                // Strength counts seconds: 3 gives 3000 ms before resistance. This stun bypasses
                // the Specials record, so it can land besides one of the recorded stuns.
                const int t = Resisted(victim, v * 1000, attacker, attacker);
                if (t > 0) {
                    RaiseMonsterStatus(victim, STATUS_STUN, t);
                    StunMonster(victim, t, 157);
                    NetMsg_PMAN(victim);
                }
                break;
            }
            case 2:
                // Kinds 2, 3 and 4 share the single stun record and differ just in the animation
                // they pass.
                Stun(s, v * 1000, 143);
                break;
            case 3:
                Stun(s, v * 1000, 149);
                break;
            case 4:
                Stun(s, v * 1000, 157);
                break;
            case 5:
                s.fearChance = 100;
                s.fearTime = v * 1000;
                break;
            case 6:
                s.status4Chance = 100;
                s.status4Time = v * 1000;
                break;
            case 7:
                if (PoisonMonster(victim, attacker, v, 3)) NetMsg_PMAN(victim);
                break;
            case 8:
                // Here the resistance reduces a chance instead of a time: the base of 50 percent
                // becomes 25 for a victim that resists half of type 3.
                if (Random(100) < ApplyDamageResistance(victim, 3, 50, -1, attacker)) {
                    SetMonsterStatusBit(victim, STATUS_BITS_9, v);
                    NetMsg_PMAN(victim);
                }
                break;
            case 9:
                Stun(s, v * 1000, 9);
                // Makes ApplyChances call FreezeMonster in place of the ordinary stun.
                s.freeze = true;
                break;
            case 11:
                // A shock still running is not renewed. ApplyChances tests this again just before
                // it applies one.
                if (!Shocked(victim)) {
                    s.shockChance = 100;
                    s.shockTime = v * 1000;
                }
                break;
            case 12:
                TryKnockOut(victim, attacker);
                break;
            case 13:
                s.deathChance = 100;
                break;
            case 15:
                s.fireChance = 100;
                break;
            default:
                break;
        }
    }
}

// Adds the party attacker's skills and traits to what the weapon recorded. `h` is half the blow's
// damage, and `attacker` must be a party row because it indexes gPCData directly.
void SkillSpecials(int victim, int attacker, int h, Specials& s) {
    const PCRecord& pc = gPCData[attacker];
    auto level = [&pc](int skill) { return pc.skills[skill].level; };
    // A harder blow stuns longer: h = 10 gives 200 x 10 + 500 = 2500 ms, and the cap of 5000 is
    // reached from h = 23.
    const int stunTime = std::min(5000, 200 * h + 500);
    if (int L = level(SKILL_CHAOS); L > 0) {
        // One of seven effects is drawn anew for each blow. This runs before the dedicated skills
        // below, so a drawn fire, fear or stun adds up with theirs.
        switch (Random(7)) {
            case 0:
                s.fireChance = std::min(50, s.fireChance + 3 * L + 5);
                break;
            case 1:
                s.fearChance += 2 * L + 5;
                s.fearTime = std::max(s.fearTime, 5000 + 1000 * Random(5));
                break;
            case 2:
                s.stunChance = std::min(50, s.stunChance + 2 * L + 5);
                s.stunTime = std::max(s.stunTime, stunTime);
                break;
            case 3:
                s.cond8Chance = 3 * L + 5;
                s.cond8Time = 8000;
                break;
            case 4:
                s.status4Chance += 3 * L + 5;
                s.status4Time = std::max(s.status4Time, 8000);
                break;
            case 5:
                s.cond5Chance = 3 * L + 5;
                s.cond5Time = 15000;
                break;
            default:
                s.deathChance = std::min(35, s.deathChance + 2 * L + 5);
                break;
        }
    }
    // Level 4 adds 3 x 4 + 5 = 17 points; the sum is held to 50.
    if (int L = level(SKILL_FIRE); L > 0) s.fireChance = std::min(50, s.fireChance + 3 * L + 5);
    if (int L = level(SKILL_SKILL_FIRE); L > 0) s.skillFireChance = std::min(50, 3 * L + 5);
    if (int L = level(SKILL_SHOCK); L > 0 && !Shocked(victim)) {
        s.shockChance += 2 * L + 8;
        s.shockTime = std::max(s.shockTime, 5000);
    }
    if (int L = level(SKILL_CHARM); L > 0) s.charmChance = std::min(50, 2 * L + 8);
    if (int L = level(SKILL_HOLD); L > 0) s.holdChance = std::min(50, 2 * L + 8);
    if (int L = level(SKILL_FADE); L > 0) s.fadeChance = std::min(50, 3 * L + 5);
    if (int L = level(SKILL_SLOW); L > 0) s.slowChance = std::min(50, 3 * L + 5);
    if (int L = level(SKILL_STUN); L > 0) {
        s.stunChance = std::min(50, s.stunChance + 3 * L + 5);
        s.stunTime = std::max(s.stunTime, stunTime);
    }
    if (int L = level(SKILL_FEAR); L > 0) {
        s.fearChance += 3 * L + 5;
        s.fearTime = std::max(s.fearTime, LongFear());
    }
    // Both traits add their points on top of the fear skill, while the time is the longest one
    // rolled and not a sum.
    if (PC_TestTraitAlive(attacker, TRAIT_FEAR_A)) {
        s.fearChance += 20;
        s.fearTime = std::max(s.fearTime, LongFear());
    }
    if (PC_TestTraitAlive(attacker, TRAIT_FEAR_B)) {
        s.fearChance += 10;
        s.fearTime = std::max(s.fearTime, LongFear());
    }
}

// Starts at most one fire. `n` serves both as the damage bound of a tick and as the measure of the
// time: h = 10 burns 250 x 10 + 1500 = 4000 ms, and the cap of 5000 is reached at 14. The max
// keeps a blow of 0 or 1 damage at n = 1.
void Burn(int victim, const Specials& s, int h) {
    const int n = std::max(1, h);
    const int time = std::min(5000, 250 * n + 1500);
    const MonsterData& m = Monster[victim];
    const float* base = m.obj ? m.obj->base : m.position;
    // Half the height above the base puts the flames around the middle of the body.
    const float point[3] = {base[0], base[1] + 0.5f * ObjectHeight(victim), base[2]};
    // The skill's fire is rolled first and the ordinary one just when that fails. The first has
    // flames and goes through resistance type 1; the second has kind 0, without flames, and its -1
    // skips the resistance.
    if (Chance(s.skillFireChance))
        SetMonsterOnFire(victim, kFireKindSkill, point, 512.0f, 128.0f, time, n, 1);
    else if (Chance(s.fireChance))
        SetMonsterOnFire(victim, 0, point, 512.0f, 128.0f, time, n, -1);
}

// The chances are rolled independently, so one blow can land several specials.
void ApplyChances(int victim, int attacker, const Specials& s) {
    if (Chance(s.charmChance)) CharmMonster(victim, attacker, kCharmTime);
    if (Chance(s.holdChance)) {
        RaiseMonsterStatus(victim, STATUS_HELD, kHoldTime);
        ApplyMonsterCondition(victim, COND_HOLD, 0, kHoldTime);
    }
    // Fade and slow go on the attacker's own row, not on the victim's.
    if (Chance(s.fadeChance)) ApplyMonsterCondition(attacker, COND_FADE_A, 0, kFadeTime);
    if (Chance(s.slowChance)) ApplyMonsterCondition(attacker, COND_SLOW, 0, kSlowTime);
    if (Chance(s.shockChance) && !Shocked(victim)) {
        const int t = Resisted(victim, s.shockTime, -1, attacker);
        // The shock is a blast centred on the victim, with the victim's resistance deciding the
        // time handed to it.
        ApplyStatusBlast(victim, STATUS_SHOCK, t, attacker, Monster[victim].position, kShockRadius, kShockRadius, 2);
    }
    if (Chance(s.fearChance)) {
        // Fear passes the attacker as the level source too, where the other timed specials here
        // pass -1.
        const int t = Resisted(victim, s.fearTime, attacker, attacker);
        if (t > 0) {
            RaiseMonsterStatus(victim, STATUS_FEAR, t);
            NetMsg_PMAN(victim);
        }
    }
    if (Chance(s.status4Chance)) {
        const int t = Resisted(victim, s.status4Time, -1, attacker);
        if (t > 0) {
            RaiseMonsterStatus(victim, STATUS_4, t);
            NetMsg_PMAN(victim);
        }
    }
    if (Chance(s.cond5Chance)) {
        const int t = Resisted(victim, s.cond5Time, -1, attacker);
        if (t > 0) ApplyConditionByAttack(victim, attacker, COND_HIT_5, t);
    }
    if (Chance(s.cond8Chance)) {
        const int t = Resisted(victim, s.cond8Time, -1, attacker);
        if (t > 0) ApplyConditionByAttack(victim, attacker, COND_8, t);
    }
    if (Chance(s.stunChance)) {
        if (s.freeze) {
            // Gets the full time, since FreezeMonster applies the resistance itself; using
            // Resisted here as well would reduce it twice.
            FreezeMonster(victim, s.stunTime, kFreezeDamageType);
        } else {
            const int t = Resisted(victim, s.stunTime, -1, attacker);
            if (t > 0) {
                RaiseMonsterStatus(victim, STATUS_KNOCKDOWN, t);
                StunMonster(victim, t, s.stunAnim);
                NetMsg_PMAN(victim);
            }
        }
    }
}

// Starts from the chance gathered so far and returns it unchanged for an attacker outside the
// party. The skill's sum is capped at 35, but the melee traits add 5 each after the cap: level 5
// from 0 gives 18, and 28 with two of the traits.
int DeathStrikeChance(int attacker, int missile, int chance) {
    if (!PartyRow(attacker)) return chance;
    const PCRecord& pc = gPCData[attacker];
    const int L = pc.skills[missile ? SKILL_MISSILE_DEATH : SKILL_MELEE_DEATH].level;
    if (L > 0) chance = std::min(35, chance + 2 * L + 8);
    if (!missile)
        for (int trait : {28, 32, 31})
            if (PC_TestTraitAlive(attacker, trait)) chance += 5;
    return chance;
}

}  // namespace

// Works in a fixed order: gather from monster kind, weapon and skills, strike out what the
// victim's body rules out, then burn, roll the rest and try the death strike last.
void ApplyAttackSpecials(int victim, int attacker, int itemId, int damage, int missile) {
    // Cleared ahead of the early returns, so a blow without specials does not leave the previous
    // blow's result standing.
    gDeathStrikeKilled = 0;
    if (victim < 0 || !RowInUse(victim)) return;
    const MonsterData& v = Monster[victim];
    if (v.monsterNumber == kGuardedMonster && PartyRow(attacker)) return;
    if (IsImmuneToDamage(victim, 0) || v.lifeState > 1) return;
    Specials s;
    if (Monster_RowInTable(attacker)) {
        // The 25 percent is rolled here, and Stun then records a chance of 100. It must come
        // before WeaponSpecials so that a weapon's own stun can take its place.
        const int kind = Monster[attacker].modelKind;
        if ((kind == 8 || kind == 35) && Chance(25))
            Stun(s, 3000, 143);
        else if ((kind == 69 || kind == 72 || kind == 74 || kind == 79 || kind == 83) && Chance(25))
            Stun(s, 5000, 149);
    }
    WeaponSpecials(victim, attacker, itemId, s);
    const int h = damage / 2;
    if (!missile && PartyRow(attacker)) SkillSpecials(victim, attacker, h, s);
    // Has to follow the gathering, or a weapon or skill would set the chance again. It clears the
    // ordinary fire; skillFireChance is still rolled.
    if (v.rec) {
        const int body = v.rec->data.creatureType;
        if (body == 2 || body == 3 || body == 4 || body == 15) s.fireChance = 0;
    }
    Burn(victim, s, h);
    ApplyChances(victim, attacker, s);
    if (Chance(DeathStrikeChance(attacker, missile, s.deathChance))) {
        TryDeathStrike(victim, attacker);
        // Judged by the victim's state after the strike, because TryDeathStrike's own result is
        // not used.
        if (Monster[victim].hitPoints <= 0 || Monster[victim].lifeState > 2) gDeathStrikeKilled = 1;
    }
}
