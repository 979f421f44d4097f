/*
 * Checks the numbers worked out from a hero's attributes, level, classes and worn items. The
 * PC_Calc functions read a record and return one value, so those tests set fields and compare
 * directly. PC_RecalcStats instead writes into the record: it adds up the equipped items and
 * stores totals next to the base values, which it leaves alone. Expected values depend on the
 * tables built in SetUp.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "characters/item_def.h"
#include "characters/item_instance.h"
#include "characters/pc_record.h"
#include "characters/pc_stats.h"
#include "characters/spell_table.h"

namespace {

// Starts each test from a zeroed level 1 record with all six attributes at 10. The record belongs
// to the fixture, so changes to it end with the test, unlike changes to the global item table.
class PCStats : public ::testing::Test {
protected:
    void SetUp() override {
        InitSpells();
        gNumItems = MakeITEMS();
        Stats_InitTables();
        std::memset(&pc, 0, sizeof pc);
        pc.level = 1;
        // Sets both the base, index 1, and the value in effect, index 0, which the calculations
        // read.
        for (int i = 0; i < 6; ++i) pc.attributes[i][0] = pc.attributes[i][1] = 10;
    }
    PCRecord pc;
};

TEST_F(PCStats, SpeedTableAndSpeed) {
    const struct {
        int v, entry;
    } entries[] = {{12, 76}, {15, 128}, {20, 190}, {30, 276}, {50, 406}, {75, 545}, {99, 672}, {0, 16}, {11, 71}};
    for (const auto& e : entries) EXPECT_EQ(gSpeedTable[e.v], e.entry) << e.v;
    const struct {
        int attribute3, speed;
    } speeds[] = {{15, 672}, {50, 394}, {99, 200}, {140, 200}, {11, 724}, {0, 724}, {12, 724}};
    // The results equal 800 minus the table entry, kept between 200 and 724. Attribute 15 gives
    // 800 - 128 = 672, and 99 gives 128, raised to 200. Below 12 the entry for 12 is used: 11
    // gives 724, not 800 - 71 = 729.
    for (const auto& s : speeds) {
        pc.attributes[3][0] = static_cast<int16_t>(s.attribute3);
        EXPECT_EQ(PC_CalcSpeed(pc), s.speed) << s.attribute3;
    }
}

TEST_F(PCStats, HealthByClassesAndLevel) {
    // f x level + 2 x attribute 4 + 10, and from level 6 the level terms (k / 5) x (attribute 4 / 2).
    const struct {
        // In the level terms k runs from 5 to level - 1: at level 11 the quotients are 1 five
        // times and 2 once, so 7. With attribute 20 and f = 10 that is 110 + 40 + 10 + 70 = 230.
        // With two classes f is the mean rounded up: 8 and 9 give 9, hence 39.
        int cls, second, level, attribute4, health;
    } cases[] = {
        {1, 0, 1, 10, 40}, {2, 0, 1, 10, 38},  {3, 0, 1, 10, 39},  {4, 0, 1, 10, 39},   {0, 0, 1, 10, 40},
        {2, 1, 1, 10, 39}, {3, 1, 1, 10, 40},  {2, 3, 1, 10, 39},  {2, 4, 1, 10, 39},   {3, 4, 1, 10, 39},
        {2, 2, 1, 10, 38}, {1, 0, 5, 20, 100}, {1, 0, 6, 20, 120}, {1, 0, 11, 20, 230}, {2, 0, 11, 21, 210},
    };
    for (const auto& c : cases) {
        pc.classBytes[0] = static_cast<uint8_t>(c.cls);
        pc.classBytes[1] = static_cast<uint8_t>(c.second);
        pc.level = static_cast<int16_t>(c.level);
        pc.attributes[4][0] = static_cast<int16_t>(c.attribute4);
        EXPECT_EQ(PC_CalcMaxHealth(pc), c.health) << c.cls << "/" << c.second << " level " << c.level;
    }
}

TEST_F(PCStats, ManaByClassesAndLevel) {
    // g + (e + 2) x level + f x attribute 1 - 2, the level terms, clamped to 0..65535.
    const struct {
        // The triples beside the rows are (g, e, f). The first works out as 30 + 7 x 1 + 1 x 10 -
        // 2 = 45. In the last, -100 brings the sum to -65, which becomes 0.
        int cls, second, level, attribute1, mana;
    } cases[] = {
        {1, 0, 1, 10, 45},    // (30, 5, 1)
        {4, 0, 1, 10, 45},    //
        {2, 0, 1, 10, 70},    // (40, 10, 2)
        {1, 2, 1, 10, 75},    // (45, 10, 2)
        {2, 3, 1, 10, 105},   // (60, 15, 3)
        {2, 1, 1, 10, 75},    // (45, 10, 2)
        {1, 4, 1, 10, 55},    // (40, 5, 1)
        {2, 0, 11, 20, 280},  // 40 + 132 + 40 - 2 + 7 x 10
        {1, 0, 1, -100, 0},   // clamped at 0
    };
    for (const auto& c : cases) {
        pc.classBytes[0] = static_cast<uint8_t>(c.cls);
        pc.classBytes[1] = static_cast<uint8_t>(c.second);
        pc.level = static_cast<int16_t>(c.level);
        pc.attributes[1][0] = static_cast<int16_t>(c.attribute1);
        EXPECT_EQ(PC_CalcMaxMana(pc), c.mana) << c.cls << "/" << c.second << " level " << c.level;
    }
}

TEST_F(PCStats, SmallDerivedValues) {
    const struct {
        // d5 is half of a5 rounded down, so 9 gives 4 and 1 gives 0. d1 equals a2, and d2 may be
        // negative.
        int a2, a3, a5, d1, d2, d3, d5;
    } cases[] = {{10, 10, 10, 10, 0, 442, 5}, {13, 14, 9, 13, 1, 485, 4}, {7, 3, 1, 7, -2, 400, 0}};
    for (const auto& c : cases) {
        pc.attributes[2][0] = static_cast<int16_t>(c.a2);
        pc.attributes[3][0] = static_cast<int16_t>(c.a3);
        pc.attributes[5][0] = static_cast<int16_t>(c.a5);
        EXPECT_EQ(PC_CalcDerived1(pc), c.d1);
        EXPECT_EQ(PC_CalcDerived2(pc), c.d2) << c.a2 << "," << c.a3;
        EXPECT_EQ(PC_CalcDerived3(pc), c.d3);
        EXPECT_EQ(PC_CalcDerived5(pc), c.d5);
    }
}

TEST_F(PCStats, ResistanceCapAndPropertyRouting) {
    // Rings of resistance 60: two stop at 100; a third with a property of +20 goes past it.
    int ring = 0;
    // Takes the first jewel outside subtypes 2 and 4; a nonzero ring ends the loop.
    for (int id = 1; id <= gNumItems && !ring; ++id)
        if (Item_Def(id).itemClass == ITEMCLASS_JEWEL && Item_Def(id).subtype != 2 && Item_Def(id).subtype != 4)
            ring = id;
    ASSERT_NE(ring, 0);
    // The definition is changed in the global table, so a copy is kept and put back at the end.
    const ItemDef saved = gItemData[ring];
    ItemDef& def = gItemData[ring];
    std::memset(def.resistance, 0, sizeof def.resistance);
    std::memset(def.bonus, 0, sizeof def.bonus);
    def.bonus7 = def.bonus8 = 0;
    def.regenFactor = 0.0f;
    def.resistance[0] = 60;
    for (int slot : {129, 130, 134}) {
        Item_InitInstance(ring, &pc.inventory[slot]);
        // Properties on a new instance would add to the totals, so they are cleared to leave the
        // 60 of the definition.
        std::memset(pc.inventory[slot].propertyCode, 0, sizeof pc.inventory[slot].propertyCode);
        pc.inventory[slot].flags |= INST_EQUIPPED;
    }
    // The third ring is taken off for the first check: 60 + 60 = 120, held at 100.
    pc.inventory[134].flags &= static_cast<uint16_t>(~INST_EQUIPPED);
    PC_RecalcStats(&pc);
    EXPECT_EQ(pc.resistances[0][1], 100);
    EXPECT_EQ(pc.resistances[0][0], 0) << "the base stays";

    // Codes 15..20 go to resistances 0, 1, 4, 3, 2, 5; 8 to total 3, 9 to total 1, 1..6 to
    // the attributes.
    ItemInstance& later = pc.inventory[134];
    later.flags |= INST_EQUIPPED;
    const int16_t codes[5] = {15, 17, 19, 8, 1}, values[5] = {20, 7, 5, 11, 4};
    for (int p = 0; p < 5; ++p) {
        later.propertyCode[p] = codes[p];
        later.propertyValue[p] = values[p];
    }
    // Recalculating starts again from the base values, so the second run does not pile onto the
    // first: attribute 0 is 10 + 4 = 14.
    PC_RecalcStats(&pc);
    // The cap applies as each ring's own resistance is added, but not to a property, so the order
    // of the two decides the result.
    EXPECT_EQ(pc.resistances[0][1], 120) << "60 + 60 + 60 stops at 100, then +20";
    EXPECT_EQ(pc.resistances[4][1], 7);
    EXPECT_EQ(pc.resistances[2][1], 5);
    EXPECT_EQ(pc.bonusTotals[3], 11);
    EXPECT_EQ(pc.attributes[0][0], 14);
    EXPECT_EQ(pc.attributes[0][1], 10);
    // Later tests in the same run read this table too.
    gItemData[ring] = saved;
}

}  // namespace
