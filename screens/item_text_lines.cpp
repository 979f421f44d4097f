// The line builders of the item descriptions: weapon, damage, range, skill, ability,
// resistance, rate, effect, condition, spell and reagent lines.
#include <cstdio>
#include <cstring>

#include "characters/item_def.h"
#include "characters/pc_record.h"
#include "characters/spell_table.h"
#include "creatures/spell_cast.h"
#include "render/string_files.h"
#include "screens/item_text_local.h"
#include "screens/tooltips.h"
#include "shell/control_pc.h"

namespace {

constexpr uint32_t kSpecialEffectFlag = ITEM_HIT_ELEMENT;  // the ammunition names its special effect
constexpr uint32_t kStaffMeleeFlag = ITEM_STAFF_MELEE;     // a launcher used as a plain weapon
constexpr int kSkillNames = 1800;                          // + skill
constexpr int kSkillLevelSkill = 25;
constexpr int kAbilityWords = 1600;     // + ability bit
constexpr int kResistNames = 9900;      // + resistance
constexpr int kAmmunitionNames = 4700;  // + ammunition kind
constexpr int kElementNames = 4750;     // + element code
constexpr int kPoisonCode = 7;
constexpr int kTextPoison = 4757;
constexpr int kTextPoisonStrength = 5176;
constexpr int kTextDamage = 5026;
constexpr int kTextDamageUnknown = 5163;
constexpr int kTextRange = 5028;
constexpr int kTextRangeUnknown = 5164;
constexpr int kTextSkillNeeded = 5029;
constexpr int kTextSkillLevel = 5159;  // also the spell's circle and school
constexpr int kTextSkillLevelUnknown = 5165;
constexpr int kTextAbilities = 5030;
constexpr int kTextRate = 5152;
constexpr int kTextEffect = 5173;
constexpr int kTextEffectOwn = 5175;
constexpr int kTextEffectSpecial = 5174;
constexpr int kTextCondition = 5047;
constexpr int kTextRequiredLevel = 5251;
constexpr int kTextNoReagent = 5252;
constexpr int kTextMana = 5239;
constexpr int kResistMax = 100;
constexpr int kReagentSlotFirst = 340, kReagentSlotLast = 389;
constexpr int kFirstPackSlot = 120;  // slots from here on cannot cast

// The resistance (0..5) that each of the property codes 15..20 adds to.
constexpr int kResistOfCode[6] = {0, 1, 4, 3, 2, 5};

// A row outside the party, such as -1, gives null, and the line builders then leave out the tests
// that need a character.
const PCRecord* PartyRecord(int row) { return row >= 0 && row < kPartySize ? &gPCData[row] : nullptr; }

// An unknown skill number reads as level 0, which the callers treat as a missing skill.
int SkillLevel(const PCRecord& pc, int skill) {
    return skill >= 0 && skill < kPCSkills ? static_cast<int>(pc.skills[skill].level) : 0;
}

// A special-effect number's name line string (0: none).
int SpecialEffectString(int effect) {
    // The strings do not follow the order of the effect numbers (57 gives 4650, 50 gives 4652), so
    // each pair is listed.
    switch (effect) {
        case 50:
            return 4652;
        case 57:
            return 4650;
        case 58:
            return 4651;
        case 74:
            return 4654;
        case 85:
            return 4653;
        default:
            return 0;
    }
}

// The name of reagent kind `kind`: the first reagent item (class 10) of that subtype.
const char* ReagentName(int kind) {
    // Scans the whole item table from 1, and the lowest matching id supplies the name. The result
    // points into gItemData, or to an empty string when no reagent has this subtype.
    for (int id = 1; id <= kMaxItemId; ++id)
        if (gItemData[id].itemClass == ITEMCLASS_REAGENT && gItemData[id].subtype == kind) return gItemData[id].name;
    return "";
}

struct School {
    int nameText, skill, missingText;
};
// The spell school of a spell item class (-1 for other classes).
int SchoolOf(int itemClass) {
    // The result indexes kSchools, so the two must keep the same order. ITEMCLASS_SPELL2, for
    // example, gives 2 and with it name text 5020, skill 20 and missing-skill text 5248.
    switch (itemClass) {
        case ITEMCLASS_SPELL0:
            return 0;
        case ITEMCLASS_CRYSTAL:
            return 1;
        case ITEMCLASS_SPELL2:
            return 2;
        case ITEMCLASS_SPELL3:
            return 3;
        default:
            return -1;
    }
}
constexpr School kSchools[4] = {{5018, 18, 5246}, {5019, 19, 5247}, {5020, 20, 5248}, {5023, 21, 5249}};

}  // namespace

