// Item description text: the body lines of every item tooltip, appended to the tooltip
// line store (screens/tooltips.h). The display name itself is Item_GetName
// (screens/item_names.h).
#pragma once

#include <cstdint>

struct ItemDef;
struct ItemInstance;

// The sums of an instance's five magic properties, by property code 0..20 (no instance: all 0).
struct ItemPropertyTotals {
    int32_t byCode[21] = {};
};
ItemPropertyTotals Item_PropertyTotals(const ItemInstance* instance);

// Appends the title (`name` with the colour code of `tier`) and the body lines of item
// `itemId`; `instance` may be null (a definition alone, slot -1), `row` is the party row
// whose skills and level the warnings test (-1 none).
void Item_BuildDescription(const ItemInstance* instance, int itemId, int row, int slot, const char* name, int tier,
                           int count, int condition, int known);

// The line builders. Each appends at most the lines named; `def` is the item's definition.
// Spell lines return 1 when the item can be cast from `slot` (below 120) by `row`.
int Item_SpellLines(const ItemDef& def, int row, int slot);
void Item_ReagentLine(const ItemDef& def, int row);
void Item_WeaponLines(const ItemDef& def, int row, int count, int condition, int known, int damageBonus);
void Item_DamageLine(const ItemDef& def, int known, int damageBonus);
void Item_RangeLine(const ItemDef& def, int rangeIndex, int known);
void Item_SkillLine(const ItemDef& def, int row);
void Item_SkillLevelLine(const ItemDef& def, int known);
void Item_AbilityLine(const ItemDef& def);
void Item_ResistLines(const ItemDef& def, const ItemPropertyTotals& totals);
void Item_RateLine(const ItemDef& def);
void Item_EffectLine(const ItemDef& def);
void Item_ConditionLine(const ItemDef& def, int condition);

// A distance in 1/256 feet as "F' I\"" into `out`.
void Str_FeetInches(int32_t distance, char* out, int outBytes);
// The wear of an item in percent (0 and up) for its condition.
int Item_WearPercent(int condition, int maxCondition);
