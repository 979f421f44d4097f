/*
 * Checks the trait bits of a hero and what is built on them, then the cost, practice and choice of
 * skills. Several functions leave their answer in global arrays: PC_ListOpenTraits in
 * gTraitOffers, PC_SumTraitBonuses in gTraitTotals and CharCreate_UpdateSkillList in gSkillList. A
 * test therefore calls the function first and reads the array before the next call overwrites it.
 * The row-based functions use the global party records, and the others take a record directly.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include "characters/pc_record.h"
#include "characters/pc_skills.h"
#include "characters/pc_traits.h"
#include "creatures/monster_data.h"

namespace {

// Turns the offer table into a set of trait numbers, so a case can compare the whole offer at
// once, including traits that should be absent.
std::set<int> Offered() {
    std::set<int> traits;
    for (int t = 0; t < kTraitOffers; ++t)
        if (gTraitOffers[t]) traits.insert(t);
    return traits;
}

TEST(Traits, TestsByRowAndLife) {
    PCRecord& pc = gPCData[2];
    std::memset(&pc, 0, sizeof pc);
    PC_SetTrait(&pc, 33);
    PC_SetTrait(&pc, 127);
    // The four words of 32 bits end at 127; 128 would fall in a fifth word, so it must be ignored.
    PC_SetTrait(&pc, 128);  // outside the bits: nothing
    EXPECT_EQ(pc.traits[1], 1u << 1);
    EXPECT_EQ(pc.traits[3], 1u << 31);
    const struct {
        int16_t inUse, life;
        // `any` needs the row to be in use and the trait to be set; `alive` also needs the hero to
        // be active, so a downed hero fails it.
        int trait, any, alive;
    } cases[] = {{1, LIFE_ACTIVE, 33, 1, 1}, {1, LIFE_DOWNED, 33, 1, 0}, {1, LIFE_DEAD, 33, 1, 0},
                 {0, LIFE_ACTIVE, 33, 0, 0}, {1, LIFE_ACTIVE, 32, 0, 0}, {1, LIFE_ACTIVE, -1, 0, 0}};
    for (const auto& c : cases) {
        Monster[2].inUse = c.inUse;
        Monster[2].lifeState = c.life;
        EXPECT_EQ(PC_TestTrait(2, c.trait), c.any) << c.inUse << "," << c.life << "," << c.trait;
        EXPECT_EQ(PC_TestTraitAlive(2, c.trait), c.alive) << c.inUse << "," << c.life << "," << c.trait;
    }
    // Row 8 and row -1 lie outside the party and answer 0 without a record to look at.
    EXPECT_EQ(PC_TestTrait(8, 33), 0);
    EXPECT_EQ(PC_TestTrait(-1, 33), 0);
    PC_ClearTrait(&pc, 33);
    // The record version takes no row, so neither the in-use mark nor the life state plays a part.
    EXPECT_EQ(PCRec_TestTrait(&pc, 33), 0);
    EXPECT_EQ(PCRec_TestTrait(&pc, 127), 1);
}

// Mode 0 offers traits 0 to 4 whatever the quest flags say. Modes 1 and 2 offer trait 11 without
// any quest and add others by flags, with 14 to 17 kept for mode 2. A trait already held is not
// offered again.
TEST(Traits, OffersByModeAndQuestFlags) {
    struct Flag {
        int index;
        // Stored unsigned but compared as signed: 0x80 is -128 and 200 is -56. Both pass a test
        // for nonzero and fail one for above 0, which is why flag 60 at 200 does not bring trait
        // 13 and at 1 does.
        uint8_t value;
    };
    const struct {
        const char* what;
        int mode;
        std::vector<Flag> flags;
        std::vector<int> set;
        std::set<int> offered;
    } cases[] = {
        {"creation", 0, {{22, 1}}, {}, {0, 1, 2, 3, 4}},
        {"creation, two held", 0, {}, {1, 3}, {0, 2, 4}},
        {"no quests", 1, {}, {}, {11}},
        {"trait 7 from two quests once", 1, {{2, 1}, {9, 1}}, {}, {1, 10, 7, 2, 8, 11}},
        {"signed flags: any nonzero", 1, {{22, 0x80}, {39, 0xFF}}, {}, {0, 6, 9, 3, 4, 11}},
        {"signed flags: above 0", 1, {{60, 200}, {57, 1}, {46, 2}, {18, 4}}, {}, {11, 5, 12}},
        {"flag 60 above 0", 1, {{60, 1}}, {}, {11, 13}},
        {"mode 1 never 14..17", 1, {{23, 9}, {28, 9}, {33, 9}, {40, 9}}, {}, {11}},
        {"mode 2 adds 14..17", 2, {{23, 2}, {28, 2}, {33, 2}, {40, 2}}, {}, {11, 14, 15, 16, 17}},
        {"mode 2 needs above 1", 2, {{23, 1}, {28, 1}}, {}, {11}},
    };
    for (const auto& c : cases) {
        PCRecord pc{};
        for (const Flag& f : c.flags) pc.questFlags[f.index] = f.value;
        for (int t : c.set) PC_SetTrait(&pc, t);
        const int count = PC_ListOpenTraits(pc, c.mode);
        EXPECT_EQ(Offered(), c.offered) << c.what;
        EXPECT_GT(count, 0) << c.what;
    }
    // With everything on offer already held the count is 0 and the table is empty. Trait 11 is
    // then added, as it alone is open in mode 1 without quests.
    PCRecord full{};
    for (int t : {0, 1, 2, 3, 4}) PC_SetTrait(&full, t);
    EXPECT_EQ(PC_ListOpenTraits(full, 0), 0);
    EXPECT_TRUE(Offered().empty());
    PC_SetTrait(&full, 11);
    EXPECT_EQ(PC_ListOpenTraits(full, 1), 0);
}

TEST(Traits, TotalsOfTheCharacterPage) {
    const struct {
        std::vector<int> traits;
        int32_t totals[kTraitTotals];
    } cases[] = {
        {{}, {0, 0, 0, 0, 0, 0}},
        {{25, 31, 11, 38}, {5, 25, 0, 40, 6, 15}},
        {{0, 9, 12, 33, 35, 21, 28}, {17, 20, 0, 40, 6, 0}},
        {{3, 6, 22, 32, 24}, {0, 20, 0, 30, 4, 0}},
    };
    for (const auto& c : cases) {
        PCRecord pc{};
        for (int t : c.traits) PC_SetTrait(&pc, t);
        PC_SumTraitBonuses(pc);
        // The array is rebuilt on each call: the first total falls from 17 in the third case to 0
        // in the fourth.
        for (int i = 0; i < kTraitTotals; ++i) EXPECT_EQ(gTraitTotals[i], c.totals[i]) << i;
    }
}

TEST(Skills, CostCurve) {
    // The base is 100 per level, with 50 for level 0 and below.
    const struct { int level, base; } bases[] = {{-1, 50}, {0, 50}, {1, 100}, {3, 300}, {40, 4000}};
    for (const auto& b : bases) EXPECT_EQ(Skill_BaseCost(b.level), b.base) << b.level;
    const struct {
        int attribute1, level, cost;
    } costs[] = {{15, 3, 291}, {100, 3, 240}, {150, 3, 240}, {0, 3, 300}, {10, 0, 49}, {14, 1, 98}};
    for (const auto& c : costs) {
        PCRecord pc{};
        pc.attributes[1][0] = static_cast<int16_t>(c.attribute1);
        pc.skills[12].level = c.level;
        EXPECT_EQ(PC_SkillCost(pc, 12), c.cost) << c.attribute1 << "," << c.level;
    }
}

// The cost at the current level is the threshold. At level 2 it is 200, so 150 + 50 raises the
// skill and leaves 0. One call raises one level at most: 1000 points at level 1 spend 100 and keep
// 900, although that exceeds the next cost.
TEST(Skills, PracticeFromUse) {
    const struct {
        const char* what;
        int row, level, practice, points, cap;
        int wantLevel, wantPractice;
    } cases[] = {
        {"below the cost", 1, 2, 0, 150, 100, 2, 150},
        {"reaches the cost", 1, 2, 150, 50, 100, 3, 0},
        {"overshoot raises one level", 1, 1, 0, 1000, 100, 2, 900},
        {"level 0 learns nothing", 1, 0, 0, 500, 100, 0, 0},
        {"at the cap", 1, 100, 0, 500, 100, 100, 0},
        {"no points", 1, 2, 10, 0, 100, 2, 10},
        {"not a party row", 8, 2, 10, 50, 100, 2, 10},
    };
    for (const auto& c : cases) {
        // For row 8 the values are placed in record 0, which must come through the call unchanged.
        PCRecord& pc = gPCData[c.row < kPartySize ? c.row : 0];
        std::memset(&pc, 0, sizeof pc);  // attribute 1 = 0: no discount
        pc.skills[5] = {c.level, c.practice};
        PC_AddSkillPractice(c.row, 5, c.points, c.cap);
        EXPECT_EQ(pc.skills[5].level, c.wantLevel) << c.what;
        EXPECT_EQ(pc.skills[5].practice, c.wantPractice) << c.what;
    }
}

TEST(Skills, CreationListOpensTheClassSkills) {
    const struct {
        int cls;
        std::set<int> skills;
    } cases[] = {
        {4, {1, 2, 4, 8, 9, 10, 11, 12, 17, 20, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36}},
        {2, {1, 5, 7, 11, 17, 18, 20, 22, 25, 32, 33, 34, 35, 36}},
    };
    for (const auto& c : cases) {
        PCRecord pc{};
        pc.classBytes[0] = static_cast<uint8_t>(c.cls);
        CharCreate_GrantListSkills(&pc);
        std::set<int> known;
        for (int k = 0; k < kPCSkills; ++k) {
            // Level 0 means not known; the skills granted at creation start at level 1.
            if (pc.skills[k].level == 0) continue;
            EXPECT_EQ(pc.skills[k].level, 1) << k;
            known.insert(k);
        }
        EXPECT_EQ(known, c.skills) << c.cls;
        // Known now: raisable while alive; the class index names class byte 0.
        EXPECT_EQ(gSkillList[17].flags, 0) << "open skills are not offered by a class";
        CharCreate_UpdateSkillList(pc);
        EXPECT_EQ(gSkillList[11].flags, SKILLF_KNOWN | SKILLF_RAISABLE);
        EXPECT_EQ(gSkillList[11].classIndex, 0);
    }
    // A class opened by a later class byte, on a hero who lacks the skill; a downed hero sees
    // the marks without the choices.
    PCRecord pc{};
    pc.classBytes[0] = 2;
    pc.classBytes[2] = 19;
    CharCreate_UpdateSkillList(pc);
    EXPECT_EQ(gSkillList[53].flags, SKILLF_OFFERED | SKILLF_LEARNABLE);
    // classIndex is the position in classBytes and not the class number: class 19 sits in byte 2.
    EXPECT_EQ(gSkillList[53].classIndex, 2);
    EXPECT_EQ(gSkillList[54].flags, 0);
    // The state is read from the record itself here, not from the creature row. The offered mark
    // stays, and the learnable one goes.
    pc.lifeState = 2;
    CharCreate_UpdateSkillList(pc);
    EXPECT_EQ(gSkillList[53].flags, SKILLF_OFFERED);
    CharCreate_ClearSkillFlags();
    EXPECT_EQ(gSkillList[53].flags, 0);
    // The class index is reset with the flags, so no stale position stays behind.
    EXPECT_EQ(gSkillList[53].classIndex, 0);
}

}  // namespace
