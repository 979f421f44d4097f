/*
 * Pins the contents of the spell and item tables once they are built. The spell tests check the
 * lookup from id to row and the row lists kept per school; the item tests count the filled rows by
 * class, check blank and outside ids, and compare chosen rows field by field. The last test joins
 * the two tables, following each spell item to its spell's row, school and name. The expected
 * numbers describe the data itself, so adding or removing a row means updating the related totals
 * together.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>
#include <string>

#include "characters/item_def.h"
#include "characters/spell_table.h"

namespace {

void BuildTables() {
    InitSpells();
    // Each spell gets a name made from its id, so a spell item's name tells which spell it was
    // built from: item 61 reads SPELL 3. The names are set before MakeITEMS builds the items that
    // show them.
    for (int id = 1; id <= kMaxSpellId; ++id) Spell_SetName(id, ("SPELL " + std::to_string(id)).c_str());
    gNumItems = MakeITEMS();
}

TEST(SpellTable, IndexedByIdAndSchool) {
    InitSpells();
    // The five school counts add up to 145, the same as the ids 1 to 145 looked up below.
    EXPECT_EQ(gSpellSchoolCount[0], 26);
    EXPECT_EQ(gSpellSchoolCount[1], 29);
    EXPECT_EQ(gSpellSchoolCount[2], 36);
    EXPECT_EQ(gSpellSchoolCount[3], 23);
    EXPECT_EQ(gSpellSchoolCount[4], 31);
    EXPECT_EQ(gSpellSchoolCount[5], 0);
    for (int id = 1; id <= 145; ++id) {
        int row = Spell_GetIndex(id);
        ASSERT_GE(row, 0) << id;
        EXPECT_EQ(gSpellData[row].id, id);
    }
    // School lists keep table order; level-0 spells are listed too.
    EXPECT_EQ(gSpellSchoolList[0][0], 0);
    // The lists hold row numbers, not spell ids, which is why school 0 can begin with 0 although
    // id 0 has no row.
    EXPECT_EQ(gSpellSchoolList[0][20], 122);
    EXPECT_EQ(gSpellSchoolList[4][0], 91);
    EXPECT_EQ(gSpellSchoolList[1][26], 128);
    // School 0 has 26 entries, at 0 to 25, and the place after the last one reads -1.
    EXPECT_EQ(gSpellSchoolList[0][26], -1);
    EXPECT_EQ(gSpellData[Spell_GetIndex(127)].requiredLevel, -5536);
    EXPECT_EQ(gSpellData[Spell_GetIndex(122)].castTime, 3000);
    for (int id : {-1, -200, 146, 250, 32767}) EXPECT_EQ(Spell_GetIndex(id), -1) << id;
    EXPECT_EQ(Spell_GetIndex(0), -1);
}

TEST(ItemTable, CountsByClass) {
    BuildTables();
    EXPECT_EQ(gNumItems, 955);
    std::map<int, int> counts;
    int rows = 0;
    for (int id = 1; id <= kMaxItemId; ++id) {
        const ItemDef& d = gItemData[id];
        ItemDef zero{};
        // A row counts as filled when any byte differs from a zeroed definition, so the six rows
        // of class 0 are still counted.
        if (std::memcmp(&d, &zero, sizeof d) == 0) continue;
        ++rows;
        ++counts[d.itemClass];
    }
    // Nine fewer than gNumItems: ids 18 to 25 and 59 are blank, and 955 - 9 = 946.
    EXPECT_EQ(rows, 946);
    const std::map<int, int> want = {{1, 234}, {3, 13},  {4, 331}, {5, 30},  {6, 67},  {7, 26}, {8, 7},
                                     {9, 12},  {10, 29}, {11, 10}, {12, 29}, {14, 11}, {15, 9}, {17, 62},
                                     {20, 6},  {21, 36}, {22, 23}, {23, 5},  {0, 6}};
    EXPECT_EQ(counts, want);
    // Hair is recognised by class, subtype, condition and the no-drop flag together, not by name,
    // and the check is only a lower bound.
    int hair = 0;
    for (int id = 1; id <= kMaxItemId; ++id)
        if (gItemData[id].itemClass == 4 && gItemData[id].subtype == 6 && gItemData[id].conditionMax == 1000 &&
            (gItemData[id].flags & ITEM_NO_DROP))
            ++hair;
    EXPECT_GE(hair, 192);
}

TEST(ItemTable, EmptyIdsAndLookupsOutsideTheTable) {
    BuildTables();
    ItemDef zero{};
    for (int id : {0, 18, 19, 20, 21, 22, 23, 24, 25, 59})
        EXPECT_EQ(std::memcmp(&gItemData[id], &zero, sizeof zero), 0) << id;
    // Item_Def answers an id outside the table with a blank definition, so the result can be read
    // without a range check first.
    for (int id : {-1, 956, 9998, 9999, 32767}) {
        const ItemDef& d = Item_Def(id);
        EXPECT_EQ(std::memcmp(&d, &zero, sizeof zero), 0) << id;
    }
    // Item 226 names a spell the table lacks.
    EXPECT_EQ(gItemData[226].spellId, 250);
    EXPECT_EQ(Spell_GetIndex(gItemData[226].spellId), -1);
}

TEST(ItemTable, TellingRows) {
    BuildTables();
    const ItemDef& sword = gItemData[29];
    EXPECT_STREQ(sword.name, "LONGSWORD");
    EXPECT_EQ(sword.itemClass, 1);
    EXPECT_EQ(sword.conditionMax, 200);
    EXPECT_EQ(sword.flags, 0x4000200u);
    EXPECT_EQ(sword.damageSides, 5);
    EXPECT_EQ(sword.magicTier, 6);
    EXPECT_EQ(sword.magicLevel, 2);
    EXPECT_EQ(gItemData[85].ammoItemId, 86);
    EXPECT_EQ(gItemData[86].flags, 0x1000010u);
    EXPECT_EQ(gItemData[116].flags, 0x30200u);
    EXPECT_EQ(gItemData[116].bonus[1], 2);
    EXPECT_FLOAT_EQ(gItemData[116].rechargePeriod, 180.0f);
    EXPECT_EQ(gItemData[732].flags, 0xc0200u);
    EXPECT_STREQ(gItemData[732].name, "DM HAIR A-BLK-N");
    EXPECT_STREQ(gItemData[912].name, "HF PT RED-T");
    EXPECT_STREQ(gItemData[834].name, "EM HAIR W-RED-H-B");
    EXPECT_EQ(gItemData[732].modelId, 1020);
    EXPECT_EQ(gItemData[5].bonus[3], 10);
    EXPECT_EQ(gItemData[165].flags, 0x4000002u);
    EXPECT_EQ(gItemData[60].useKind, 1);
    EXPECT_EQ(gItemData[60].spellId, 50);
    EXPECT_EQ(gItemData[60].reuseDelay, 20000);
    // Builders: spell items, crystals and scrolls.
    EXPECT_STREQ(gItemData[61].name, "SPELL 3");
    // Items 61 and 708 both belong to spell 3, so they share its name, and the spell's icon has to
    // read the same after both are built.
    EXPECT_EQ(gItemData[61].manaCost, 45);
    EXPECT_NEAR(gItemData[61].rechargePeriod, 450.0f, 0.01f);
    EXPECT_EQ(gSpellData[Spell_GetIndex(3)].iconId, 145);
    EXPECT_NEAR(gItemData[84].rechargePeriod, 5.4f, 0.001f);
    EXPECT_EQ(gItemData[84].rechargeDivisor, 100);
    EXPECT_EQ(gSpellData[Spell_GetIndex(5)].iconId, 43);
    EXPECT_STREQ(gItemData[708].name, "SPELL 3");
    EXPECT_EQ(gSpellData[Spell_GetIndex(3)].iconId, 145);  // the scroll leaves the icon alone
    EXPECT_STREQ(gItemData[940].name, "STARGAZER CRYSTAL");
    // A row may have an empty name and still be filled: item 30 has a magic tier, so a blank name
    // does not mark a blank id.
    EXPECT_EQ(gItemData[30].name[0], 0);
    EXPECT_EQ(gItemData[30].magicTier, 3);
    EXPECT_FLOAT_EQ(gItemData[8].rechargePeriod, 6.0f);
    EXPECT_EQ(gItemData[8].amount, 100);
    // For gold these two fields are the ends of the random amount, 5 up to but not including 15.
    EXPECT_EQ(gItemData[81].value, 5);
    EXPECT_EQ(gItemData[81].amount, 15);
    EXPECT_EQ(gItemData[117].documentNumber, 1020);
    EXPECT_EQ(gItemData[122].flags, 0x43803u);
    EXPECT_EQ(gItemData[122].spellId, 97);
    EXPECT_EQ(gItemData[949].toolLevel, 1);
}

TEST(ItemTable, SpellItemsNameDistinctSpellsOfTheirSchool) {
    BuildTables();
    std::set<int> seen;
    // Maps an item class to the school its spells must belong to; other classes are skipped.
    const std::map<int, int> schoolOfClass = {{7, 0}, {12, 1}, {21, 2}, {22, 3}, {23, 4}};
    for (int id = 1; id <= kMaxItemId; ++id) {
        const ItemDef& d = gItemData[id];
        auto it = schoolOfClass.find(d.itemClass);
        if (it == schoolOfClass.end() || d.spellId == 0) continue;
        int row = Spell_GetIndex(d.spellId);
        ASSERT_GE(row, 0) << id;
        EXPECT_EQ(gSpellData[row].school, it->second) << id;
        // The insert fails on a repeat, so two items of these classes cannot share a spell.
        EXPECT_TRUE(seen.insert(d.spellId).second) << "spell " << d.spellId << " twice";
        EXPECT_STREQ(d.name, gSpellData[row].name);
    }
    // The five classes hold 26 + 29 + 36 + 23 + 5 = 119 rows, so a total of 118 leaves one row
    // without a spell, passed over by the spellId test above.
    EXPECT_EQ(seen.size(), 90u + 28u);
}

}  // namespace
