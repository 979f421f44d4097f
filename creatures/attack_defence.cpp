// Attack and defence values.
#include "creatures/attack_defence.h"

#include <algorithm>
#include <cmath>

#include "characters/item_def.h"
#include "characters/pc_record.h"
#include "characters/pc_traits.h"
#include "characters/spell_table.h"
#include "creatures/combat_wear.h"
#include "creatures/monster_data.h"
#include "creatures/monster_records.h"
#include "objects/gobj.h"
#include "script/npc_dialog_rec.h"
#include "shell/game_math.h"
#include "shell/random.h"

namespace {
constexpr int kCondMagicShield = 6;
constexpr int kCondArmourUp = 9;
constexpr int kCondArmourDown = 10;
constexpr int kCondFlameGuard = 12;
constexpr int kCondFireProof = 13;
constexpr int kCondWardAll = 16;
constexpr int kCondUnhurt = 23;
constexpr int kCondWardFire = 24;
constexpr int kCondWardCold = 25;
constexpr int kCondWardType2 = 26;
constexpr int kCondGuardFirst = 27;  // 27, 28, 29: the magic guards
constexpr int kStatusHardened = 13;
constexpr int kSkillBreaker = 44;
constexpr int kWornSlotFirst = 120, kWornSlotLast = 128;
constexpr int kNaturalGuardKinds[] = {25, 40, 43, 61, 63, 87, 88, 89, 90, 149, 150, 152};
constexpr int kGuardKind1[] = {25, 40, 43, 87, 88, 89, 90, 152};
constexpr int kGuardKind5[] = {63, 149, 150};
constexpr uint32_t kItemStopsMissiles = ITEM_BLOCKS_MISSILES;

template <size_t N>
bool In(const int (&table)[N], int v) {
    return std::find(std::begin(table), std::end(table), v) != std::end(table);
}

bool PartyRow(int row) { return row >= 0 && row < kPartyRows; }

// Returns 0 for a range of zero or less, so callers may pass a computed range without checking it
// first.
int Random(int n) { return n > 0 ? static_cast<int>(Rand_Below(static_cast<uint32_t>(n))) : 0; }

// Heroes' slots are resolved by PC_Slot, other creatures' by direct index into their carried
// items. A negative slot means no item and gives null.
const ItemInstance* SlotItem(int row, int slot) {
    if (slot < 0) return nullptr;
    if (PartyRow(row)) return PC_Slot(gPCData[row], slot);
    return slot < kCarriedItems ? &Monster[row].items[slot] : nullptr;
}

// Condition as a percentage of the maximum: 30 of 40 gives 75. Items with no maximum or marked
// indestructible count as 100, which also avoids a division by zero.
float ItemPercent(const ItemDef& def, int condition) {
    if (def.conditionMax == 0 || (def.flags & ITEM_INDESTRUCTIBLE)) return 100.0f;
    return static_cast<float>(condition) * 100.0f / static_cast<float>(def.conditionMax);
}

// The resistance floor of a ward spell: 90 + a value below 20, lowered by a hero attacker's
// skill that weakens resistances.
int DrawFloor(int attacker) {
    // Gives 90..109. Half of these draws reach 100, which ApplyDamageResistance can turn into full
    // immunity. A hero attacker with the skill at level 3 takes off another 0..29.
    int f = 90 + Random(20);
    if (PartyRow(attacker)) {
        const int level = gPCData[attacker].skills[kSkillBreaker].level;
        if (level > 0) f -= Random(10 * level);
    }
    return f;
}

// Adds up fractions that GetSpellPower and its relatives apply as 1 + bonus; creatures outside the
// party get 0. The school traits count only while the caster is active, while trait 33 and the
// breaker skill are read straight from the record.
float CasterBonus(int caster, int skill) {
    if (!PartyRow(caster)) return 0.0f;
    const PCRecord& pc = gPCData[caster];
    float b = PCRec_TestTrait(&pc, 33) ? 0.1f : 0.0f;
    struct School {
        int skill, first, second[4], third;
    };
    static constexpr School kSchools[] = {{18, 1, {23, 30, 0, 0}, 37},
                                          {19, 2, {24, 0, 0, 0}, 36},
                                          {20, 15, {22, 23, 27, 30}, 0},
                                          {21, 7, {20, 0, 0, 0}, 0}};
    for (const School& s : kSchools) {
        if (s.skill != skill) continue;
        if (PC_TestTraitAlive(caster, s.first)) b += 0.10f;
        // Zeros only fill up the table row, so they are skipped rather than tested as trait 0.
        for (int t : s.second)
            if (t && PC_TestTraitAlive(caster, t)) b += 0.15f;
        if (s.third && PC_TestTraitAlive(caster, s.third)) b += 0.05f;
    }
    const int breaker = pc.skills[kSkillBreaker].level;
    // Level 4 adds 0.1 + 0.2 = 0.3; the cap of 1.0 is reached at level 18.
    if (breaker > 0) b += std::min(1.0f, 0.1f + 0.05f * static_cast<float>(breaker));
    return b;
}

// How far the caster's level exceeds the spell's, never below 0. A hero uses the skill's level;
// another creature uses a third of its own, so level 20 against spell level 4 gives 6 - 4 = 2.
int SkillMargin(int caster, int skill, int spellLevel) {
    if (PartyRow(caster)) {
        const int level = skill >= 0 && skill < kPCSkills ? gPCData[caster].skills[skill].level : 0;
        return std::max(0, level - spellLevel);
    }
    return std::max(0, GetMonsterLevel(caster) / 3 - spellLevel);
}

// Compares the heading from the origin to the creature with the creature's own angle shifted by
// 512. The absolute difference makes the limit apply equally to both sides.
bool FacesOrigin(int row, const float* origin, float limit) {
    const float h = HeadingTo(origin, Monster[row].position);
    return std::fabs(AngleDifference(Monster[row].angles[1] + 512.0f, h)) < limit;
}
}  // namespace

