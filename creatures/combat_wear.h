// Wear of the equipment that takes or deals a blow.
#pragma once

// Wears the shield in the row's shield slot that stopped a blow of `damage`.
void WearShield(int row, int damage, int damageType);
