// Spell effects: what each spell id does when it lands. Every effect is one of a few forms
// (blasts, heals, conditions, statuses, auras, summoning, burning weapons, cures and a few
// single rules), each a call into the damage, condition and status rules with the fixed
// values of the tables below.
#include "creatures/spell_effects.h"

#include <algorithm>
#include <initializer_list>
#include <iterator>

#include "characters/pc_record.h"
#include "characters/pc_traits.h"
#include "characters/spell_table.h"
#include "creatures/attack_defence.h"
#include "creatures/combat_events.h"
#include "creatures/conditions.h"
#include "creatures/creature_actions.h"
#include "creatures/damage.h"
#include "creatures/hit_reactions.h"
#include "creatures/monster_data.h"
#include "creatures/monster_records.h"
#include "creatures/spell_choice.h"
#include "creatures/statuses.h"
#include "creatures/summoning.h"
#include "net/effect_messages.h"
#include "net/script_messages.h"
#include "objects/fire_swords.h"
#include "objects/gobj.h"
#include "shell/frame_clock.h"
#include "shell/random.h"

namespace {

// The skills of the four schools.
constexpr int kSkillFire = 18, kSkillLight = 19, kSkillSummon = 20, kSkillMind = 21;
constexpr int kDurationType = 2;  // the resistance that shortens every spell's durations
constexpr int kMainHandSlot = 131;
constexpr int kNoSound = -1;

// A roll of `count` dice with `sides` sides plus `bonus`, as it stands before the caster's skill
// raises it. Spell 32's {4, 5, 44} therefore starts from 48 to 64.
struct Dice {
    int32_t count, sides, bonus;
};

// Where a blast or status is centred.
enum class Centre { Point, Target, Caster, TargetElseCaster };

// Read by AreaBlastAt, which hands the dice on scaled but not yet rolled. In each row `inner` is
// no larger than `outer`. The int8_t fields hold at most 127, so a larger skill or flag value
// needs a wider type.
struct AreaBlast {
    int16_t spell;
    Centre centre;
    float outer, inner;
    Dice dice;
    int8_t skill, sideFilter, damageType, flags;
    int16_t fireKind;
};
// A spell id stands in just one place: one of these tables or a case of SingleRule.
// ApplySpellEffect stops at the first table that has the id, so a second entry in a later table
// would not run.
const AreaBlast kAreaBlasts[] = {
    {2, Centre::Point, 1024, 768, {2, 4, 6}, kSkillFire, 0, 0, 0, 110},
    {3, Centre::Point, 2560, 2560, {4, 3, 20}, kSkillFire, 0, 1, 1, 110},
    {15, Centre::Point, 1536, 1536, {2, 3, 18}, kSkillSummon, 0, 0, 1, 126},
    {16, Centre::Point, 1024, 768, {2, 4, 10}, kSkillFire, 0, 0, 0, 110},
    {30, Centre::Point, 11520, 11520, {4, 4, 20}, kSkillFire, 0, 1, 3, 110},
    {31, Centre::Point, 7680, 7680, {4, 3, 12}, kSkillFire, 0, 4, 4, 110},
    {32, Centre::Point, 11520, 11520, {4, 5, 44}, kSkillFire, 0, 0, 34, 110},
    {33, Centre::Point, 2048, 2048, {3, 5, 33}, kSkillFire, 0, 4, 4, 110},
    {41, Centre::Point, 1024, 768, {4, 3, 8}, kSkillFire, 0, 4, 16, 110},
    {79, Centre::TargetElseCaster, 11520, 11520, {4, 10, 60}, kSkillFire, 0, -1, 2, 110},
    {88, Centre::Point, 7680, 7680, {7, 6, 30}, kSkillLight, 2, 0, 2, 110},
    {109, Centre::Point, 3840, 2880, {1, 4, 2}, kSkillMind, 0, 2, 32, 95},
    {112, Centre::Point, 3840, 2880, {4, 3, 6}, kSkillMind, 0, 2, 16, 95},
};

// A blast that is worked out for the target creature alone. `centre` only says where it is
// measured from, so spell 13, centred on the point, still needs a target.
struct SingleBlast {
    int16_t spell;
    Dice dice;
    int8_t skill;
    Centre centre;
    int16_t outer, inner;
    int8_t damageType, flags;
    int16_t fireKind;
    bool fromCaster;
};
const SingleBlast kSingleBlasts[] = {
    {13, {2, 5, 8}, kSkillSummon, Centre::Point, 1536, 1024, 0, 0, 30, false},
    {14, {4, 4, 8}, kSkillLight, Centre::Target, 1024, 768, 0, 2, 110, false},
    {42, {4, 3, 12}, kSkillFire, Centre::Target, 1024, 1024, 4, 0, 110, true},
    {77, {6, 6, 74}, kSkillFire, Centre::Target, 1024, 1024, 4, 4, 110, true},
    {115, {4, 5, 34}, kSkillMind, Centre::Target, 1536, 1024, 0, 64, 30, false},
};

// A condition given for a fixed time in ms. Unlike the rows of kStatusSpells, these go to the
// target with no radius and no resistance type, so SpellEffect_Duration reports the same number
// that ApplySpellEffect uses.
struct ConditionSpell {
    int16_t spell, condition;
    int32_t duration;
};
const ConditionSpell kConditionSpells[] = {
    {27, 9, 60000},   {28, 16, 20000},  {53, 3, 60000},   {67, 19, 60000},  {81, 20, 300000}, {87, 24, 20000},
    {92, 30, 60000},  {94, 14, 120000}, {98, 25, 20000},  {101, 26, 20000}, {105, 7, 15000},  {106, 27, 60000},
    {116, 12, 30000}, {118, 28, 20000}, {120, 29, 20000}, {125, 15, 15000}, {143, 31, 10000}, {145, 2, 0},
};

// `radius` serves as both the outer and the inner radius of the status blast; `duration` is in ms,
// before resistance.
struct StatusSpell {
    int16_t spell, status;
    int32_t radius, duration;
};
// Timed statuses on the target, centred on it, shortened by distance and resistance.
const StatusSpell kStatusSpells[] = {
    {11, STATUS_FEAR, 1024, 10000},
    {34, STATUS_SHOCK, 2048, 20000},
    {80, STATUS_HELD, 2048, 20000},
    {122, STATUS_KNOCKDOWN, 1024, 10000},
};

// `seconds` goes to the area rules as it stands, without the skill scaling that damage dice get.
// {1, 3, 12} means 13 to 15 seconds, and {1, 1, 60} is a steady 61.
struct AreaSpell {
    int16_t spell;
    bool condition;  // a condition type, else a status index
    Centre centre;
    float radius;
    int16_t kind;
    Dice seconds;
};
const AreaSpell kAreaSpells[] = {
    {51, false, Centre::Caster, 3840, STATUS_STUN, {1, 3, 12}},
    {84, false, Centre::Target, 2560, STATUS_SILENCE, {2, 2, 8}},
    {44, true, Centre::Caster, 3840, COND_HIT_5, {1, 1, 60}},
    {49, true, Centre::Caster, 3840, COND_ARMOUR_DOWN, {1, 1, 60}},
};

// `amount` goes to ApplyAuraArea together with the spell id. SpellEffect_Duration reads it as ms,
// except for spell 117.
struct AllySpell {
    int16_t spell;
    float radius;
    int32_t amount;
};
// Auras on the caster's side around the caster (spell 90 heals, see HealAmount).
const AllySpell kAllySpells[] = {
    {111, 15360, 60000},
    {113, 15360, 15000},
    {114, 15360, 60000},
    {117, 15360, 30000},  // the aura gives its own burning weapon; the amount goes unused
};

// `base` plus a random value below `range` creatures come: 2 and 3 give two to four, while a range
// of 0 gives exactly `base`. `level` is this table's own figure for the lifetime rule, separate
// from the level in gSpellData.
struct SummonSpell {
    int16_t spell;
    int8_t skill, level;
    int16_t monster;
    int8_t base, range;
    int16_t lifetimeSec;
};
// Spells 102 and 141 call the same monster 802 under different skills and for 60 and 180 seconds,
// so a monster number does not identify a row.
const SummonSpell kSummonSpells[] = {
    {6, kSkillSummon, 1, 444, 2, 3, 180},   {17, kSkillSummon, 3, 727, 2, 3, 180},
    {47, kSkillSummon, 2, 728, 1, 2, 180},  {50, kSkillSummon, 4, 729, 1, 0, 180},
    {55, kSkillSummon, 5, 730, 1, 0, 180},  {58, kSkillSummon, 6, 732, 1, 0, 180},
    {61, kSkillSummon, 7, 731, 1, 0, 180},  {64, kSkillSummon, 8, 733, 1, 0, 180},
    {66, kSkillSummon, 9, 734, 1, 0, 180},  {69, kSkillSummon, 10, 735, 1, 0, 180},
    {99, kSkillLight, 3, 736, 1, 0, 60},    {102, kSkillLight, 7, 802, 1, 0, 60},
    {103, kSkillLight, 10, 737, 1, 0, 180}, {130, kSkillSummon, 1, 540, 3, 3, 120},
    {131, kSkillSummon, 1, 387, 3, 4, 120}, {132, kSkillSummon, 7, 464, 1, 2, 120},
    {133, kSkillSummon, 6, 710, 1, 0, 240}, {139, kSkillSummon, 4, 461, 2, 2, 180},
    {141, kSkillSummon, 7, 802, 1, 0, 180},
};
constexpr int kSummonerModelKind = 116;  // spell 132 calls only one for this caster

struct FireSwordSpell {
    int16_t spell;
    int32_t kind, duration;
    int32_t values[4];  // to-hit bonus, damage bonus (percent), hit kind, fire kind
};
const FireSwordSpell kFireSwordSpells[] = {
    {7, 0, 60000, {10, 50, 1, 95}},
    {96, 2, 30000, {20, 35, 10, 115}},
    {107, 1, 30000, {10, 25, 9, 30}},
};
constexpr int32_t kFireSwordSoundCue = 18, kFireSwordValue = 11;

// A cure step: when any of the statuses is nonzero (-1 ends the list), optionally stop the
// row's body and action timers, then cure the family.
struct CureStep {
    int8_t statuses[4];
    bool timers;
    int8_t family;
};
// One step for all four statuses: any of them being set brings a single cure of family 10 and
// clears the timers, however many are set. Spells 85 and 97 share it.
constexpr CureStep kCureAwake = {{STATUS_STUN, STATUS_KNOCKDOWN, STATUS_FROZEN, STATUS_SHOCK}, true, 10};
constexpr CureStep kCure85[] = {kCureAwake};
constexpr CureStep kCure95[] = {
    {{STATUS_POISON, -1}, false, 3}, {{STATUS_CHOKING, -1}, false, 4}, {{STATUS_4, -1}, false, 1}};
constexpr CureStep kCure97[] = {kCureAwake,
                                {{STATUS_POISON, -1}, false, 3},
                                {{STATUS_FEAR, -1}, false, 7},
                                {{STATUS_SILENCE, -1}, false, 6},
                                {{STATUS_CHOKING, -1}, false, 4},
                                {{STATUS_4, -1}, false, 1}};

struct StrikeSpell {
    int16_t spell, condition;
};
// Forced strikes: the target lashes out at its own target.
const StrikeSpell kStrikeSpells[] = {{29, 1}, {39, 21}, {40, 22}, {46, 4}, {82, 11}};
constexpr int32_t kStrikeSounds[4] = {493, 494, 493, 494};
constexpr int32_t kStrikeConditionMs = 900;
constexpr int32_t kStrikeItem = 1, kStrikeAttackCode = 4, kStrikePCSlot = 405;
constexpr int kSoundOnCreature = 1;  // the emitter mode of a creature's own sound
// The lasting parts of the single rules.
constexpr int32_t kSpell12Ms = 15000, kCharmMs = 30000, kMagicShieldMs = 20000;

// Linear search by id, null when the table has no such row. It works for any table whose rows have
// a `spell` field, and the returned pointer stays valid because the tables are static.
template <typename Row, size_t N>
const Row* Find(const Row (&table)[N], int spell) {
    for (const Row& r : table)
        if (r.spell == spell) return &r;
    return nullptr;
}

// The table test must come first: it keeps a row of -1 from being used as an index into Monster.
bool RowInUse(int row) { return Monster_RowInTable(row) && Monster[row].inUse; }
bool PartyRow(int row) { return row >= 0 && row < kPartyRows; }

// A party caster's companions stay longer with its skill.
int SummonLifetimeMs(int caster, int skill, int summonLevel, int lifetimeSec) {
    // The tables hold seconds and the summoning takes ms: 180 becomes 180000. Only a party
    // caster's time then goes through GetSpellPower; any other caster's companions get the plain
    // figure.
    const int lifetime = lifetimeSec * 1000;
    if (!PartyRow(caster)) return lifetime;
    return static_cast<int>(GetSpellPower(caster, skill, static_cast<float>(lifetime), 600000.0f, summonLevel));
}

// The creature row a tag names, or -1 for another kind of tag.
int TagRow(int32_t tag) {
    if (!(tag & OBJTAG_MONSTER)) return -1;
    // The low 16 bits of the tag are the row. The result may still be a row that is not in use,
    // which callers test for themselves.
    const int row = tag & 0xFFFF;
    return Monster_RowInTable(row) ? row : -1;
}

// What one call works on: the spell, its caster and target rows and the point.
struct Cast {
    int spell, level;
    int caster, target;
    const float* point;