// The added 1 keeps a positive value from vanishing while any condition is left, and the minimum
// stops it exceeding the full value. A value of 10 gives 6 at 50 percent, still 10 at 95, and 0 at
// 0.
int ScaleByCondition(int value, float percent) {
    if (percent <= 0.0f) return 0;
    return std::min(value, 1 + static_cast<int>(static_cast<float>(value) * percent / 100.0f));
}

int GetItemWornValue(int itemId, int condition, int* reduced) {
    const ItemDef& def = Item_Def(itemId);
    const int result = ScaleByCondition(def.armourValue, ItemPercent(def, condition));
    // Set only when points were really lost: a value of 10 at 95 percent is worn but not reduced.
    if (reduced) *reduced = result < def.armourValue ? 1 : 0;
    return result;
}

// Rolls the item's dice and scales the roll and its limits by condition. For 2 dice of 6 plus 1
// with bonus 3 the limits are 6 and 16; at 50 percent they become 4 and 9, and a roll of 10
// becomes 6. The two unnamed parameters have no effect.
int RollItemDamage(int itemId, int condition, int bonus, int, int, int* reduced, int* minimum, int* maximum) {
    const ItemDef& def = Item_Def(itemId);
    const int d = def.damageCount, f = def.damageSides, e = def.damageBonus;
    int lo = d + e + bonus, hi = d * f + e + bonus;
    int roll = RollDice(d, f, e) + bonus;
    const float percent = ItemPercent(def, condition);
    int flag = 0;
    if (percent <= 0.0f) {
        roll = lo = 0;
        // Read before hi is zeroed, so the flag tells whether there was any damage to lose.
        flag = hi > 0 ? 1 : 0;
        hi = 0;
    } else {
        // Taking the larger result keeps the reported maximum from falling below the minimum, as
        // could happen with dice of 0 sides. Both limits must still be unscaled here.
        const int scaledHi = std::max(ScaleByCondition(hi, percent), ScaleByCondition(lo, percent));
        flag = ScaleByCondition(hi, percent) < hi ? 1 : 0;
        lo = ScaleByCondition(lo, percent);
        hi = scaledHi;
        roll = ScaleByCondition(roll, percent);
    }
    if (reduced) *reduced = flag;
    if (minimum) *minimum = lo;
    if (maximum) *maximum = hi;
    return roll;
}

int IsProtectedNPC(int row) {
    if (!Monster_RowInTable(row)) return 0;
    const MonsterData& m = Monster[row];
    return m.npcNumber != 0 && m.npc && (m.npc->bflags & 0x04) ? 1 : 0;
}

