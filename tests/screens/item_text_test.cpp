// Item descriptions: the body lines by class, the identified item's bonus, value and
// resistance lines, the condition's wear codes and the spell item's warnings.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "creatures/attack_defence.h"
#include "creatures/spell_cast.h"
#include "screens/item_names.h"
#include "screens/item_text.h"
#include "shell/control_pc.h"
#include "tests/screens/item_text_fixture.h"

namespace {

using itemtest::ItemText;
using itemtest::kAmmoItem;
using itemtest::kReagentItem;
using itemtest::kTestItem;
using ItemDescription = ItemText;
using Lines = std::vector<std::string>;

// Copies the string into a std::string so that expected lines can be joined with `+`; strings that
// take arguments go through Text instead.
std::string W(int id) { return SysString(id); }

// A foot is 256 units: 384 leaves 128, and 128 x 12 / 256 = 6 inches. Inches are cut, not rounded,
// so 255 (11.95 inches) reads 11. Division truncates towards zero, which is why -384 gives a minus
// on both the feet and the inches.
TEST(ItemTextUnits, FeetAndInchesKeepTheSignOfTheirRemainders) {
    struct Case {
        int32_t distance;
        const char* text;
    };
    const Case cases[] = {{384, "1' 6\""}, {256, "1' 0\""}, {255, "0' 11\""}, {-384, "-1' -6\""}, {1536, "6' 0\""}};
    for (const Case& c : cases) {
        char text[32];
        Str_FeetInches(c.distance, text, sizeof text);
        EXPECT_STREQ(text, c.text) << c.distance;
    }
}

TEST_F(ItemDescription, ConditionLinesCarryTheirWearCodes) {
    struct Case {
        int condition, maximum, wear, code;
    };
    // Wear is the lost share in whole percent, cut down: 1 of 3 loses 2 x 100 / 3 = 66, not the 67
    // that 100 - 33 would give. The pairs 76 and 75 of 100 pin the edge between the two codes:
    // wear 24 is still light, wear 25 already warns.
    const Case cases[] = {
        {20, 100, 80, kTipCodeWarning}, {85, 100, 15, kTipCodeLightWear}, {95, 100, 5, 0},
        {100, 100, 0, 0},  {76, 100, 24, kTipCodeLightWear}, {75, 100, 25, kTipCodeWarning},
        {1, 3, 66, kTipCodeWarning}, {150, 100, 0, 0},  // above the maximum: no wear below 0
    };
    for (const Case& c : cases) {
        ItemDef& d = Define(kTestItem, "MAIL", ITEMCLASS_ARMOUR);
        d.conditionMax = static_cast<int16_t>(c.maximum);
        // Tip lines pile up from call to call, so without this the count of 1 below would fail
        // from the second case on.
        Tip_Clear();
        Item_ConditionLine(d, c.condition);
        ASSERT_EQ(gTipLineCount, 1);
        const std::string text = Text(5047, {c.condition, "/", c.maximum, c.wear, "%"});
        // Code 0 stands for a line without a leading code byte. Coded must not be called with it,
        // since that would put a NUL in front of the expected text.
        EXPECT_EQ(std::string(gTipLines[0]), c.code ? Coded(c.code, text) : text) << c.condition << "/" << c.maximum;
    }
    // Define resets the whole row, so the maximum condition set in the loop is back to 0 here.
    ItemDef& d = Define(kTestItem, "RING", ITEMCLASS_ARMOUR);
    Tip_Clear();
    Item_ConditionLine(d, 5);
    EXPECT_EQ(gTipLineCount, 0) << "no maximum condition, no line";
}

TEST_F(ItemDescription, AWeaponShowsSkillConditionDamageAndReach) {
    ItemDef& d = Define(kTestItem, "SWORD", ITEMCLASS_WEAPON, 0);
    d.requiredSkill = 2;
    d.conditionMax = 100;
    d.damageCount = 2;
    d.damageSides = 6;
    d.damageBonus = 1;
    d.reach = 384;
    d.magicTier = 6;
    ItemInstance inst = Instance(kTestItem, 3, 2, {{12, 3}});
    inst.condition = 20;
    struct Case {
        int known, skill;
        Lines lines;
    };
    const std::string needs = Text(5029, {SysString(1802)});
    const std::string wear = Text(5047, {20, "/", 100, 80, "%"});
    const std::vector<Case> cases = {
        // Known: damage 2 + 1 + 3 to 12 + 1 + 3; the reach 384 reads 1' 6".
        {1, 0, {"T", Coded(2, needs), Coded(2, wear), Text(5026, {6, 16}), Text(5028, {"1' 6\""})}},
        {1, 3, {"T", needs, Coded(2, wear), Text(5026, {6, 16}), Text(5028, {"1' 6\""})}},
        {0, 3, {"T", needs, Coded(2, wear), Text(5163), Text(5164)}},
    };
    // The cases share one item and vary the skill level and the known flag. Skill 0 puts the
    // warning code before the requirement, skill 3 leaves it plain. An unknown weapon keeps its
    // requirement and condition lines, but fixed strings replace the damage and reach numbers.
    for (const Case& c : cases) {
        gPCData[0].skills[2].level = c.skill;
        Tip_Clear();
        Item_BuildDescription(&inst, kTestItem, 0, 5, "T", 0, 1, inst.condition, c.known);
        EXPECT_EQ(TipLines(), c.lines) << "known " << c.known << " skill " << c.skill;
    }
}

TEST_F(ItemDescription, ABowReadsItsArrowsEffectsAndALauncherItsCharges) {
    ItemDef& arrow = Define(kAmmoItem, "FIRE ARROW", ITEMCLASS_ARROW, 1);
    arrow.flags = ITEM_HIT_ELEMENT;
    arrow.hitElement = 58;
    // Each effect gives a label, a percentage and an amount: {7, 25, 3} reads string 4757, then
    // string 5176 with "3 25%". The second effect has amount 0, so string 5176 and the number drop
    // out and just " 10%" follows its label.
    arrow.hitEffects[0] = {7, 25, 3};
    arrow.hitEffects[1] = {2, 10, 0};
    ItemDef& bow = Define(kTestItem, "BOW", ITEMCLASS_WEAPON, 2);
    bow.ammoItemId = kAmmoItem;
    bow.damageCount = 1;
    bow.damageSides = 3;
    bow.missileRange = 30720;
    ItemInstance inst = Instance(kTestItem, 0, 0);
    Item_BuildDescription(&inst, kTestItem, -1, 5, "BOW", 0, 1, 0, 1);
    EXPECT_EQ(TipLines(), (Lines{"BOW", W(4651), W(4757) + " " + W(5176) + "3 25%", W(4752) + " 10%", Text(5026, {1, 3}),
                              Text(5028, {"120' 0\""})}));

    // Redefining the row also drops the bow's ammunition, so no arrow effects can show. `inst`
    // stays usable because it refers to the row by id.
    ItemDef& staff = Define(kTestItem, "STAFF", ITEMCLASS_WEAPON, 3);
    staff.chargeLabel = 4;
    staff.amount = 10;
    Tip_Clear();
    // The 7 is the count argument and the 10 comes from the row's `amount`; chargeLabel 4 picks
    // string 4704.
    Item_BuildDescription(&inst, kTestItem, -1, 5, "STAFF", 0, 7, 0, 1);
    EXPECT_EQ(TipLines(), (Lines{"STAFF", W(4704) + " 7/10"}));
    staff.flags = ITEM_STAFF_MELEE;  // used as a plain weapon
    Tip_Clear();
    Item_BuildDescription(&inst, kTestItem, -1, 5, "STAFF", 0, 7, 0, 1);
    EXPECT_EQ(TipLines(), (Lines{"STAFF", Text(5026, {0, 0}), Text(5028, {"0' 0\""})}));
}

TEST_F(ItemDescription, KnownArmourAddsBonusValueAndResistanceLines) {
    ItemDef& d = Define(kTestItem, "MAIL", ITEMCLASS_SHIELD);
    d.conditionMax = 100;
    d.armourValue = 10;
    d.bonus[1] = 2;  // line 5040
    d.bonus[3] = 5;  // the percentage of line 5041
    d.resistance[0] = 20;
    d.resistance[4] = 95;
    d.regenFactor = 0.5f;
    // Properties add to the row's own values. Codes 1 and 3 give the lines named by strings 1100
    // and 1102. The two tens raise the resistances to 20 + 10 = 30 and 95 + 10 = 105, shown as
    // 100. The -4 turns the row's bonus of 2 into -2, printed with its own minus instead of a "+".
    ItemInstance inst = Instance(kTestItem, 3, 2, {{1, 2}, {3, -1}, {15, 10}, {17, 10}, {9, -4}});
    inst.condition = 100;
    const int worn = GetItemWornValue(kTestItem, 100, nullptr);
    // The sixth argument, 3, puts code 1 before the title; the call further down passes 0 and its
    // title stays plain.
    Item_BuildDescription(&inst, kTestItem, -1, 5, "MAIL", 3, 1, 100, 1);
    char attr1[64], attr3[64], fire[64], poison[64], rate[64];
    std::snprintf(attr1, sizeof attr1, "%-12s : %+d", W(1100).c_str(), 2);
    std::snprintf(attr3, sizeof attr3, "%-12s : %+d", W(1102).c_str(), -1);
    std::snprintf(fire, sizeof fire, "%-12s : %d%%", W(9900).c_str(), 30);
    std::snprintf(poison, sizeof poison, "%-12s : %d%%", W(9904).c_str(), 100);  // capped
    std::snprintf(rate, sizeof rate, "%s: %5.02f", W(5152).c_str(), 0.5);
    EXPECT_EQ(TipLines(), (Lines{Coded(1, "MAIL"), Text(5047, {100, "/", 100, 0, "%"}), attr1, attr3,
                              Text(5031, {"+", 10 + worn}), Text(5032, {"+", worn}), Text(5040, {"", -2}),
                              Text(5041, {"+", 5, "%"}), rate, fire, poison}));

    Tip_Clear();
    // Same row and instance with the known flag off: the condition line stays, while string 5167
    // replaces the attribute, value, bonus and resistance lines.
    Item_BuildDescription(&inst, kTestItem, -1, 5, "? shield", 0, 1, 100, 0);
    EXPECT_EQ(TipLines(), (Lines{"? shield", Text(5047, {100, "/", 100, 0, "%"}), Text(5167)}))
        << "unidentified: no bonus lines, the unknown-shield line";
}

TEST_F(ItemDescription, ClassesWithoutBonusesAndCountedGoods) {
    struct Case {
        int itemClass, subtype, count;
        Lines lines;
    };
    const std::vector<Case> cases = {
        {ITEMCLASS_MONEY, 0, 40, {"T"}},
        {ITEMCLASS_POTION, 0, 3, {"T", W(5021) + ": 3"}},
        {ITEMCLASS_REAGENT, 0, 9, {"T", W(5022), W(5021) + ": 9"}},
        {ITEMCLASS_CHARGED, 0, 1, {"T", W(5024)}},
        {ITEMCLASS_TOOL, 1, 3, {"T", Text(5036, {2}), Text(5038, {3})}},
        {ITEMCLASS_TOOL, 4, 0, {"T", Text(5037)}},
        {ITEMCLASS_USABLE13, 0, 1, {"T"}},
    };
    for (const Case& c : cases) {
        ItemDef& d = Define(kTestItem, "THING", c.itemClass, c.subtype);
        d.toolLevel = 2;
        d.armourValue = 4;  // money shows no value lines even so
        if (c.itemClass != ITEMCLASS_MONEY) d.armourValue = 0;
        Tip_Clear();
        // These classes are described from the table row and the count alone, with no instance.
        Item_BuildDescription(nullptr, kTestItem, -1, -1, "T", 0, c.count, 0, 1);
        EXPECT_EQ(TipLines(), c.lines) << "class " << c.itemClass;
    }
}

TEST_F(ItemDescription, SpellItemsWarnOfAMissingSkillLevelOrReagent) {
    // Taking a reagent row and its spell from the loaded tables keeps the test free of fixed spell
    // ids. The index is checked before use because a negative one would read outside gSpellData.
    const SpellReagent& reagent = gSpellReagents[0];
    const int spell = Spell_GetIndex(reagent.spellId);
    ASSERT_GE(spell, 0);
    ItemDef& herb = Define(kReagentItem, "NIGHT HERB", ITEMCLASS_REAGENT, reagent.reagentSubtype);
    herb.flags = ITEM_STACKS;
    // Earlier rows of the same subtype name the reagent: clear them from this table.
    for (int id = 1; id < kReagentItem; ++id)
        if (gItemData[id].itemClass == ITEMCLASS_REAGENT && gItemData[id].subtype == reagent.reagentSubtype)
            gItemData[id].itemClass = 0;
    ItemDef& d = Define(kTestItem, "RUNE", ITEMCLASS_SPELL2);
    d.spellId = reagent.spellId;
    d.manaCost = 12;
    const int circle = gSpellData[spell].level, required = gSpellData[spell].requiredLevel;
    const std::string circleLine = Text(5159, {circle, SysString(5020)});
    const std::string mana = W(5239) + " 12";
    gControlPC = 0;
    PCRecord& pc = gPCData[0];
    // One level short, no skill and no reagent carried, so the three warnings appear together, in
    // the order skill, level, reagent.
    pc.level = static_cast<int16_t>(required - 1);
    pc.skills[20].level = 0;
    Item_BuildDescription(nullptr, kTestItem, 0, 3, "RUNE", 0, 1, 0, 1);
    const Lines warned = {"RUNE", circleLine, Coded(2, W(5248)), Coded(2, Text(5251, {required})),
                          Coded(2, "NIGHT HERB " + W(5252)), mana};
    // A spell that requires level 0 would have put the character at level -1 above, so the
    // warnings are compared just for a positive requirement.
    if (required > 0) {
        EXPECT_EQ(TipLines(), warned);
    }

    pc.level = static_cast<int16_t>(required > 1 ? required : 1);
    pc.skills[20].level = 1;
    // The count is overwritten after the instance is made; the reverse order would lose the 4 that
    // the "(4)" line expects.
    Item_MakeInstance(&pc.inventory[345], kReagentItem, ITEMAMOUNT_ONE);
    pc.inventory[345].count = 4;
    Tip_Clear();
    Item_BuildDescription(nullptr, kTestItem, 0, 3, "RUNE", 0, 1, 0, 1);
    EXPECT_EQ(TipLines(), (Lines{"RUNE", circleLine, "NIGHT HERB (4)", mana, Coded(1, W(5250))}))
        << "castable: the last line says so";

    Tip_Clear();
    // The fourth argument alone changes, from 3 to 150: the reagent and mana lines stay and the
    // closing castable line goes.
    Item_BuildDescription(nullptr, kTestItem, 0, 150, "RUNE", 0, 1, 0, 1);
    EXPECT_EQ(TipLines(), (Lines{"RUNE", circleLine, "NIGHT HERB (4)", mana})) << "from the pack: not castable";
}

}  // namespace
