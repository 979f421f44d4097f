// The rules that turn a creature's equipment, conditions and level into the numbers of a
// fight: immunity, the magic shield, resistance, armour and the level difference, worn values,
// blocks and the spell values of a caster. Random draws run from fixed seeds and each case
// is checked against the bounds the rule allows.
#include <gtest/gtest.h>

#include <cstring>

#include "characters/item_def.h"
#include "characters/pc_record.h"
#include "characters/pc_traits.h"
#include "characters/spell_table.h"
#include "creatures/attack_defence.h"
#include "creatures/monster_data.h"
#include "creatures/monster_records.h"
#include "objects/gobj.h"
#include "shell/game_math.h"
#include "shell/random.h"

namespace {

constexpr int kShield = 40, kSword = 41;

struct Rules : ::testing::Test {
    MonRec recs[3] = {};

    void SetUp() override {
        TrigTables();
        for (auto& m : Monster) m = MonsterData{};
        for (auto& pc : gPCData) pc = PCRecord{};
        gRandSeed = 12345;
        ItemDef& shield = gItemData[kShield];
        shield = ItemDef{};
        shield.itemClass = 3;
        shield.armourValue = 20;
        shield.conditionMax = 100;
        ItemDef& sword = gItemData[kSword];
        sword = ItemDef{};
        sword.itemClass = 1;
        sword.conditionMax = 200;
        sword.damageCount = 2;
        sword.damageSides = 6;
        sword.damageBonus = 3;
    }
    // A monster row of level `level`.
    MonsterData& Mon(int row, int level) {
        recs[row % 3].data.level = level;
        MonsterData& m = Monster[row];
        m.inUse = 1;
        m.rec = &recs[row % 3];
        return m;
    }
    MonsterData& Hero(int row, int level) {
        gPCData[row].level = static_cast<int16_t>(level);
        Monster[row].inUse = 1;
        return Monster[row];
    }
    // The lowest and highest result of `f` over many seeds.
    template <typename F>
    static std::pair<int, int> Range(F&& f) {
        int lo = 1 << 30, hi = -(1 << 30);
        for (uint32_t s = 1; s < 4000; ++s) {
            gRandSeed = s * 2654435761u;
            const int v = f();
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
        return {lo, hi};
    }
};

}  // namespace

TEST_F(Rules, ResistanceTakesBetweenHalfAndAllOfItsPercent) {
    struct Case {
        int resistance, amount, lo, hi;
    } cases[] = {
        {50, 10, 6, 8},                      // loses 2 to 4 points
        {90, 1, 1, 1},                       // a blow of 1 passes whole below 100
        {95, 2, 1, 2},   {100, 50, 0, 0},    // full immunity
        {0, 37, 37, 37}, {-20, 37, 37, 37},  // a weakness adds nothing here
    };
    for (const Case& c : cases) {
        Mon(8, 1).resistances[2] = static_cast<int16_t>(c.resistance);
        const auto [lo, hi] = Range([&] { return ApplyDamageResistance(8, 2, c.amount, -1, -1); });
        EXPECT_EQ(lo, c.lo) << c.resistance << " vs " << c.amount;
        EXPECT_EQ(hi, c.hi) << c.resistance << " vs " << c.amount;
    }
    EXPECT_EQ(ApplyDamageResistance(8, -1, 25, -1, -1), 25) << "a damage mode has no resistance";
}

TEST_F(Rules, ResistanceOfHeroesConditionsAndLevels) {
    // A hero at 95 with traits 31 and 33 reaches 100 and takes nothing.
    Hero(0, 5).resistances[1] = 95;
    PC_SetTrait(&gPCData[0], 31);
    PC_SetTrait(&gPCData[0], 33);
    EXPECT_EQ(ApplyDamageResistance(0, 1, 40, -1, -1), 0);
    // ...but a fire-born attacker still burns through: 95 less a value below 20.
    Mon(8, 1).modelKind = 83;
    const auto burnt = Range([] { return ApplyDamageResistance(0, 1, 100, -1, 8); });
    EXPECT_GT(burnt.second, 0);
    EXPECT_LE(burnt.second, 100 - 38);
    // Resistance 99 against a level source ten levels above: r = 99 - 99 = 0, the whole blow.
    Mon(9, 1).resistances[4] = 99;
    Mon(10, 11);
    EXPECT_EQ(ApplyDamageResistance(9, 4, 30, 10, -1), 30);
    // Condition 13 makes fire harmless, condition 24 raises fire resistance to its floor.
    MonsterData& warded = Mon(11, 1);
    warded.conditionMask = 1u << 13;
    EXPECT_EQ(ApplyDamageResistance(11, 1, 40, -1, -1), 0);
    warded.conditionMask = 1u << 24;
    const auto floor = Range([] { return ApplyDamageResistance(11, 1, 1000, -1, -1); });
    EXPECT_EQ(floor.first, 0) << "a floor of 100 or more is immunity";
    EXPECT_LE(floor.second, 1000 - 450) << "a floor of at least 90 takes at least 45 percent";
    // Immunity: an invulnerable creature, the revival grace, a protected story character.
    MonsterData& god = Mon(12, 1);
    god.flags = MONF_INVULNERABLE;
    EXPECT_EQ(ApplyDamageResistance(12, 0, 40, -1, -1), 0);
    god.npcNumber = 44;
    EXPECT_EQ(IsImmuneToDamage(12, -4), 0) << "the one exception of the invulnerable bit";
    Mon(13, 1).conditionMask = 1u << 23;
    EXPECT_EQ(IsImmuneToDamage(13, 0), 1);
}

TEST_F(Rules, TheMagicShieldSwallowsUntilItsPointsAreGone) {
    MonsterData& m = Mon(8, 1);
    m.conditionMask = 1u << 6;
    m.magicShield = 15;
    EXPECT_EQ(AbsorbByMagicShield(8, 10), 0);
    EXPECT_EQ(m.magicShield, 5);
    EXPECT_EQ(AbsorbByMagicShield(8, 12), 7);
    EXPECT_EQ(m.magicShield, 0);
    EXPECT_EQ(AbsorbByMagicShield(8, 12), 12) << "an empty shield lets all through";
    EXPECT_TRUE(Monster_HasCondition(m, 6)) << "the condition ends on its own";
}

TEST_F(Rules, ArmourAndTheLevelDifferenceTakeTheirPercent) {
    struct Case {
        int armour, victimLevel, attackerLevel;
        float amount;
        int lo, hi;  // bounds of the damage left
    } cases[] = {
        {0, 5, 5, 100, 100, 100},   // no armour at equal levels: all of it
        {0, 5, 2, 100, 87, 87},     // an attacker three levels below: x = 13
        {0, 2, 5, 100, 100, 100},   // three levels above lowers x below 0
        {1000, 5, 5, 100, 25, 25},  // x is capped at 75
        {60, 0, 0, 200, 90, 91},    // x = 60 / 1 / 1.1 = 54.5: 109.1 points and a chance of one more
    };
    for (const Case& c : cases) {
        MonsterData& v = Mon(8, c.victimLevel);
        v.combatValues[2] = static_cast<int16_t>(c.armour);
        Mon(9, c.attackerLevel);
        const auto [lo, hi] = Range([&] { return static_cast<int>(ScaleDamageByLevel(8, 9, 0, c.amount)); });
        EXPECT_EQ(lo, c.lo) << c.armour << " " << c.victimLevel << "/" << c.attackerLevel;
        EXPECT_EQ(hi, c.hi) << c.armour << " " << c.victimLevel << "/" << c.attackerLevel;
    }
    // Conditions change the armour: +15 (9), -25 (10), at least -75.
    MonsterData& v = Mon(8, 0);
    v.combatValues[2] = 40;
    v.conditionMask = 1u << 10;
    const auto weakened = Range([] { return static_cast<int>(ScaleDamageByLevel(8, -1, 0, 100)); });
    EXPECT_EQ(weakened.first, 72) << "armour 40 at -25%: x = 30 / 1.1 = 27.3";
    v.conditionMask = 1u << 9;
    const auto hardened = Range([] { return static_cast<int>(ScaleDamageByLevel(8, -1, 0, 100)); });
    EXPECT_EQ(hardened.first, 58) << "armour 40 at +15%: x = 46 / 1.1 = 41.8";
}

TEST_F(Rules, WornValuesFollowTheCondition) {
    struct Case {
        int condition, bonus, lo, hi, reduced;
    } cases[] = {
        {200, 0, 5, 15, 0},  // whole: 2d6 + 3
        {100, 0, 3, 8, 1},   // half: min 1 + 2, max 1 + 7
        {0, 0, 0, 0, 1},     // broken
        {200, 4, 9, 19, 0},
    };
    for (const Case& c : cases) {
        int reduced = -1, lo = -1, hi = -1;
        const int roll = RollItemDamage(kSword, c.condition, c.bonus, 0, 0, &reduced, &lo, &hi);
        EXPECT_EQ(lo, c.lo) << c.condition;
        EXPECT_EQ(hi, c.hi) << c.condition;
        EXPECT_EQ(reduced, c.reduced) << c.condition;
        EXPECT_GE(roll, c.lo);
        EXPECT_LE(roll, c.hi);
    }
    int reduced = 0;
    EXPECT_EQ(GetItemWornValue(kShield, 50, &reduced), 11);
    EXPECT_EQ(reduced, 1);
    EXPECT_EQ(GetItemWornValue(kShield, 100, &reduced), 20);
    EXPECT_EQ(reduced, 0);
}

TEST_F(Rules, BlockKindsComeFromShieldsNaturalGuardsAndMagicGuards) {
    struct Case {
        int modelKind;
        bool shield;
        int condition;  // magic guard condition, 0 none
        int kind, value;
    } cases[] = {
        {0, false, 0, 0, 0}, {0, true, 0, 1, 20},  {25, false, 0, 1, 0}, {149, false, 0, 5, 0},
        {0, true, 27, 2, 5}, {0, false, 28, 3, 5}, {0, true, 29, 4, 5},
    };
    for (const Case& c : cases) {
        MonsterData& m = Mon(8, 1);
        m.modelKind = static_cast<int16_t>(c.modelKind);
        m.conditionMask = c.condition ? 1u << c.condition : 0;
        m.shield = c.shield ? 3 : -1;
        m.items[3] = ItemInstance{};
        m.items[3].itemId = kShield;
        m.items[3].condition = 100;
        int value = -1;
        EXPECT_EQ(GetBlockKind(8, &value, nullptr), c.kind) << c.modelKind << " " << c.condition;
        EXPECT_EQ(value, c.value) << c.modelKind << " " << c.condition;
    }
}

TEST_F(Rules, ARaisedShieldFacingTheBlowStopsIt) {
    MonsterData& m = Mon(8, 1);
    m.shield = 0;
    m.items[0].itemId = kShield;
    m.items[0].condition = 100;
    m.angles[1] = 0;  // faces +z
    m.actionState = ACTION_BLOCKING;
    const float ahead[3] = {0, 0, 500}, behind[3] = {0, 0, -500};
    for (int i = 0; i < 20; ++i) EXPECT_EQ(BlockMeleeDamage(8, ahead, 30, 0), 0);
    EXPECT_LT(m.items[0].condition, 100) << "the blows wear the shield";
    m.items[0].condition = 100;
    EXPECT_EQ(BlockMeleeDamage(8, behind, 30, 0), 30);
    m.actionState = ACTION_FREE;
    EXPECT_EQ(BlockMeleeDamage(8, ahead, 30, 0), 30);
    // A worn shield sometimes lets part of a blow through, never more than the blow.
    m.actionState = ACTION_BLOCKING;
    m.items[0].condition = 10;
    const auto worn = Range([&] { return BlockMeleeDamage(8, ahead, 30, 0); });
    EXPECT_EQ(worn.first, 0);
    EXPECT_GT(worn.second, 0);
    EXPECT_LE(worn.second, 30);
    // Missiles: a plain shield blocks without stopping, a missile shield stops them.
    m.items[0].condition = 100;
    EXPECT_EQ(CheckMonsterBlocksMissile(OBJTAG_MONSTER + 8, ahead, 128), -1);
    gItemData[kShield].flags |= ITEM_BLOCKS_MISSILES;
    EXPECT_EQ(CheckMonsterBlocksMissile(OBJTAG_MONSTER + 8, ahead, 128), 1);
    EXPECT_EQ(CheckMonsterBlocksMissile(OBJTAG_MONSTER + 8, behind, 128), 0);
    EXPECT_EQ(CheckMonsterBlocksMissile(OBJTAG_ITEM + 8, ahead, 128), 0);
}

TEST_F(Rules, CreatureLevelAndSpellValuesScale) {
    struct Case {
        int level, amount, want;
    } cases[] = {{9, 100, 100}, {10, 100, 110}, {24, 100, 130}, {105, 100, 300}, {300, 100, 300}};
    for (const Case& c : cases) {
        Mon(8, c.level);
        EXPECT_EQ(ScaleByCreatureLevel(8, c.amount), c.want) << c.level;
    }
    EXPECT_EQ(ScaleByCreatureLevel(-4, 100), 130) << "a negative row names its steps";
    // A hero with skill 18 at 7 casting a level-2 spell: margin 5; trait 1 adds 10 percent.
    Hero(0, 5);
    gPCData[0].skills[18].level = 7;
    EXPECT_FLOAT_EQ(GetSpellPower(0, 18, 10.0f, 4.0f, 2), 12.0f);
    PC_SetTrait(&gPCData[0], 1);
    EXPECT_NEAR(GetSpellPower(0, 18, 10.0f, 4.0f, 2), 13.2f, 1e-4f);
    int32_t dice[3] = {2, 6, 3};  // M = 15, g = 1, bonus 3 + 1 + trunc(16 x 0.5 + 0.5) = 12
    ScaleSpellDice(0, dice, 18, 2);
    EXPECT_EQ(dice[2], 12);
    EXPECT_EQ(dice[0], 2);
    EXPECT_FLOAT_EQ(GetSpellPower(-1, 18, 10.0f, 4.0f, 2), 10.0f);
    // Monster margin: trunc(level / 3) - spell level.
    Mon(8, 12);
    EXPECT_FLOAT_EQ(GetSpellPowerValue(8, 18, 10.0f, 1), 10.0f + 10.0f * 3 * 0.1f + 0.5f);
}

TEST(SpellTargetKind, ReadsTheSpellTableRowAndAnswersMinusOneOutsideIt) {
    gSpellData[3].targetKind = 4;
    gSpellData[kNumSpells - 1].targetKind = 10;
    struct Case {
        int index, kind;
    } cases[] = {{3, 4}, {kNumSpells - 1, 10}, {-1, -1}, {kNumSpells, -1}};
    for (const Case& c : cases) EXPECT_EQ(GetSpellTargetKind(c.index), c.kind) << c.index;
}