void Str_FeetInches(int32_t distance, char* out, int outBytes) {
    const int feet = distance / 256;
    // The factor is 12 / 256, inches per distance unit, and the cast cuts fractions. A distance of
    // 1408 is 5 feet with 128 left over, and 128 x 0.046875 = 6, giving 5' 6".
    const int inches = static_cast<int>(static_cast<double>(distance % 256) * 0.046875);
    std::snprintf(out, static_cast<size_t>(outBytes), "%d' %d\"", feet, inches);
}

int Item_WearPercent(int condition, int maxCondition) {
    // Items without a maximum condition count as unworn, which also keeps the division below from
    // dividing by zero.
    if (maxCondition <= 0) return 0;
    // 100 - condition / maximum x 100, cut toward zero, in whole numbers.
    const int64_t wear = static_cast<int64_t>(100) * (maxCondition - static_cast<int64_t>(condition)) / maxCondition;
    // Condition above the maximum would give negative wear and reads as 0. The upper limit is
    // applied before the cast so that the 64-bit result fits an int. A condition of 90 out of 120
    // gives 100 x 30 / 120 = 25.
    return wear < 0 ? 0 : static_cast<int>(wear > 1000000 ? 1000000 : wear);
}

void Item_SkillLine(const ItemDef& def, int row) {
    const int k = def.requiredSkill;
    if (k < 1) return;
    const PCRecord* pc = PartyRecord(row);
    // The warning colour needs a known character who lacks the skill; without a character the same
    // text appears uncoloured.
    if (pc && SkillLevel(*pc, k) < 1)
        Tip_AddCodedText(kTipCodeWarning, kTextSkillNeeded, {SysString(kSkillNames + k)});
    else
        Tip_AddText(kTextSkillNeeded, {SysString(kSkillNames + k)});
}

// An unidentified item still names the skill but withholds the level. Items with a toolLevel of 0
// or less get no line in either case.
void Item_SkillLevelLine(const ItemDef& def, int known) {
    const int level = def.toolLevel;
    if (level <= 0) return;
    if (known) Tip_AddText(kTextSkillLevel, {level, SysString(kSkillNames + kSkillLevelSkill)});
    else Tip_AddText(kTextSkillLevelUnknown, {SysString(kSkillNames + kSkillLevelSkill)});
}

void Item_ConditionLine(const ItemDef& def, int condition) {
    if (def.conditionMax <= 0) return;
    const int wear = Item_WearPercent(condition, def.conditionMax);
    const std::initializer_list<TextArg> args = {condition, "/", static_cast<int>(def.conditionMax), wear, "%"};
    // Wear up to 9 percent is uncoloured, 10 to 24 takes the light wear code and 25 or more the
    // warning code. At a maximum of 100, condition 90 is the first to be coloured and 75 the first
    // to warn.
    if (wear > 9) Tip_AddCodedText(wear < 25 ? kTipCodeLightWear : kTipCodeWarning, kTextCondition, args);
    else Tip_AddText(kTextCondition, args);
}

void Item_DamageLine(const ItemDef& def, int known, int damageBonus) {
    if (!known) {
        Tip_AddText(kTextDamageUnknown);
        return;
    }
    // The lowest roll has each die show 1, the highest has each show its full number of sides. Two
    // dice of 6 with a bonus of 1 and a magic bonus of 2 give 5 to 15. The 64-bit sums keep large
    // definition values from overflowing.
    const int64_t low = static_cast<int64_t>(def.damageCount) + def.damageBonus + damageBonus;
    const int64_t high = static_cast<int64_t>(def.damageCount) * def.damageSides + def.damageBonus + damageBonus;
    Tip_AddText(kTextDamage, {low, high});
}

void Item_RangeLine(const ItemDef& def, int rangeIndex, int known) {
    if (!known) {
        Tip_AddText(kTextRangeUnknown);
        return;
    }
    // Range entry 0 is the reach, entry 2 the missile range.
    const int32_t distance = rangeIndex == 0 ? def.reach : def.missileRange;
    char text[32];
    Str_FeetInches(distance, text, sizeof text);
    Tip_AddText(kTextRange, {text});
}