// Protected characters and the unhurt condition stop every damage type. The invulnerable flag does
// too, except that character 44 can still be hurt by type -4.
int IsImmuneToDamage(int row, int damageType) {
    if (!Monster_RowInTable(row)) return 0;
    const MonsterData& m = Monster[row];
    if (IsProtectedNPC(row) || Monster_HasCondition(m, kCondUnhurt)) return 1;
    if (!(m.flags & MONF_INVULNERABLE)) return 0;
    return m.npcNumber == 44 && damageType == -4 ? 0 : 1;
}

// Spends the shield's points and returns the damage that gets through. A shield of 30 against 50
// lets 20 through and is used up; against 12 it lets nothing through and keeps 18.
int AbsorbByMagicShield(int row, int amount) {
    if (!Monster_RowInTable(row)) return amount;
    MonsterData& m = Monster[row];
    if (!Monster_HasCondition(m, kCondMagicShield) || m.magicShield <= 0) return amount;
    // Worked out before the shield is lowered, since it needs the old strength.
    const int left = std::max(0, amount - m.magicShield);
    m.magicShield = std::max(0, m.magicShield - amount);
    return left < 1 ? 0 : left;
}

// Each matching trait is worth 10. Traits 31 and 33 count for every type, even one outside 0..5,
// and the table row adds those for the given type: traits 31, 5 and 23 against type 1 give 30.
int GetPCResistBonus(const PCRecord* pc, int damageType) {
    static constexpr int kTraits[6][3] = {{20, 0, 0}, {5, 23, 0}, {24, 0, 0}, {10, 27, 32}, {23, 0, 0}, {0, 0, 0}};
    if (!pc) return 0;
    int bonus = (PCRec_TestTrait(pc, 31) ? 10 : 0) + (PCRec_TestTrait(pc, 33) ? 10 : 0);
    if (damageType < 0 || damageType > 5) return bonus;
    for (int t : kTraits[damageType])
        if (t && PCRec_TestTrait(pc, t)) bonus += 10;
    return bonus;
}

// Returns the damage left after immunity, the magic shield and the resistance to the type. The
// order matters: the shield is drained before resistance is considered, and also by types outside
// 0..5, which have no resistance.
int ApplyDamageResistance(int row, int type, int amount, int levelSource, int attacker) {
    if (row < 0 || !Monster_RowInTable(row)) return amount;
    const MonsterData& m = Monster[row];
    if (m.monsterNumber == 659 && PartyRow(attacker)) return 0;
    if (IsImmuneToDamage(row, type)) return 0;
    amount = AbsorbByMagicShield(row, amount);
    if (amount == 0) return 0;
    if (type < 0 || type > 5) return amount;
    int r = m.resistances[type];
    // A hero's own resistance is held to 100 here, before conditions are added, so the flame guard
    // can still lift it higher.
    if (PartyRow(row)) r = std::min(100, r + GetPCResistBonus(&gPCData[row], type));
    if (Monster_HasCondition(m, kCondFlameGuard)) r += 30;
    // Wards set a floor rather than adding up, so a resistance already higher is kept. This one
    // covers all types but 3 and 5; the next three cover one type each.
    if (type != 3 && type != 5 && Monster_HasCondition(m, kCondWardAll)) r = std::max(r, DrawFloor(attacker));
    if (type == 1 && Monster_HasCondition(m, kCondWardFire)) r = std::max(r, DrawFloor(attacker));
    if (type == 4 && Monster_HasCondition(m, kCondWardCold)) r = std::max(r, DrawFloor(attacker));
    if (type == 2 && Monster_HasCondition(m, kCondWardType2)) r = std::max(r, DrawFloor(attacker));
    if (type == 1 && Monster_HasCondition(m, kCondFireProof)) r = 100;
    if (Monster_RowInTable(attacker) && PartyRow(row)) {
        const MonsterData& a = Monster[attacker];
        // These attackers cut through a hero's resistance. It must come before the immunity test
        // below: even a resistance of 100 or more drops to 76..95 here, so their blows are never
        // fully resisted by it.
        if (a.modelKind == 83 || a.monsterNumber == 733 || a.monsterNumber == 735) {
            r = std::min(r, 95) - Random(20);
            if (r <= 0) return amount;
        }
    }
    if (r >= 100) return 0;
    // Each level the target stands above the source adds a tenth of the resistance, and each level
    // below takes a tenth off. At 50 and four levels above, r becomes 70. A negative source skips
    // this step.
    if (levelSource >= 0)
        r += static_cast<int>(static_cast<float>(GetMonsterLevel(row) - GetMonsterLevel(levelSource)) * 0.1f *
                              static_cast<float>(r));
    // The level adjustment alone can never bring full immunity, because the result is capped at
    // 95.
    r = std::min(r, 95);
    if (r <= 0) return amount;
    const int h = r / 2;
    // Removes between half of r and just under all of it, in percent. With r = 60 the cut is
    // 30..59, so 100 damage leaves 41..70.
    amount -= (h + Random(h)) * amount / 100;
    // Damage worn down to nothing still becomes 0 or 1 at random.
    return amount < 1 ? Random(2) : amount;
}

