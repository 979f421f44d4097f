// Wear of the equipment that takes or deals a blow: a party member's armour, the weapon
// that struck and the shield that stopped it. Party rows are recalculated and their owners
// told the new condition.
#pragma once

// Wears the armour piece the blow of `damage` landed on; returns that piece's worn value
// (0 when none was worn or the rules do not apply).
int WearPCArmour(int row, int damage, int damageType);
// Wears the weapon `itemId` in inventory `slot` (a monster's carried slot or a PC's) that
// struck for `damage`; `bound` limits the wear.
void WearWeapon(int row, int damage, int itemId, int slot, int bound);
// Wears the shield in the row's shield slot that stopped a blow of `damage`.
void WearShield(int row, int damage, int damageType);