    // The caster may be missing, or its row no longer in use, when the spell lands. Null then
    // tells the callers to drop an effect that is centred on the caster.
    const float* CasterAt() const { return RowInUse(caster) ? Monster[caster].position : nullptr; }
    // Needs no in-use test, because ApplySpellEffect has already turned away a target row that is
    // not in use.
    const float* TargetAt() const { return target >= 0 ? Monster[target].position : nullptr; }
    // Gives null when the chosen centre does not exist, so callers must test the result before
    // they use it.
    const float* At(Centre c) const {
        switch (c) {
            case Centre::Point:
                return point;
            case Centre::Target:
                return TargetAt();
            case Centre::Caster:
                return CasterAt();
            case Centre::TargetElseCaster:
                return target >= 0 ? TargetAt() : CasterAt();
        }
        return nullptr;
    }
    // The dice raised by the caster's skill, then rolled.
    int Roll(Dice d, int skill) const {
        // ScaleSpellDice changes the array in place, so the constant table values are copied
        // first.
        int32_t dice[3] = {d.count, d.sides, d.bonus};
        ScaleSpellDice(caster, dice, skill, level);
        return RollDice(dice[0], dice[1], dice[2]);
    }
};

void AreaBlastAt(const Cast& c, const AreaBlast& b) {
    const float* centre = c.At(b.centre);
    // A blast centred on a creature that is not there does nothing.
    if (!centre) return;
    // Without a target, a blast centred on the caster treats the caster as its target.
    const int reactionTarget = b.centre == Centre::TargetElseCaster && c.target < 0 ? c.caster : c.target;
    int32_t dice[3] = {b.dice.count, b.dice.sides, b.dice.bonus};
    ScaleSpellDice(c.caster, dice, b.skill, c.level);
    DamageMonstersInBlast(c.caster, reactionTarget, centre, b.outer, b.inner, dice[0], dice[1], dice[2], b.sideFilter,
                          b.damageType, kNoSound, b.flags, b.fireKind);
}

// A creature without a record belongs to no class, so the answer is false for it.
bool BodyClassIn(int row, std::initializer_list<int> classes) {
    const MonRec* rec = Monster[row].rec;
    return rec && std::find(classes.begin(), classes.end(), rec->data.creatureType) != classes.end();
}

// Damages the one target and, for spell 13, follows up with a stun. The dice are rolled here,
// while AreaBlastAt leaves the rolling to the area damage rule.
void SingleBlastOn(const Cast& c, const SingleBlast& b) {
    if (c.target < 0) return;
    // Spell 14 works only on creature types 2, 4 and 7; any other target is left untouched.
    if (b.spell == 14 && !BodyClassIn(c.target, {2, 4, 7})) return;
    const float* centre = c.At(b.centre);
    if (!centre) return;
    // Kept from before the damage, so that the stun of spell 13 can tell whether the blast really
    // took hit points.
    const int before = Monster[c.target].hitPoints;
    const int amount = c.Roll(b.dice, b.skill);
    DamageMonsterByBlast(c.target, amount, c.caster, centre, b.outer, b.inner, kNoSound, b.damageType, b.flags,
                         b.fireKind, b.fromCaster ? 1 : 0);
    if (b.spell != 13 || Monster[c.target].hitPoints >= before) return;
    // The jolt of spell 13 stuns what it hurt.
    const int duration = ApplyDamageResistance(c.target, kDurationType, 2000, c.caster, c.caster);
    // Resistance may eat up the whole 2000 ms; then there is neither a knockdown nor a message.
    if (duration < 1) return;
    RaiseMonsterStatus(c.target, STATUS_KNOCKDOWN, duration);
    StunMonster(c.target, duration, 157);
    NetMsg_PMAN(c.target);
}

// The heal of spells 4, 86 and 90: the rolled dice, and a fifth more (plus 0 or 1) for a
// caster with trait 16.
int HealAmount(const Cast& c, Dice d) {
    // The fifth is an integer division: a roll of 30 gains 6 plus 0 or 1 and becomes 36 or 37,
    // while a roll of 4 gains at most 1.
    int amount = c.Roll(d, kSkillLight);
    if (PC_TestTraitAlive(c.caster, 16)) amount += amount / 5 + static_cast<int>(Rand_Below(2));
    return amount;
}

// Passes over a missing target and an amount below 1, so callers may hand in -1 and 0.
void HealTarget(int row, int amount) {
    if (row >= 0 && amount >= 1) HealMonster(row, amount);
}

// Runs the steps in table order. A step whose statuses are all zero is skipped whole, so a
// creature that is not held by such a status keeps its body and action timers.
template <size_t N>
void Cure(int row, const CureStep (&steps)[N]) {
    MonsterData& m = Monster[row];
    for (const CureStep& s : steps) {
        bool any = false;
        for (int k : s.statuses) any = any || (k >= 0 && m.statuses[k].value != 0);
        if (!any) continue;
        if (s.timers) m.bodyTimer = m.actionTimer = 0;
        CureMonsterStatus(row, s.family);
    }
}

// Hands the status on with the target's own position as the centre and the duration resistance as
// the one that shortens it.
void StatusOn(const Cast& c, const StatusSpell& s) {
    if (c.target < 0) return;
    // A shock that is still running is not renewed, so repeated casts of spell 34 cannot stretch
    // it.
    if (s.status == STATUS_SHOCK && Monster[c.target].statuses[STATUS_SHOCK].value >= 1) return;
    ApplyStatusBlast(c.target, s.status, s.duration, c.caster, Monster[c.target].position, s.radius, s.radius,
                     kDurationType);
}

// Spreads a condition or a status around the centre. `kind` is a condition type or a status index
// depending on the `condition` flag, so the two calls must not be mixed up.
void AreaOn(const Cast& c, const AreaSpell& a) {
    const float* centre = c.At(a.centre);
    if (!centre) return;
    const int32_t dice[3] = {a.seconds.count, a.seconds.sides, a.seconds.bonus};
    constexpr int kKeepSides = 1;
    if (a.condition)
        ApplyConditionBlastArea(c.caster, c.target, centre, a.radius, a.radius, a.kind, dice, kDurationType,
                                kKeepSides);
    else
        ApplyStatusBlastArea(c.caster, c.target, centre, a.radius, a.radius, a.kind, dice, kDurationType, kKeepSides);
}

// Only a party caster with an item in the main hand slot gets a burning weapon. The effect goes
// out as a message and no creature record is changed here. For spell 7 the values are 0, 60000,
// 10, 50, 1, 95, then 18, 11 and the item id.
void FireSwordOn(const Cast& c, const FireSwordSpell& f) {
    if (!PartyRow(c.caster)) return;
    // The caster row indexes gPCData, which is why the party test has to come before this line.
    const ItemInstance* held = PC_Slot(gPCData[c.caster], kMainHandSlot);
    if (!held || held->itemId == 0) return;
    const int32_t params[kFireSwordParams] = {f.kind,      f.duration,  f.values[0],        f.values[1],
                                              f.values[2], f.values[3], kFireSwordSoundCue, kFireSwordValue,
                                              held->itemId};
    NetMsg_FIRESWORD(c.caster, params);
}

// Puts the condition on the target for 900 ms, then queues its sound at 0.3 and its hit at 0.4.
// The hit is aimed at the target's own targetRow, not at the caster.
void ForcedStrike(const Cast& c, int condition) {
    if (c.target < 0) return;
    ApplyMonsterCondition(c.target, condition, 0, kStrikeConditionMs);
    // Only party rows name an item slot for the strike; other creatures pass -1.
    const int slot = PartyRow(c.target) ? kStrikePCSlot : -1;
    ZEMEvent_AddEvent(c.target, Monster[c.target].targetRow, ZEMEV_MELEEHIT, kStrikeItem, 0.4f, 0, kStrikeAttackCode,
                      slot);
    // The list holds each of its two sounds twice, so both are equally likely.
    const int32_t sound = kStrikeSounds[Rand_Below(4)];
    ZEMEvent_AddEvent(c.target, sound, ZEMEV_SOUND, kSoundOnCreature, 0.3f, 0, 0, 0);
}

// Spell 140 on a party target lasts seconds that grow with the caster's skill 45.
int FadeSeconds(int caster, int level) { return static_cast<int>(GetSpellPower(caster, 45, 30.0f, 60.0f, level)); }

// Spell 140: conditions 30 and 17 for seconds that grow with a party target's skill 45.
void Fade(const Cast& c) {
    if (c.target < 0) return;
    // Creatures outside the party get a flat 10 seconds, and nothing more while the condition
    // still runs. A party target may be renewed at any time.
    int seconds = 10;
    if (PartyRow(c.target)) {
        seconds = FadeSeconds(c.caster, c.level);
        if (seconds < 1) return;
    } else if (Monster_HasCondition(Monster[c.target], COND_FADE_A)) {
        return;
    }
    ApplyMonsterCondition(c.target, COND_MOVE_RESET, 0, seconds * 1000);
    ApplyMonsterCondition(c.target, COND_FADE_A, 0, seconds * 1000);
}

void MagicShield(const Cast& c) {
    if (c.target < 0) return;
    const int amount = static_cast<int>(GetSpellPower(c.caster, kSkillLight, 15.0f, 150.0f, c.level));
    MonsterData& m = Monster[c.target];
    // A weaker cast never lowers a stronger shield: with 80 standing, a new 60 leaves 80. The
    // condition is applied again either way.
    m.magicShield = std::max(m.magicShield, amount);
    ApplyMonsterCondition(c.target, COND_MAGIC_SHIELD, 0, kMagicShieldMs);
}

// The spells whose effect is a single rule of its own; false when the id has none.
bool SingleRule(const Cast& c) {
    switch (c.spell) {
        case 4:
            // HealAmount rolls dice, so it is called only when there is a target to heal.
            HealTarget(c.target, c.target >= 0 ? HealAmount(c, {4, 3, 22}) : 0);
            return true;
        case 86:
            HealTarget(c.target, c.target >= 0 ? HealAmount(c, {4, 5, 60}) : 0);
            return true;
        case 90:
            // The heal is rolled once for the whole aura and not again for each creature it
            // reaches.
            if (const float* at = c.CasterAt()) ApplyAuraArea(c.caster, at, 16384.0f, HealAmount(c, {4, 4, 32}), 90);
            return true;
        case 97:
            if (c.target < 0) return true;
            // The heal is as large as the target's full hit points; the status cures follow, and
            // last of all the conditions are removed.
            HealMonster(c.target, Monster[c.target].maxHitPoints);
            Cure(c.target, kCure97);
            RemoveAllMonsterConditions(c.target);
            return true;
        case 100:
            // Half of the maximum, rounded down: 75 gives 37. A maximum of 1 gives 0, which
            // HealTarget ignores.
            if (c.target >= 0) HealTarget(c.target, Monster[c.target].maxHitPoints / 2);
            return true;
        case 85:
            if (c.target >= 0) Cure(c.target, kCure85);
            return true;
        case 95:
            if (c.target >= 0) Cure(c.target, kCure95);
            return true;
        case 5:
            // Needs neither a caster nor a target.
            FrameClock_StartSlowMotion();
            return true;
        case 12:
            if (c.target >= 0) {
                // The 15000 ms are first cut by the target's resistance; when less than 1 ms is
                // left, no condition is given.
                const int duration = ApplyDamageResistance(c.target, kDurationType, kSpell12Ms, c.caster, c.caster);
                if (duration >= 1) ApplyConditionByAttack(c.target, c.caster, COND_8, duration);
            }
            return true;
        case 45:
            if (c.target >= 0) {
                // The power is cut to a whole number, and a result below 1 poisons nobody.
                const int strength = static_cast<int>(GetSpellPowerValue(c.caster, kSkillSummon, 4.0f, c.level));
                if (strength >= 1) PoisonByAttack(c.target, c.caster, strength, 3);
            }
            return true;
        case 63:
            if (c.target >= 0) CharmMonster(c.target, c.caster, kCharmMs);
            return true;
        case 91:
            // Works on a dead party member only; a living one, or any other creature, is left
            // alone.
            if (PartyRow(c.target) && Monster[c.target].lifeState == LIFE_DEAD) RevivePC(c.target, -2);
            return true;
        case 140:
            Fade(c);
            return true;
        case 142:
            // This spell changes the caster's record, not the target's, so the caster's row must
            // still be in use. A caster that targets itself is skipped.
            if (RowInUse(c.caster) && c.target >= 0 && c.target != c.caster) Monster[c.caster].contactTarget = c.target;
            return true;
        case 144:
            MagicShield(c);
            return true;
        default:
            return false;
    }
}

}  // namespace

