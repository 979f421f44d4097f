/*
 * Checks how a hero gains levels: the experience curve in both directions, the rewards of
 * PC_CheckLevelUp, and the relic boons. The curve tests need no game state, while the others share
 * a fixture that loads the strings and items and builds a class 1 hero in gPCData[0] with its
 * creature row in Monster[0]. A test writes the experience total first and then calls
 * PC_CheckLevelUp, which raises the level and hands out points, messages, an effect and spells.
 * The spells found in the inventory are compared with a set worked out independently from the
 * spell and item tables.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "characters/item_def.h"
#include "characters/pc_levels.h"
#include "characters/pc_record.h"
#include "characters/pc_skills.h"
#include "characters/pc_stats.h"
#include "characters/spell_table.h"
#include "creatures/monster_data.h"
#include "creatures/spell_cast.h"
#include "objects/effects.h"
#include "render/string_files.h"
#include "shell/status_lines.h"
#include "tests/net/net_roles.h"
#include "tests/support/demo_strings.h"
#include "tests/support/queued_events.h"
#include "tools/kit/datakit.h"
#include "tools/kit/text_files.h"

namespace {

// Class 1 learns the spells of school 3 through items of class 22.
constexpr int kSchool = 3, kSpellItemClass = 22;
// Slots 260 to 299. School 0 starts at slot 140 and a school takes 40 slots, so school 3 starts at
// 140 + 3 x 40 = 260.
constexpr int kSchoolFirstSlot = 260, kSchoolSlots = 40;

class Levels : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure inside a helper ends just the helper. The macro passes it on, so SetUp
        // stops as well and the test does not run without its tables.
        ASSERT_NO_FATAL_FAILURE(vxtest::LoadDemoStringsAndItems());
        Stats_InitTables();
        nettest::SinglePlayer();
        Monster[0] = MonsterData{};
        Monster[0].inUse = 1;
        PC_InitNewHero(&pc, "LEVEL", 0, 0, 1);
        pc.owner = gNetState.localPlayerId;
        CharCreate_GrantListSkills(&pc);
        // The level-up test counts status lines from zero, so messages left from earlier work must
        // go.
        std::memset(&gStatusUpper, 0, sizeof gStatusUpper);
    }
    void TearDown() override { SysString_Free(); }
    PCRecord& pc = gPCData[0];

    // The school's spells a hero of `level` should carry: spell id -> its item.
    static std::set<int> SpellsUpTo(int level) {
        std::set<int> spells;
        for (int i = 0; i < gSpellSchoolCount[kSchool]; ++i) {
            const SpellDef& s = gSpellData[gSpellSchoolList[kSchool][i]];
            // A spell counts only if its level is positive, the hero's level suffices and, as the
            // loop below finds, an item of the school's class teaches it.
            if (s.level <= 0 || s.requiredLevel > level) continue;
            for (int id = 1; id <= gNumItems; ++id)
                if (Item_Def(id).itemClass == kSpellItemClass && Item_Def(id).spellId == s.id) {
                    spells.insert(s.id);
                    break;
                }
        }
        return spells;
    }
    // Spell ids carried in the school's slots; a second copy of one fails the test.
    std::set<int> Carried() const {
        std::set<int> spells;
        for (int slot = kSchoolFirstSlot; slot < kSchoolFirstSlot + kSchoolSlots; ++slot) {
            if (pc.inventory[slot].itemId == 0) continue;
            const int spell = Item_Def(pc.inventory[slot].itemId).spellId;
            // A non-fatal check, since the fatal kind cannot be used in a function that returns a
            // value. Insertion reports false for a spell that is already in the set.
            EXPECT_TRUE(spells.insert(spell).second) << "spell " << spell << " given twice";
        }
        return spells;
    }
};

// The step between levels first grows by half, with fractions dropped: 1000, 1500, 2250, 3375,
// 5062. Later it grows more slowly, as from 7593 to 11237, and from level 25 on it stays at
// 1,022,000.
TEST(LevelCurve, TotalsAndLevelsOfTheCurve) {
    const int64_t totals[12] = {0, 1000, 2500, 4750, 8125, 13187, 20780, 32017, 48423, 72047, 105593, 152557};
    for (int level = 1; level <= 12; ++level) EXPECT_EQ(PC_XPForLevel(level), totals[level - 1]) << level;
    EXPECT_EQ(PC_XPForLevel(25), 5300008);
    for (int level = 25; level < 40; ++level) EXPECT_EQ(PC_XPForLevel(level + 1) - PC_XPForLevel(level), 1022000);
    EXPECT_EQ(PC_XPForLevel(0), 0);

    PCRecord pc{};
    // A total equal to a threshold already counts as the new level, and a negative one gives level
    // 1. The largest 32-bit total lies 2,142,183,639 above level 25, which holds 2096 full steps
    // of 1,022,000: 25 + 2096 = 2121.
    const struct {
        int32_t xp;
        int level;
    } cases[] = {{0, 1},
                 {999, 1},
                 {1000, 2},
                 {2499, 2},
                 {2500, 3},
                 {13186, 5},
                 {13187, 6},
                 {152557, 12},
                 {-5, 1},
                 {5300008, 25},
                 {5300008 + 1022000, 26},
                 {2147483647, 2121}};
    for (const auto& c : cases) {
        pc.experience = c.xp;
        EXPECT_EQ(PC_LevelFromXP(pc), c.level) << c.xp;
    }
}

TEST_F(Levels, ExperienceCrossesTheThresholdsOnceWithPointsAndClassSpells) {
    const std::set<int> atOne = Carried();
    pc.experience = 4750;  // level 4: three levels at once
    const int skill = pc.skillPoints, attribute = pc.attributePoints;
    // One call covers the whole jump from 1 to 4: points and three messages come per level, 3 x 3
    // = 9, but the effect is launched once.
    PC_CheckLevelUp(0);
    EXPECT_EQ(pc.level, 4);
    EXPECT_EQ(pc.skillPoints, skill + 9);
    EXPECT_EQ(pc.attributePoints, attribute + 9);
    ASSERT_EQ(gStatusUpper.count, 9);
    const char* expected[9] = {"You have reached level 2!", "3 skill points to spend.", "3 attribute points to spend.",
                               "You have reached level 3!", "3 skill points to spend.", "3 attribute points to spend.",
                               "You have reached level 4!", "3 skill points to spend.", "3 attribute points to spend."};
    for (int i = 0; i < 9; ++i) EXPECT_STREQ(gStatusUpper.lines[i].text, expected[i]) << i;
    EXPECT_EQ(vxtest::QueuedLaunches(0, 63), 1) << "one level-up effect";
    EXPECT_EQ(gZEMEvents[0].parameter & 0xFFFF, kNoSpellRow) << "it carries no spell";
    EXPECT_EQ(pc.hitPoints, pc.maxHitPoints);
    EXPECT_EQ(pc.maxHitPoints, PC_CalcMaxHealth(pc));
    EXPECT_EQ(pc.mana, pc.maxMana);
    EXPECT_EQ(Carried(), SpellsUpTo(4));
    EXPECT_GT(SpellsUpTo(4).size(), atOne.size()) << "the curve's levels bring new spells";

    // Nothing more until the next threshold.
    pc.experience = 8124;
    // Emptied so that a count of 0 below proves this call launched nothing; 8124 is one short of
    // level 5.
    ZEMEvent_ClearQueue();
    PC_CheckLevelUp(0);
    EXPECT_EQ(pc.level, 4);
    EXPECT_EQ(pc.skillPoints, skill + 9);
    EXPECT_EQ(gZEMEventCount, 0);

    for (int level = 5; level <= 12; ++level) {
        pc.experience = static_cast<int32_t>(PC_XPForLevel(level));
        PC_CheckLevelUp(0);
        EXPECT_EQ(pc.level, level);
        EXPECT_EQ(pc.skillPoints, skill + 3 * (level - 1));
        EXPECT_EQ(Carried(), SpellsUpTo(level)) << level;
    }
}

TEST_F(Levels, NoLevelForARowNotInUse) {
    Monster[0].inUse = 0;
    // Enough for level 10, so the level stays at 1 only because the row is not in use. The rows -1
    // and 8 just have to be turned away.
    pc.experience = 100000;
    PC_CheckLevelUp(0);
    EXPECT_EQ(pc.level, 1);
    PC_CheckLevelUp(-1);
    PC_CheckLevelUp(8);
}

TEST_F(Levels, RelicBoonsGrantUntilTheFifth) {
    int16_t base[6];
    for (int i = 0; i < 6; ++i) base[i] = pc.attributes[i][1];
    const int32_t tally = pc.experienceTally;
    // Runs to six to cover both the first boon that grants nothing and a later one; the counter
    // itself goes on rising.
    for (int boon = 1; boon <= 6; ++boon) {
        PC_AddRelicBoon(&pc, 0);
        EXPECT_EQ(pc.relicBoons, boon);
        const bool grants = boon < 5;
        // The boon's visual starts at the hero (effect 96, or 125 once the boons are spent).
        ASSERT_EQ(Effect_CountActive(), 1) << boon;
        EXPECT_EQ(gEffectSlots[0]->type, grants ? 96 : 125) << boon;
        // Frees the visual so that the next round again finds exactly one active effect, in slot
        // 0.
        FreeEffects();
    }
    // 25,000 x (1 + 2 + 3 + 4) and 3 to every attribute four times; the fifth and sixth add nothing.
    EXPECT_EQ(pc.experienceTally, tally + 250000);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(pc.attributes[i][1], base[i] + 12) << i;
        EXPECT_EQ(pc.attributes[i][0], base[i] + 12) << i;
    }
    EXPECT_EQ(pc.maxHitPoints, PC_CalcMaxHealth(pc));
}

}  // namespace
