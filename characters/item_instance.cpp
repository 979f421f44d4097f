// Item instances: creation, amounts, identification need and the magic roll.
#include "characters/item_instance.h"

#include <cstring>

#include "characters/item_def.h"
#include "shell/random.h"

namespace {

// def.value is the lower bound and def.amount the upper one: with 10 and 20 the result is 10 +
// Rand_Below(10), so 20 itself is not reached. When the upper bound is not larger, the value comes
// back without a random draw.
int MoneyAmount(const ItemDef& def) {
    int smallest = def.value;
    int largest = def.amount;
    if (largest > smallest) return smallest + static_cast<int>(Rand_Below(static_cast<uint32_t>(largest - smallest)));
    return smallest;
}

}  // namespace

// An id outside the table reads the all-zero definition, yet the instance still keeps that id, cut
// to 16 bits.
void Item_InitInstance(int itemId, ItemInstance* out) {
    std::memset(out, 0, sizeof *out);
    const ItemDef& def = Item_Def(itemId);
    out->itemId = static_cast<int16_t>(itemId);
    out->condition = def.conditionMax;
    out->magicTier = def.magicTier;
    out->magicLevel = def.magicLevel;
    for (int i = 0; i < 5; ++i) {
        out->propertyCode[i] = def.propertyCode[i];
        out->propertyValue[i] = def.propertyValue[i];
    }
    // Classes matched by neither branch keep the count 0 left by the memset. Weapons take a count
    // from their definition when the subtype is 2 or 3 and chargeMode is set.
    if ((def.flags & ITEM_STACKS) || def.itemClass == ITEMCLASS_SPELL0 || def.itemClass == ITEMCLASS_COUNTED ||
        (def.itemClass == ITEMCLASS_WEAPON && (def.subtype == 2 || def.subtype == 3) && def.chargeMode != 0)) {
        out->count = def.amount;
    } else if (def.itemClass == ITEMCLASS_MONEY) {
        out->count = MoneyAmount(def);
    }
}

int Item_GetAmount(int itemId, int mode, const ItemInstance* instance) {
    const ItemDef& def = Item_Def(itemId);
    switch (mode) {
        case ITEMAMOUNT_NEW:
            if (def.flags & ITEM_SINGLE) return 1;
            if (def.itemClass == ITEMCLASS_MONEY) return MoneyAmount(def);
            return def.amount;
        case ITEMAMOUNT_DEFINED:
            return def.amount;
        case ITEMAMOUNT_INSTANCE:
            if (instance) return instance->count;
            return def.amount > 0 ? 1 : 0;
        case ITEMAMOUNT_ONE:
            return def.amount > 0 ? 1 : 0;
        default:
            return 0;
    }
}

// Classes outside this list are known at once. A listed item is unknown when it lacks
// ITEM_ALWAYS_KNOWN and either has tier 6 or has a generic name index.
int Item_IsKnown(int itemId) {
    const ItemDef& def = Item_Def(itemId);
    switch (def.itemClass) {
        case 1:
        case 2:
        case 4:
        case 5:
        case 8:
        case 9:
        case 17:
        case 20:
            break;
        default:
            return 1;
    }
    if (def.flags & ITEM_ALWAYS_KNOWN) return 1;
    if (def.magicTier != 6 && def.genericNameIndex == 0) return 1;
    return 0;
}

void Item_MakeInstance(ItemInstance* out, int itemId, int mode) {
    if (mode == ITEMAMOUNT_INSTANCE) return;
    Item_InitInstance(itemId, out);
    out->flags = INST_KNOWN;
    // This replaces the count set by Item_InitInstance. For money in mode 0 both calls roll, and
    // the second roll is the one kept.
    out->count = Item_GetAmount(itemId, mode, nullptr);
}

