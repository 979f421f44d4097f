// Attack and defence values.
#include "creatures/attack_defence.h"

#include <algorithm>

#include "characters/item_def.h"

int ScaleByCondition(int value, float percent) {
    if (percent <= 0.0f) return 0;
    return std::min(value, 1 + static_cast<int>(static_cast<float>(value) * percent / 100.0f));
}

int GetItemWornValue(int itemId, int condition, int* reduced) {
    const ItemDef& def = Item_Def(itemId);
    float percent = 100.0f;
    if (def.conditionMax != 0 && !(def.flags & ITEM_INDESTRUCTIBLE))
        percent = static_cast<float>(condition) * 100.0f / static_cast<float>(def.conditionMax);
    int result = ScaleByCondition(def.armourValue, percent);
    if (reduced) *reduced = result < def.armourValue ? 1 : 0;
    return result;
}
