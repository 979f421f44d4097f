// Item descriptions: the title and the body lines by item class, and the bonus, value,
// resistance and rate lines of an identified item.
#include "screens/item_text.h"

#include "characters/item_def.h"
#include "characters/item_instance.h"
#include "creatures/attack_defence.h"
#include "render/string_files.h"
#include "screens/item_text_local.h"
#include "screens/tooltips.h"

namespace {

constexpr int kTextUseHint = 5035;
constexpr int kTextCount = 5021;
constexpr int kTextReagent = 5022;
constexpr int kTextCharged = 5024;
constexpr int kTextDocument = 5039;
constexpr int kTextToolValue = 5036;
constexpr int kTextToolOther = 5037;
constexpr int kTextToolUses = 5038;
constexpr int kTextUnknownArmour = 5166;
constexpr int kTextUnknownShield = 5167;
constexpr int kTextCanCast = 5250;
constexpr int kAttributeNames = 1100;  // + attribute - 1

}  // namespace

// Properties with the same code add up: code 2 twice with values 3 and 4 gives byCode[2] = 7.
// Codes outside 0..20 are skipped, which keeps the index inside the array.
ItemPropertyTotals Item_PropertyTotals(const ItemInstance* instance) {
    ItemPropertyTotals totals;
    if (!instance) return totals;
    for (int p = 0; p < 5; ++p) {
        const int code = instance->propertyCode[p];
        if (code >= 0 && code <= 20) totals.byCode[code] += instance->propertyValue[p];
    }
    return totals;
}

// Lines are appended in display order: title, class lines, then bonuses or the unidentified
// notice, and the castable notice last. The property sums are taken once up front because both the
// class lines and the bonus lines draw on them.
void Item_BuildDescription(const ItemInstance* instance, int itemId, int row, int slot, const char* name, int tier,
                           int count, int condition, int known) {
    const ItemDef& def = Item_Def(itemId);
    const int titleCode = Tooltip_TierCode(tier);
    // A code of 0 must not go through %c, since it would put a terminating NUL ahead of the name
    // and leave the title empty.
    if (titleCode) Tip_AddF("%c%s", titleCode, name);
    else Tip_AddF("%s", name);
    const ItemPropertyTotals totals = Item_PropertyTotals(instance);
    int armour = totals.byCode[kCodeArmour];
    int shieldWorn = 0;
    int castable = 0;
    // Shared by armour, shields and two jewel subtypes. Besides adding lines it raises `armour`,
    // captured by reference, so it has to run before Item_ValueLines reads that sum. With a
    // property total of 2 and a worn value of 5, `armour` becomes 7 and 5 is returned.
    auto wornArmour = [&](bool conditionLine) {
        Item_SkillLine(def, row);
        if (known) Item_EffectLine(def);
        if (conditionLine) Item_ConditionLine(def, condition);
        const int worn = GetItemWornValue(itemId, condition, nullptr);
        armour += worn;
        return worn;
    };
    switch (def.itemClass) {
        case ITEMCLASS_SPECIAL:
        case ITEMCLASS_KEY:
            Tip_AddText(kTextUseHint);
            if (known) Item_EffectLine(def);
            break;
        case ITEMCLASS_WEAPON:
            Item_WeaponLines(def, row, count, condition, known, totals.byCode[kCodeDamage]);
            break;
        case ITEMCLASS_ARROW:
            if (known) Item_EffectLine(def);
            Item_DamageLine(def, known, totals.byCode[kCodeDamage]);
            break;
        case ITEMCLASS_ARMOUR:
            wornArmour(true);
            break;
        case ITEMCLASS_SHIELD:
            // The worn value is kept separately as well, so a known shield shows it both within
            // the armour sum and on a line of its own.
            shieldWorn = wornArmour(true);
            break;
        case ITEMCLASS_SPELL0:
        case ITEMCLASS_CRYSTAL:
        case ITEMCLASS_SPELL2:
        case ITEMCLASS_SPELL3:
            castable = Item_SpellLines(def, row, slot);
            break;
        case ITEMCLASS_POTION:
        case ITEMCLASS_SCROLL:
            Tip_AddF("%s: %d", SysString(kTextCount), count);
            break;
        case ITEMCLASS_REAGENT:
            Tip_AddText(kTextReagent);
            Tip_AddF("%s: %d", SysString(kTextCount), count);
            break;
        case ITEMCLASS_CHARGED:
            Tip_AddText(kTextCharged);
            break;
        case ITEMCLASS_MONEY:
            // Returning here leaves money with its title alone.
            return;  // no bonus lines either
        case ITEMCLASS_DOCUMENT:
            Tip_AddText(kTextDocument);
            if (known) Item_EffectLine(def);
            break;
        case ITEMCLASS_JEWEL:
            // Only these two jewel subtypes have a worn armour value added; they skip the
            // condition line that armour and shields get.
            if (def.subtype == 2 || def.subtype == 4) wornArmour(false);
            else if (known) Item_EffectLine(def);
            break;
        case ITEMCLASS_TOOL:
            if (known) Item_EffectLine(def);
            if (def.subtype == 0 || def.subtype == 1) Tip_AddText(kTextToolValue, {static_cast<int>(def.toolLevel)});
            else Tip_AddText(kTextToolOther);
            // A count of 0 drops the uses line altogether.
            if (count != 0) Tip_AddText(kTextToolUses, {count});
            break;
        default:
            break;
    }
    // Bonus figures appear only on identified items; otherwise armour and shields get a fixed
    // notice and other classes get nothing here.
    if (known) {
        for (int a = 1; a <= 6; ++a)
            if (totals.byCode[a] != 0) Tip_AddF("%-12s : %+d", SysString(kAttributeNames + a - 1), totals.byCode[a]);
        Item_ValueLines(def, totals, armour, shieldWorn);
        Item_RateLine(def);
        Item_ResistLines(def, totals);
    } else if (def.itemClass == ITEMCLASS_ARMOUR) {
        Tip_AddText(kTextUnknownArmour);
    } else if (def.itemClass == ITEMCLASS_SHIELD) {
        Tip_AddText(kTextUnknownShield);
    }
    if (castable) Tip_AddCodedText(kTipCodeCastable, kTextCanCast);
}

// `armour` arrives with the property and worn values already summed, so only the definition's own
// armourValue is added here.
void Item_ValueLines(const ItemDef& def, const ItemPropertyTotals& totals, int armour, int shieldWorn) {
    struct Line {
        int text;
        int value;
        bool percent;
    };
    // The table order is the display order. Each row pairs a definition bonus with the property
    // code that raises it; the shield row and bonus[3] take no property.
    const Line lines[] = {
        {5031, def.armourValue + armour, false},
        {5032, shieldWorn, false},
        {5254, def.bonus8 + totals.byCode[13], false},
        {5040, def.bonus[1] + totals.byCode[9], false},
        {5041, def.bonus[3], true},
        {5253, def.bonus7 + totals.byCode[10], false},
        {5042, def.bonus[2] + totals.byCode[8], false},
        {5043, def.bonus[4] + totals.byCode[11], true},
        {5044, def.bonus[5] + totals.byCode[14], false},
    };
    for (const Line& l : lines) {
        // The test is on the sum, so a bonus of 2 cancelled by a property of -2 shows no line.
        if (l.value == 0) continue;
        // A negative number brings its own minus sign, so only positive ones need a sign put in
        // front.
        const char* sign = l.value >= 0 ? "+" : "";
        if (l.percent) Tip_AddText(l.text, {sign, l.value, "%"});
        else Tip_AddText(l.text, {sign, l.value});
    }
}