// Turns armour into a percentage cut of 0..75. Armour 60 with m = 0 at level 10 and armour level
// 2, against an equal attacker, gives 60 / 2 / 1.2 = 25 percent. The parameter m raises or lowers
// the armour by that many percent.
float ScaleDamageByLevel(int row, int attacker, int m, float amount) {
    if (!Monster_RowInTable(row)) return amount;
    const MonsterData& v = Monster[row];
    const int level = GetMonsterLevel(row);
    const int d = attacker >= 0 ? GetMonsterLevel(attacker) - level : 0;
    const float armour = static_cast<float>(v.combatValues[2] + v.combatValues[3]);
    const int p = std::clamp(PartyRow(row) ? GetWornArmourLevel(row) : level / 5, 1, 10);
    if (Monster_HasCondition(v, kCondArmourUp)) m += 15;
    if (Monster_HasCondition(v, kCondFlameGuard)) m += 5;
    if (v.statuses[kStatusHardened].value != 0) m += 10;
    if (Monster_HasCondition(v, kCondArmourDown)) m -= 25;
    // At worst a quarter of the armour still counts, however many penalties add up.
    m = std::max(m, -75);
    const float worn = std::max(0.0f, armour + armour * static_cast<float>(m) * 0.01f);
    // The integer division makes every third level of difference cost ten points more: an attacker
    // 4 levels above takes off 4 + 10 = 14. One 3 levels below adds 13 instead.
    float x = worn / (1.0f + 0.1f * static_cast<float>(level)) / (1.0f + 0.1f * static_cast<float>(p)) -
              static_cast<float>(d + 10 * (d / 3));
    x = std::clamp(x, 0.0f, 75.0f);
    // The random 0..99 turns the fraction into a chance. At 25 percent, 10 damage loses 2 or 3,
    // evenly split.
    return amount - std::floor((x * amount + static_cast<float>(Random(100))) * 0.01f);
}

// Whole-number average of the magic levels of the worn pieces, each counted as at least 1. With
// nothing worn it is 0, which ScaleDamageByLevel raises to 1 before dividing.
int GetWornArmourLevel(int row) {
    if (!PartyRow(row)) return 0;
    int sum = 0, n = 0;
    for (int slot = kWornSlotFirst; slot <= kWornSlotLast; ++slot) {
        const ItemInstance* item = PC_Slot(gPCData[row], slot);
        if (!item || item->itemId == 0) continue;
        sum += std::max<int>(1, item->magicLevel);
        ++n;
    }
    return n ? sum / n : 0;
}

// Averages, over worn pieces needing skill 11..15, how far the hero's skill exceeds the piece's
// magic level, at 5 percent a level. Skill 6 with one piece of level 2 gives 1.2. With no such
// piece the factor is 1.
float GetArmourSkillFactor(int row) {
    if (!PartyRow(row)) return 1.0f;
    const PCRecord& pc = gPCData[row];
    float total = 0.0f;
    int n = 0;
    for (int slot = kWornSlotFirst; slot <= kWornSlotLast; ++slot) {
        const ItemInstance* item = PC_Slot(pc, slot);
        if (!item || !Item_IdInTable(item->itemId)) continue;
        const int s = Item_Def(item->itemId).requiredSkill;
        if (s < 11 || s > 15) continue;
        int best = 0;
        // Any skill from the required one up to 15 will serve, so the best of them counts.
        for (int k = s; k <= 15; ++k) {
            const int level = pc.skills[k].level;  // packed fields are copied before std::max
            best = std::max(best, level);
        }
        const int magicLevel = item->magicLevel;
        total += static_cast<float>(best - std::max(1, magicLevel));
        ++n;
    }
    return n ? std::clamp(1.0f + 0.05f * total / static_cast<float>(n), 0.75f, 1.25f) : 1.0f;
}

