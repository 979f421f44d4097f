// Internal to the item description files.
#pragma once

#include "screens/item_text.h"

// Magic property codes with a total of their own.
constexpr int kCodeArmour = 7;
constexpr int kCodeDamage = 12;

// The value lines of an identified item (armour, the shield's worn value, and the base values
// of the definition with the property totals that add to them). The definition's base
// values: bonus[1] line 5040, bonus[2] line 5042, bonus[3] the percentage of line 5041,
// bonus[4] line 5043, bonus[5] line 5044, bonus7 line 5253, bonus8 line 5254 (the same
// fields, in the same roles, that the equipment sums of the hero record add up).
void Item_ValueLines(const ItemDef& def, const ItemPropertyTotals& totals, int armour, int shieldWorn);