// Checks the row, the tags and the id, then runs the one rule that has the id. An id that is found
// nowhere does nothing.
void ApplySpellEffect(int32_t spellRow, int32_t casterTag, int32_t targetTag, const float* point) {
    if (spellRow < 0 || spellRow >= kNumSpells) return;
    // A caster tag that names no creature gives caster -1; the spell goes on, and rules that need
    // a caster test for it themselves.
    Cast c{gSpellData[spellRow].id, gSpellData[spellRow].level, TagRow(casterTag), -1, point};
    if (targetTag & OBJTAG_MONSTER) {
        c.target = TagRow(targetTag);
        // A spell aimed at a creature whose row is no longer in use is dropped whole, even if it
        // could have worked at `point`.
        if (!RowInUse(c.target)) return;
    } else if (targetTag & (OBJTAG_ITEM | OBJTAG_PROP)) {
        return;
    }
    // Spell 1 ends here, although it has a launch plan.
    if (c.spell < 2 || c.spell > kMaxSpellId) return;

    if (const AreaBlast* b = Find(kAreaBlasts, c.spell)) {
        AreaBlastAt(c, *b);
    } else if (const SingleBlast* s = Find(kSingleBlasts, c.spell)) {
        SingleBlastOn(c, *s);
    } else if (const ConditionSpell* k = Find(kConditionSpells, c.spell)) {
        if (c.target >= 0) ApplyMonsterCondition(c.target, k->condition, 0, k->duration);
    } else if (const StatusSpell* st = Find(kStatusSpells, c.spell)) {
        StatusOn(c, *st);
    } else if (const AreaSpell* a = Find(kAreaSpells, c.spell)) {
        AreaOn(c, *a);
    } else if (const AllySpell* al = Find(kAllySpells, c.spell)) {
        if (const float* at = c.CasterAt()) ApplyAuraArea(c.caster, at, al->radius, al->amount, c.spell);
    } else if (const SummonSpell* su = Find(kSummonSpells, c.spell)) {
        int range = su->range;
        // A range of 1 adds a random value below 1, so the base of 1 stands and one creature
        // comes.
        if (c.spell == 132 && RowInUse(c.caster) && Monster[c.caster].modelKind == kSummonerModelKind) range = 1;
        SummonCreatures(c.caster, su->skill, su->level, su->monster, su->base, range, su->lifetimeSec);
    } else if (const FireSwordSpell* f = Find(kFireSwordSpells, c.spell)) {
        FireSwordOn(c, *f);
    } else if (const StrikeSpell* fs = Find(kStrikeSpells, c.spell)) {
        ForcedStrike(c, fs->condition);
    } else {
        SingleRule(c);
    }
}