void Item_RollMagic(ItemInstance* inst, int level) {
    if (inst->magicTier != 6) return;
    // Leaving tier 6 at once makes the roll happen a single time: a second call returns at the
    // check above.
    inst->magicTier = 1;
    inst->magicLevel = 0;
    int L = level < 1 ? 1 : (level > 10 ? 10 : level);
    if (inst->itemId == 0) return;
    const ItemDef& def = Item_Def(inst->itemId);

    int tier = 1;
    if (L <= 2) {
        // Level 1 passes on 95..99 (5%), level 2 on 90..99 (10%); one in ten of the level 2 passes
        // becomes tier 3.
        if (static_cast<int>(Rand_Below(100)) >= 100 - 5 * L) {
            tier = 2;
            if (L == 2 && Rand_Below(100) >= 90) tier = 3;
        }
    } else {
        int r = static_cast<int>(Rand_Below(100));
        // The plain range shrinks with level: below 89 at level 3, below 75 at level 10. Between
        // that limit and 89 the item gains magic at a level reduced by 1 or 2, but not under 2;
        // from 90 up it keeps the full level.
        if (r < 95 - 2 * L) {
            if (Rand_Below(100) >= 90) tier = 2;
        } else {
            if (r < 90) {
                L -= 1 + static_cast<int>(Rand_Below(2));
                if (L < 2) L = 2;
            }
            if (Rand_Below(100) < 90) {
                tier = 3;
            } else {
                tier = 4;
                if (L > 5 && Rand_Below(100) >= 90) tier = 5;
            }
        }
    }
    if (tier == 1) {
        if (def.magicLevel > 0) inst->magicTier = def.magicLevel;
        return;
    }
    inst->magicTier = static_cast<int16_t>(tier);
    inst->magicLevel = static_cast<int16_t>(L);

    // The tier multiplies the property values: at L = 6 a weapon's code 12 gets 7 for tier 3, 14
    // for tier 4 and 21 for tier 5.
    const int m = tier == 4 ? 2 : (tier == 5 ? 3 : 1);
    int n = 0;
    auto put = [&](int code, int value) {
        if (n >= 5) return;
        inst->propertyCode[n] = static_cast<int16_t>(code);
        inst->propertyValue[n] = static_cast<int16_t>(value);
        ++n;
    };
    const bool weapon = def.itemClass == ITEMCLASS_WEAPON;
    if (weapon) {
        if (tier == 2) {
            put(12, L + 1);
            return;
        }
        put(12, (L + 1) * m);
    } else if (def.itemClass == ITEMCLASS_ARMOUR || def.itemClass == ITEMCLASS_SHIELD ||
               def.itemClass == ITEMCLASS_JEWEL) {
        if (tier == 2) {
            put(7, 3 * L);
            return;
        }
        put(7, 5 * m * L);
    }

    int k = 0;
    if (L == 4) {
        k = 1;
    } else if (L == 5) {
        k = weapon ? 2 : (Rand_Below(2) == 0 ? 3 : 2);
    } else if (L > 5) {
        k = static_cast<int>(Rand_Below(weapon ? 3 : 4));
    }
    // Each set is a bit mask of the groups below: 6 means groups 2 and 4. Groups 1 and 4 both draw
    // codes 1..5 but share no set, so a code is not written twice. The largest result is four
    // pairs, within the five places.
    static const int kGroupSets[4] = {1, 3, 6, 12};
    const int groups = kGroupSets[k];
    const int value = m * L;
    if (groups & 1) put(1 + static_cast<int>(Rand_Below(5)), value);
    if (groups & 2) {
        static const int kCodes[6] = {8, 9, 10, 11, 14, 13};
        put(kCodes[Rand_Below(6)], value);
    }
    if (groups & 4) {
        int c1 = 1 + static_cast<int>(Rand_Below(5));
        int c2;
        // Draws again until the second code differs from the first.
        do c2 = 1 + static_cast<int>(Rand_Below(5));
        while (c2 == c1);
        put(c1, value);
        put(c2, value);
    }
    if (groups & 8) put(15 + static_cast<int>(Rand_Below(6)), value);
}
