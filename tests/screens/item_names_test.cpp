// Item display names: the generic name of an unidentified item, and the magic words an
// instance's tier, level and properties give its definition's name.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "screens/item_names.h"
#include "tests/screens/item_text_fixture.h"

namespace {

using itemtest::ItemText;
using itemtest::kTestItem;
using ItemNames = ItemText;

std::string W(int id) { return SysString(id); }

TEST_F(ItemNames, UnidentifiedItemsShowTheGenericWordOfTheirClass) {
    struct Case {
        int itemClass, subtype, tier, needsIdentifying, known;
        std::string name;
    };
    const std::vector<Case> cases = {
        {1, 2, 6, 0, 0, "? " + W(4802)},  // a random-magic bow
        {4, 5, 6, 0, 0, "? " + W(4855)},
        {17, 1, 6, 0, 0, "? " + W(4901)},
        {5, 0, 6, 0, 0, "? " + W(4955)},  // other classes by class
        {20, 0, 0, 1, 0, "? " + W(4970)},  // needs identification without random magic
        {1, 2, 6, 0, 1, "LONG BOW"},        // known: its own name
        {1, 2, 0, 0, 0, "LONG BOW"},        // nothing to identify
    };
    for (const Case& c : cases) {
        ItemDef& d = Define(kTestItem, "LONG BOW", c.itemClass, c.subtype);
        d.magicTier = static_cast<int16_t>(c.tier);
        d.genericNameIndex = static_cast<int16_t>(c.needsIdentifying);
        char name[kItemNameTextBytes];
        Item_GetName(kTestItem, c.known, nullptr, name);
        EXPECT_EQ(std::string(name), c.name) << c.itemClass << "/" << c.subtype << " known " << c.known;
    }
}

TEST_F(ItemNames, MagicRollsAddPrefixAndSuffixWords) {
    struct Case {
        int itemClass, tier, level;
        std::vector<std::pair<int, int>> properties;
        std::string name;
    };
    const std::string n = "SWORD";
    const std::vector<Case> cases = {
        {1, 1, 3, {}, n},                                    // tier 1: the plain name
        {1, 3, 0, {{1, 2}}, n},                              // level 0: the plain name
        {1, 2, 3, {}, W(1200) + " " + n + " +3"},            // tier 2 weapon
        {4, 2, 3, {}, W(1219) + " " + n + " +3"},            // tier 2 armour: word level + 16
        {17, 2, 1, {}, W(1217) + " " + n + " +1"},
        {1, 5, 9, {{1, 2}, {3, 1}}, W(1215) + " " + n + " " + W(1242)},  // word j + 10, pair (1,3)
        {1, 4, 4, {{17, 5}}, W(1216) + " " + n + " " + W(1253)},         // middle tier 4, resistance 2
        {1, 3, 7, {{7, 2}}, W(1203) + " " + n + " " + W(1233)},          // a weapon word alone
        {1, 3, 2, {{2, 1}}, n + " " + W(1228)},                          // no prefix, one attribute
        {1, 3, 6, {{5, 1}, {1, 1}}, W(1202) + " " + n},                  // a first code 5: no suffix
        {1, 3, 8, {{2, 1}, {2, 1}}, W(1204) + " " + n},                  // a repeated code: no suffix
        {1, 3, 6, {{1, 1}, {6, 1}}, W(1202) + " " + n},                  // a second code 6: no suffix
        {1, 3, 6, {{4, 1}, {5, 1}}, W(1202) + " " + n + " " + W(1250)},  // (4,5)
        {1, 3, 6, {{3, 1}, {2, 1}}, W(1202) + " " + n + " " + W(1245)},  // (3,2) as (2,3)
        {1, 3, 6, {{12, 2}, {3, 1}}, W(1202) + " " + n + " " + W(1229)}, // weapon word and one attribute
        {1, 3, 6, {{9, 2}, {3, 1}}, W(1202) + " " + n + " " + W(1235)},  // an other word wins
        {1, 3, 6, {{1, 1}, {2, 1}, {20, 3}}, W(1202) + " " + n + " " + W(1256)},  // resistance first
        {1, 4, 12, {}, W(1210) + " " + n},                               // j clamped to 5
        {1, 5, 4, {{4, 1}}, n + " " + W(1230)},                          // tier 5 below 6: no prefix
        {1, 7, 9, {}, n},                                                // an unknown tier: no words
    };
    for (const Case& c : cases) {
        ItemDef& d = Define(kTestItem, "SWORD", c.itemClass);
        d.magicTier = 6;
        const ItemInstance inst = Instance(kTestItem, c.tier, c.level, c.properties);
        char name[kItemNameTextBytes];
        Item_GetName(kTestItem, 1, &inst, name);
        EXPECT_EQ(std::string(name), c.name) << "tier " << c.tier << " level " << c.level;
    }
}

TEST_F(ItemNames, OnlyRandomMagicDefinitionsTakeTheirInstancesWords) {
    ItemDef& d = Define(kTestItem, "RUNED AXE", 1);
    d.magicTier = 3;
    const ItemInstance inst = Instance(kTestItem, 5, 9, {{1, 2}, {3, 1}});
    char name[kItemNameTextBytes];
    Item_GetName(kTestItem, 1, &inst, name);
    EXPECT_STREQ(name, "RUNED AXE");
}

}  // namespace