int GetShieldSlot(int row) {
    if (!Monster_RowInTable(row)) return -1;
    if (PartyRow(row)) return gPCData[row].shieldSlot;
    // The low 16 bits are read as a signed number, so 0xFFFF becomes -1, which SlotItem treats as
    // no item.
    return static_cast<int16_t>(Monster[row].shield & 0xFFFF);
}

int GetShieldBlockValue(int row, int* hasShield, int* percent) {
    // Both results are filled in first, so every early return leaves them defined: no shield, 100
    // percent.
    if (hasShield) *hasShield = 0;
    if (percent) *percent = 100;
    const ItemInstance* item = Monster_RowInTable(row) ? SlotItem(row, GetShieldSlot(row)) : nullptr;
    if (!item || !Item_IdInTable(item->itemId)) return 0;
    const MonsterData& m = Monster[row];
    const ItemDef& def = Item_Def(item->itemId);
    int p = static_cast<int>(ItemPercent(def, item->condition));
    // These model kinds and the magic guards ignore wear and block at full condition, though an
    // item must still be in the shield slot to get this far.
    if (In(kNaturalGuardKinds, m.modelKind) || Monster_HasCondition(m, kCondGuardFirst) ||
        Monster_HasCondition(m, kCondGuardFirst + 1) || Monster_HasCondition(m, kCondGuardFirst + 2))
        p = 100;
    if (hasShield) *hasShield = 1;
    if (percent) *percent = p;
    return ScaleByCondition(def.armourValue, static_cast<float>(p));
}

// Returns 0 for no guard, 1 for a shield or a kind treated as one, 5 for the second group of
// models and 2..4 for the magic guards. Later choices override earlier ones, and a natural guard
// needs no item, in which case its value may be 0.
int GetBlockKind(int row, int* value, int* percent) {
    int has = 0, p = 100;
    int v = GetShieldBlockValue(row, &has, &p);
    int kind = has;
    if (Monster_RowInTable(row)) {
        const MonsterData& m = Monster[row];
        if (In(kGuardKind1, m.modelKind))
            kind = 1;
        else if (In(kGuardKind5, m.modelKind))
            kind = 5;
        for (int k = 0; k < 3; ++k)
            if (Monster_HasCondition(m, kCondGuardFirst + k)) {
                // Conditions 27, 28 and 29 give kinds 2, 3 and 4, each with a block value of 5.
                // The first one found wins.
                kind = 2 + k;
                v = 5;
                break;
            }
    }
    if (value) *value = v;
    if (percent) *percent = p;
    return kind;
}

// Returns the damage that gets past the guard. Only a creature in the blocking state, with some
// guard and turned the right way, blocks at all; otherwise the amount comes back unchanged.
int BlockMeleeDamage(int row, const float* origin, int amount, int damageType) {
    if (row < 0 || !Monster_RowInTable(row)) return amount;
    int value = 0, percent = 100;
    const int kind = GetBlockKind(row, &value, &percent);
    if (Monster[row].actionState != ACTION_BLOCKING || kind == 0) return amount;
    if (!FacesOrigin(row, origin, 160.0f)) return amount;
    // Wear is charged before the rolls, so a block that fails to stop the blow still costs the
    // shield.
    WearShield(row, amount + Random(amount), damageType);
    // Condition sets the chance to stop everything: 75 percent gives (7 + 1) * 10 = 80, and from
    // 90 percent up it always succeeds.
    if (Random(100) < (percent / 10 + 1) * 10) return 0;
    // A second chance for weak blows: value 5 against 20 damage stops it 5 times in 20, and damage
    // no greater than the value is always stopped.
    if (Random(amount) < value) return 0;
    // What is left is lowered by value draws of 0..value each, so a value of 3 removes 0..9.
    for (int i = 0; i < value; ++i) amount -= Random(value + 1);
    return std::max(amount, 0);
}