void Item_AbilityLine(const ItemDef& def) {
    // Only the low 16 flag bits have ability words; an item with none of them set gets no line,
    // not even the heading.
    const uint32_t bits = static_cast<uint32_t>(def.attackFlags) & 0xFFFFu;
    if (!bits) return;
    char line[kTipLineBytes];
    int n = std::snprintf(line, sizeof line, "%s", SysString(kTextAbilities));
    for (int i = 0; i < 16; ++i) {
        // snprintf returns the length it wanted to write, so `n` can pass the end of the buffer
        // after a cut. This test then stops further words before the remaining size could wrap
        // around.
        if (!(bits & (1u << i)) || n >= static_cast<int>(sizeof line) - 1) continue;
        n += std::snprintf(line + n, sizeof line - static_cast<size_t>(n), " %s", SysString(kAbilityWords + i));
    }
    Tip_Add(line);
}

// Property codes are first gathered by the resistance they raise, then added to the definition's
// own value.
void Item_ResistLines(const ItemDef& def, const ItemPropertyTotals& totals) {
    int added[6] = {};
    for (int code = 15; code <= 20; ++code) added[kResistOfCode[code - 15]] += totals.byCode[code];
    for (int i = 0; i < 6; ++i) {
        // The definition's value decides whether a resistance is listed; a property only raises a
        // listed one. A base of 80 with 30 added shows 100 because of the cap.
        if (def.resistance[i] == 0) continue;
        int value = def.resistance[i] + added[i];
        if (value > kResistMax) value = kResistMax;
        Tip_AddF("%-12s : %d%c", SysString(kResistNames + i), value, '%');
    }
}

void Item_RateLine(const ItemDef& def) {
    // Width 5 with two decimals pads a small rate, so 1.5 appears as " 1.50".
    if (def.regenFactor > 0.0f) Tip_AddF("%s: %5.02f", SysString(kTextRate), static_cast<double>(def.regenFactor));
}

// `value` stays null for any rule or kind without a text, and then no line is added, so callers
// can call this for any item.
void Item_EffectLine(const ItemDef& def) {
    const char* value = nullptr;
    if (def.useRule == 1) {
        value = SysString(kTextEffectOwn);
    } else if (def.useRule == 2) {
        if (def.useKind == 4 || def.useKind == 6 || def.useKind == 8) {
            const int spell = Spell_GetIndex(def.spellId);
            // The lookup gives a negative index for a spell it does not find, which must not reach
            // gSpellData.
            if (spell >= 0) value = gSpellData[spell].name;
        } else if (def.useKind == 7 && def.spellId == 3) {
            value = SysString(kTextEffectSpecial);
        }
    }
    if (value) Tip_AddF("%s: %s", SysString(kTextEffect), value);
}

// Requirement and condition lines come first and are shown even when unidentified. The hit effects
// follow for known weapons, then the damage, ability and range lines that the subtype calls for.
// `count` matters only to subtype 3, which shows it against `amount`.
void Item_WeaponLines(const ItemDef& def, int row, int count, int condition, int known, int damageBonus) {
    int subtype = def.subtype;
    // From here on the local copy decides, so a flagged launcher gets the damage and reach lines
    // of subtype 0 instead of an ammunition count.
    if (subtype == 3 && (def.flags & kStaffMeleeFlag)) subtype = 0;
    Item_SkillLine(def, row);
    Item_SkillLevelLine(def, known);
    Item_ConditionLine(def, condition);
    // Only subtype 2 with an ammunition item set borrows from another definition. Null means the
    // weapon's own data is used.
    const ItemDef* ammo = subtype == 2 && def.ammoItemId > 0 ? &Item_Def(def.ammoItemId) : nullptr;
    if (known) {
        if (subtype == 3) {
            Tip_AddF("%s %d%c%d", SysString(kAmmunitionNames + def.chargeLabel), count, '/', def.amount);
        } else {
            // Special and hit effects come from the ammunition when there is one, while the use
            // effect further down is still the weapon's own.
            const ItemDef& source = ammo ? *ammo : def;
            if (source.flags & kSpecialEffectFlag) {
                if (const int text = SpecialEffectString(source.hitElement)) Tip_AddF("%s", SysString(text));
            }
            for (const ItemHitEffect& e : source.hitEffects) {
                if (e.kind == 0) continue;
                // Poison is the one kind that also shows a strength ahead of its chance; the other
                // kinds have the chance alone.
                if (e.kind == kPoisonCode)
                    Tip_AddF("%s %s%d %d%c", SysString(kTextPoison), SysString(kTextPoisonStrength), e.strength,
                             e.chance, '%');
                else
                    Tip_AddF("%s %d%c", SysString(kElementNames + e.kind), e.chance, '%');
            }
            Item_EffectLine(def);
        }
    }
    switch (subtype) {
        case 0:
        case 1:
            Item_DamageLine(def, known, damageBonus);
            if (known) Item_AbilityLine(def);
            Item_RangeLine(def, subtype == 0 ? 0 : 2, known);
            break;
        case 2:
            // Damage and range are the weapon's even with ammunition set; only the ability words
            // switch to the ammunition's definition.
            Item_DamageLine(def, known, damageBonus);
            if (known) Item_AbilityLine(ammo ? *ammo : def);
            Item_RangeLine(def, 2, known);
            break;
        case 3:
            if (known) Item_AbilityLine(def);
            break;
        default:
            break;
    }
}

