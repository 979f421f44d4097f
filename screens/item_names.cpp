/*
 * Composes the text a player reads for an item by joining system strings to the definition's name.
 * Item_GetName first settles whether the item is still unidentified, then whether its instance
 * carries magic to name, and only past both tests asks Item_MagicWords for its words. Those come
 * back as system string numbers with 0 for no word, so the caller picks its format by testing
 * them. Nothing is kept between calls; results go to the caller's buffer or pointers.
 */
#include "screens/item_names.h"

#include <cstdio>

#include "characters/item_def.h"
#include "characters/item_instance.h"
#include "render/string_files.h"

namespace {

constexpr int kRandomMagicTier = 6;
constexpr int kWordStrings = 1200;  // magic word n is system string 1200 + n
// Generic names of unidentified items by class.
constexpr int kGenericWeapon = 4800;  // + subtype
constexpr int kGenericArmour = 4850;  // + subtype
constexpr int kGenericJewel = 4900;   // + subtype
constexpr int kGenericOther = 4950;   // + class
constexpr int kAttributeWord = 26;    // + attribute code 1..6
constexpr int kOtherWord = 33;        // + (code - 7) for codes 7..14
constexpr int kResistWord = 51;       // + (code - 15) for codes 15..20
constexpr int kTierTwoArmourShift = 16;
constexpr int kMiddleLevelWord = 16;  // tier 4 at levels 3..5

int GenericNameString(const ItemDef& def) {
    switch (def.itemClass) {
        case ITEMCLASS_WEAPON:
            return kGenericWeapon + def.subtype;
        case ITEMCLASS_ARMOUR:
            return kGenericArmour + def.subtype;
        case ITEMCLASS_JEWEL:
            return kGenericJewel + def.subtype;
        default:
            return kGenericOther + def.itemClass;
    }
}

bool WornKind(int itemClass) {
    return itemClass == ITEMCLASS_ARMOUR || itemClass == ITEMCLASS_SHIELD || itemClass == ITEMCLASS_JEWEL;
}

// The suffix word of two attribute codes (first a, then b, each 1..6); 0 for none.
int PairWord(int a, int b) {
    // Order matters when code 5 is involved: (1,5) gives 44, while a first code of 5 or 6 gives no
    // word. The test also keeps `a` within 1..4 for both tables below.
    if (a == 5 || a == 6 || b == 6 || a == b) return 0;
    if (b == 5) {
        static const int kWithFive[5] = {0, 44, 47, 49, 50};
        return kWithFive[a];
    }
    static const int kWords[5][5] = {
        {0, 0, 0, 0, 0},
        {0, 0, 41, 42, 43},  // (1,2) (1,3) (1,4)
        {0, 41, 0, 45, 46},  // (2,1) (2,3) (2,4)
        {0, 42, 45, 0, 48},  // (3,1) (3,2) (3,4)
        {0, 43, 46, 48, 0},  // (4,1) (4,2) (4,3)
    };
    return kWords[a][b];
}

}  // namespace

void Item_MagicWords(int itemClass, const ItemInstance& instance, int* prefix, int* suffix) {
    *prefix = *suffix = 0;
    const int tier = instance.magicTier, level = instance.magicLevel;
    // Tier 2 gets a prefix whatever the class: worn kinds choose it by level, so level 3 gives
    // 1200 + 3 + 16 = 1219, and the other classes take string 1200 itself.
    if (tier == 2) {
        *prefix = kWordStrings + (WornKind(itemClass) ? level + kTierTwoArmourShift : 0);
        return;
    }
    if (tier < 3) return;
    int attrs[5], nAttrs = 0, last = -1, resist = -1;
    bool weapon = false, other = false;
    // Attribute codes are collected in property order, while a later code of 7..14 or of 15..20
    // replaces the earlier one of its group. Codes 7 and 12 are flagged apart because they give
    // way to an attribute below.
    for (int p = 0; p < 5; ++p) {
        const int code = instance.propertyCode[p];
        if (code >= 1 && code <= 6) {
            if (nAttrs < 5) attrs[nAttrs++] = code;
        } else if (code == 7 || code == 12) {
            weapon = true;
            last = code - 7;
        } else if (code >= 8 && code <= 14) {
            other = true;
            last = code - 7;
        } else if (code >= 15 && code <= 20) {
            resist = code - 15;
        }
    }
    // Level 6 gives j = 2, and level 9 or more gives 5. Each tier has its own block of words, so
    // level 7 at tier 4 gives 1200 + 3 + 5 = 1208.
    if (level > 5) {
        int j = level - 4;
        if (j > 5) j = 5;
        if (tier == 3) *prefix = kWordStrings + j;
        else if (tier == 4) *prefix = kWordStrings + j + 5;
        else if (tier == 5) *prefix = kWordStrings + j + 10;
    } else if (level >= 3 && tier == 4) {
        *prefix = kWordStrings + kMiddleLevelWord;
    }
    // Precedence: a resistance, then the first two attributes, then a code of 7..14, then a lone
    // attribute. Two attributes without a pair word leave the suffix at 0 and do not fall through
    // to the later cases.
    if (resist >= 0) {
        *suffix = kWordStrings + kResistWord + resist;
    } else if (nAttrs >= 2) {
        const int word = PairWord(attrs[0], attrs[1]);
        *suffix = word ? kWordStrings + word : 0;
    } else if (other || (weapon && nAttrs == 0)) {
        *suffix = kWordStrings + kOtherWord + last;
    } else if (nAttrs == 1) {
        *suffix = kWordStrings + kAttributeWord + attrs[0];
    }
}

void Item_GetName(int itemId, int known, const ItemInstance* instance, char* out) {
    const ItemDef& def = Item_Def(itemId);
    if ((def.magicTier == kRandomMagicTier || def.genericNameIndex != 0) && !known) {
        std::snprintf(out, kItemNameTextBytes, "? %s", SysString(GenericNameString(def)));
        return;
    }
    // The null test must stay ahead of the tests that read the instance.
    if (!instance || def.magicTier != kRandomMagicTier || instance->magicTier <= 1 || instance->magicLevel == 0) {
        std::snprintf(out, kItemNameTextBytes, "%s", def.name);
        return;
    }
    int prefix = 0, suffix = 0;
    Item_MagicWords(def.itemClass, *instance, &prefix, &suffix);
    if (instance->magicTier == 2) {
        std::snprintf(out, kItemNameTextBytes, "%s %s +%d", SysString(prefix), def.name, instance->magicLevel);
    } else if (prefix && suffix) {
        std::snprintf(out, kItemNameTextBytes, "%s %s %s", SysString(prefix), def.name, SysString(suffix));
    } else if (prefix) {
        std::snprintf(out, kItemNameTextBytes, "%s %s", SysString(prefix), def.name);
    } else if (suffix) {
        std::snprintf(out, kItemNameTextBytes, "%s %s", def.name, SysString(suffix));
    } else {
        std::snprintf(out, kItemNameTextBytes, "%s", def.name);
    }
}