// Returns 1 when the missile is stopped, -1 when the creature blocks towards it with a guard that
// does not stop missiles, and 0 when there is no block. The tag must carry the monster bit; its
// low 16 bits are the row.
int CheckMonsterBlocksMissile(int32_t tag, const float* origin, float halfAngle) {
    if (!(tag & OBJTAG_MONSTER)) return 0;
    const int row = tag & 0xFFFF;
    if (!Monster_RowInTable(row)) return 0;
    const int kind = GetBlockKind(row, nullptr, nullptr);
    if (Monster[row].actionState != ACTION_BLOCKING || kind == 0) return 0;
    // Kinds 4 and 5 stop missiles by themselves, 2 and 3 do not, and kind 1 depends on the flag of
    // the item held.
    bool stops = kind == 4 || kind == 5;
    if (kind == 1) {
        const ItemInstance* item = SlotItem(row, GetShieldSlot(row));
        stops = item && Item_IdInTable(item->itemId) && (Item_Def(item->itemId).flags & kItemStopsMissiles);
    }
    if (!FacesOrigin(row, origin, halfAngle)) return 0;
    return stops ? 1 : -1;
}

// Each level of margin adds a tenth of step, then the caster bonus multiplies the sum. Base 10,
// step 5, margin 2 and bonus 0.1 give 11 * 1.1 = 12.1. A negative caster gets the bare base.
float GetSpellPower(int caster, int skill, float base, float step, int spellLevel) {
    if (caster < 0) return base;
    const float c = static_cast<float>(SkillMargin(caster, skill, spellLevel));
    return (base + c * step * 0.1f) * (1.0f + CasterBonus(caster, skill));
}

float GetSpellPowerValue(int caster, int skill, float value, int spellLevel) {
    if (caster < 0) return value;
    const float c = static_cast<float>(SkillMargin(caster, skill, spellLevel));
    const float y = value * (1.0f + CasterBonus(caster, skill));
    // Each level of margin adds a tenth, and the extra 0.5 makes a later cut to a whole number
    // round to nearest. Value 20 with bonus 0.1 and margin 3 gives 22 + 6.6 + 0.5 = 29.1.
    return y + y * c * 0.1f + 0.5f;
}

// The array holds count, sides and bonus, and only the bonus is raised, so the spread of the roll
// stays the same. Growth is measured on the highest roll: 2 dice of 6 with caster bonus 0.25 and
// margin 2 gain 3 + 3 = 6.
void ScaleSpellDice(int caster, int32_t* dice, int skill, int spellLevel) {
    if (caster < 0) return;
    const int c = SkillMargin(caster, skill, spellLevel);
    const int total = dice[2] + dice[0] * dice[1];
    const int g = static_cast<int>(CasterBonus(caster, skill) * static_cast<float>(total));
    dice[2] += g + static_cast<int>(static_cast<float>(total + g) * static_cast<float>(c) * 0.1f + 0.5f);
}

// Adds a tenth of value for each level above the threshold, plus 0.5; creatures outside the party
// count half their level. A level 8 hero with threshold 5 and value 20 gets 26.5.
float ScaleByLevelSteps(int row, int threshold, float value) {
    if (row < 0) return value;
    const int b = PartyRow(row) ? std::max(0, GetMonsterLevel(row) - threshold)
                                : std::max(0, GetMonsterLevel(row) / 2 - threshold);
    return value + (value * static_cast<float>(b) * 0.1f + 0.5f);
}

int ScaleByCreatureLevel(int row, int amount) {
    int steps;
    if (row < 0) {
        // A negative row carries the step count directly instead of naming a creature: -4 means 3
        // steps.
        steps = -row - 1;
    } else {
        if (!Monster_RowInTable(row) || !Monster[row].inUse || Monster[row].lifeState != LIFE_ACTIVE) return amount;
        // One step for every five levels after the first five. Level 20 gives 3 steps, which turn
        // an amount of 50 into 65.
        steps = GetMonsterLevel(row) / 5 - 1;
    }
    if (steps < 1) return amount;
    // Twenty steps at a tenth each limit the result to three times the amount.
    steps = std::min(steps, 20);
    return amount + steps * amount / 10;
}

int RollCombatDice(int count, int sides, int bonus) { return RollDice(count, sides, bonus); }

// Takes a row of gSpellData, not a spell id; an id has to go through Spell_GetIndex first. Its -1
// for an unknown id gives -1 here as well.
int GetSpellTargetKind(int spellIndex) {
    return spellIndex >= 0 && spellIndex < kNumSpells ? gSpellData[spellIndex].targetKind : -1;
}