// Finds the reagent kind the spell needs, then looks for it in the character's reagent slots. A
// spell without a table row needs none and gets no line.
void Item_ReagentLine(const ItemDef& def, int row) {
    int kind = -1;
    // The table ends at a spellId of -1 or at its full size. The bound is tested first so that the
    // row past the end is not read.
    for (int i = 0; i < kSpellReagentRows && gSpellReagents[i].spellId != -1; ++i)
        if (gSpellReagents[i].spellId == def.spellId) {
            kind = gSpellReagents[i].reagentSubtype;
            break;
        }
    if (kind < 0) return;
    const char* name = ReagentName(kind);
    if (const PCRecord* pc = PartyRecord(row)) {
        for (int slot = kReagentSlotFirst; slot <= kReagentSlotLast; ++slot) {
            const ItemInstance& inst = pc->inventory[slot];
            if (inst.itemId == 0) continue;
            const ItemDef& carried = Item_Def(inst.itemId);
            if (carried.itemClass == ITEMCLASS_REAGENT && carried.subtype == kind) {
                // The first matching stack ends the search, and the number in brackets is that
                // stack's count alone.
                Tip_AddF("%s (%d)", name, inst.count);
                return;
            }
        }
    }
    // Reached when no slot matched and also when `row` names no party member, since there is then
    // no inventory to search.
    Tip_AddF("%c%s %s", kTipCodeWarning, name, SysString(kTextNoReagent));
}

// Reports castability through its return value instead of a line, which lets Item_BuildDescription
// put that notice at the very end.
int Item_SpellLines(const ItemDef& def, int row, int slot) {
    const int school = SchoolOf(def.itemClass);
    if (school < 0) return 0;
    const School& s = kSchools[school];
    const int spell = Spell_GetIndex(def.spellId);
    // Without a spell record there is no level or requirement to read, so the school name stands
    // alone and the item is not castable.
    if (spell < 0) {
        Tip_AddText(s.nameText);
        return 0;
    }
    Tip_AddText(kTextSkillLevel, {static_cast<int>(gSpellData[spell].level), SysString(s.nameText)});
    // Slot -1, used for a definition alone, also lies below the limit. Without a party record no
    // test follows, so the 1 set here stands.
    int castable = slot < kFirstPackSlot ? 1 : 0;
    const PCRecord* pc = PartyRecord(row);
    // Both requirements are tested independently, so a character who lacks the skill and the level
    // sees two warnings. In pack slots neither is shown, as casting from there is ruled out
    // already.
    if (slot < kFirstPackSlot && pc) {
        if (SkillLevel(*pc, s.skill) < 1) {
            Tip_AddCodedText(kTipCodeWarning, s.missingText);
            castable = 0;
        }
        const int required = gSpellData[spell].requiredLevel;
        if (required > pc->level) {
            Tip_AddCodedText(kTipCodeWarning, kTextRequiredLevel, {required});
            castable = 0;
        }
    }
    // The reagent search runs on gControlPC, while the skill and level tests above use `row`. Its
    // outcome does not change `castable`.
    if (def.itemClass == ITEMCLASS_SPELL2) Item_ReagentLine(def, gControlPC);
    if (def.manaCost > 0) Tip_AddF("%s %d", SysString(kTextMana), def.manaCost);
    return castable;
}
