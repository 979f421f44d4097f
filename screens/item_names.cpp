// Least form until the HUD work builds the item descriptions of the game screens: every item is shown by
// its definition's name, whether known or not and without magic words; those screens
// replace this file.
#include "screens/item_names.h"

#include <cstdio>

#include "characters/item_def.h"

void Item_GetName(int itemId, int known, const ItemInstance* instance, char* out) {
    std::snprintf(out, kItemNameTextBytes, "%s", Item_Def(itemId).name);
}