// Settles how many companions come before handing over to SummonMonsterNamed. With 8 own summons
// or fewer the full count comes, with 9 to 11 just one, and from 12 none; the world total works
// the same way at 14 and 18.
void SummonCreatures(int caster, int skill, int summonLevel, int monster, int baseCount, int countRange,
                     int lifetimeSec) {
    if (!RowInUse(caster)) return;
    constexpr int kCasterOne = 8, kWorldOne = 14;     // above these only one more comes
    constexpr int kCasterMost = 12, kWorldMost = 18;  // at these nothing comes
    const int own = CountSummons(caster);
    const int all = CountSummons(-1);
    // The range is tested first because Rand_Below needs a bound above zero here; spells with
    // range 0 skip the draw.
    int count = baseCount + (countRange > 0 ? static_cast<int>(Rand_Below(static_cast<uint32_t>(countRange))) : 0);
    if (own > kCasterOne || all > kWorldOne)
        count = 1;
    else if (count <= 0)
        return;
    if (own >= kCasterMost || all >= kWorldMost) return;
    SummonMonsterNamed(caster, monster, count, 0, 0, SummonLifetimeMs(caster, skill, summonLevel, lifetimeSec), -1);
}

// Reads the same tables as ApplySpellEffect, so changing a table changes both. Forced strikes,
// poison and plain damage or healing report 0.
int SpellEffect_Duration(int32_t spellRow, int caster) {
    if (spellRow < 0 || spellRow >= kNumSpells) return 0;
    const int spell = gSpellData[spellRow].id, level = gSpellData[spellRow].level;
    if (const ConditionSpell* k = Find(kConditionSpells, spell)) return k->duration;
    if (const StatusSpell* st = Find(kStatusSpells, spell)) return st->duration;
    // The lowest roll is every die showing 1: spell 51 gives 1 + 12 = 13 seconds, or 13000 ms, and
    // spell 84 gives 10000.
    if (const AreaSpell* a = Find(kAreaSpells, spell)) return (a->seconds.count + a->seconds.bonus) * 1000;
    if (const AllySpell* al = Find(kAllySpells, spell)) return spell == 117 ? kAuraFireSwordMs : al->amount;
    if (const SummonSpell* su = Find(kSummonSpells, spell))
        return SummonLifetimeMs(caster, su->skill, su->level, su->lifetimeSec);
    if (const FireSwordSpell* f = Find(kFireSwordSpells, spell)) return f->duration;
    switch (spell) {
        case 12:
            return kSpell12Ms;
        case 63:
            return kCharmMs;
        case 140:
            // A negative power is raised to 0 before it is turned into ms, so callers never get a
            // negative time.
            return std::max(FadeSeconds(caster, level), 0) * 1000;
        case 144:
            return kMagicShieldMs;
        default:
            return 0;
    }
}
