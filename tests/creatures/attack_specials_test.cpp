// What a blow does besides its damage: weapon specials, the skills and traits of a hero,
// the death strike, wear, and the combat sounds, attach points and spell choice.
#include "creatures/attack_specials.h"

#include <gtest/gtest.h>

#include "characters/spell_table.h"
#include "creatures/burning.h"
#include "creatures/combat_sounds.h"
#include "creatures/combat_visuals.h"
#include "creatures/combat_wear.h"
#include "creatures/spell_choice.h"
#include "creatures/statuses.h"
#include "tests/creatures/combat_fixture.h"

namespace {

constexpr int kWeapon = 41, kArmour = 42;

// Adds a repeatable way to measure chances to the shared combat world. Tests give Percent a blow
// that rebuilds its own rows and a check of the state that blow leaves behind.
struct Specials : vxtest::CombatWorld {
    // How often `blow` (run on fresh rows with many seeds) leaves `hit` true, in percent.
    template <typename Blow, typename Hit>
    int Percent(Blow&& blow, Hit&& hit, int trials = 2000) {
        int n = 0;
        for (int t = 0; t < trials; ++t) {
            // The seed comes from the trial number alone, so a rerun gives the same percentage.
            // The multiplier is odd, so its product modulo 2^32 differs from trial to trial and is
            // not 0 for these counts.
            gRandSeed = static_cast<uint32_t>(t + 1) * 2654435761u;
            blow();
            n += hit() ? 1 : 0;
        }
        // Integer division drops the fraction: 579 hits in 2000 trials give 28, not 29. The bounds
        // in the callers leave room for that.
        return n * 100 / trials;
    }
};

}  // namespace

TEST_F(Specials, AFreezingWeaponFreezesInsteadOfStunning) {
    ItemDef& w = Item(kWeapon, ITEMCLASS_WEAPON);
    // The 3 in the last place comes back below as a status value of 3000.
    w.hitEffects[0] = {9, 100, 3};
    Creature(0, -300, 0);
    MonsterData& v = Creature(8);
    ApplyAttackSpecials(8, 0, kWeapon, 10, 0);
    EXPECT_EQ(v.statuses[STATUS_FROZEN].value, 3000);
    EXPECT_EQ(v.statuses[STATUS_KNOCKDOWN].value, 0);
    // The ice is shown through the burn state, so a frozen creature carries a visual kind there
    // without being on fire.
    EXPECT_EQ(v.burn.visualKind, kIceSpriteKind);
}

// Kinds 1, 2, 5 and 6 turn the item's value into thousands (2 becomes 2000), while kind 7 stores
// its 3 unscaled as the poison strength. The attacker is a monster row, so no hero's skills or
// traits come into the result.
TEST_F(Specials, WeaponSpecialsByKind) {
    struct Case {
        int kind, value, index, expected;
    } cases[] = {
        {1, 2, STATUS_STUN, 2000},       // an instant stun
        {2, 2, STATUS_KNOCKDOWN, 2000},  // a knock-down
        {5, 4, STATUS_FEAR, 4000},      {6, 3, STATUS_4, 3000}, {7, 3, STATUS_POISON, 3},
    };
    for (const Case& c : cases) {
        ItemDef& w = Item(kWeapon, ITEMCLASS_WEAPON);
        w.hitEffects[0] = {static_cast<int16_t>(c.kind), 100, static_cast<int16_t>(c.value)};
        Creature(9, -300, 0);
        MonsterData& v = Creature(8);
        ApplyAttackSpecials(8, 9, kWeapon, 10, 0);
        EXPECT_EQ(v.statuses[c.index].value, c.expected) << c.kind;
    }
}

// The bounds are the strike chance times 124/150, with a margin for chance. A capped 35 gives
// about 29, 35 + 15 gives about 41 and 10 gives about 8 percent. With neither skill nor traits no
// blow may kill, so both bounds are 0.
TEST_F(Specials, DeathStrikeChanceOfSkillsAndTraits) {
    struct Case {
        int skill, level, missile;
        bool traits;
        int lo, hi;  // percent of blows that kill
    } cases[] = {
        // A struck victim at 1 hit point and level 0 dies on 124 rolls in 150.
        {42, 20, 1, false, 25, 33},  // 48 capped at 35
        {38, 20, 0, true, 37, 46},   // 35 + 5 for each of three traits
        {38, 1, 0, false, 5, 11},    // 10
        {0, 0, 0, false, 0, 0},
    };
    for (const Case& c : cases) {
        // Creature() leaves skills and traits as they are, so without a new record one case would
        // keep those of the case before. The clearing comes first because Creature() then writes
        // hit points, level and attributes into the same record.
        gPCData[0] = PCRecord{};
        Creature(0, -300, 0);
        if (c.skill) gPCData[0].skills[c.skill].level = c.level;
        // Traits are bits in 32-bit words: 28 and 31 fall in word 0, and 32 is bit 0 of word 1.
        // The unsigned 1u keeps the shift to bit 31 well defined.
        if (c.traits)
            for (int t : {28, 31, 32}) gPCData[0].traits[t / 32] |= 1u << (t % 32);
        const int p = Percent(
            [&] {
                // The victim is built anew and the kill counter zeroed on each trial, so a kill is
                // counted for its own blow and not carried into the next.
                Creature(8, 0, 0, 1);
                gDeathStrikeKilled = 0;
                ApplyAttackSpecials(8, 0, 0, 10, c.missile);
            },
            [] { return gDeathStrikeKilled == 1; });
        EXPECT_GE(p, c.lo) << c.skill;
        EXPECT_LE(p, c.hi) << c.skill;
    }
}

TEST_F(Specials, StunSkillAndFireSkillAgainstBodyClasses) {
    gPCData[0] = PCRecord{};
    Creature(0, -300, 0);
    gPCData[0].skills[39].level = 5;  // stun chance 20, 4500 ms for a blow of 40
    // Keeps the longest knock-down of all trials. It must equal 4500 exactly, so a single blow
    // that stuns for longer fails the test, while blows that do not stun leave it alone.
    int longest = 0;
    const int stunned = Percent(
        [&] {
            Creature(8, 0, 0, 1000);
            ApplyAttackSpecials(8, 0, 0, 40, 0);
            longest = std::max(longest, Monster[8].statuses[STATUS_KNOCKDOWN].value);
        },
        [] { return Monster[8].statuses[STATUS_KNOCKDOWN].value > 0; });
    EXPECT_GE(stunned, 16);
    EXPECT_LE(stunned, 24);
    EXPECT_EQ(longest, 4500);
    // With the stun skill back at 0, the fire skill is the one left to act in the second half.
    gPCData[0].skills[39].level = 0;
    gPCData[0].skills[40].level = 10;  // fire chance 35
    for (int body : {0, 3}) {
        // The body class sits in the monster record, which Creature(8) links to but does not
        // reset, so it holds through all the trials that follow.
        recs[8].data.creatureType = static_cast<int16_t>(body);
        const int burnt = Percent(
            [&] {
                Creature(8);
                ApplyAttackSpecials(8, 0, 0, 10, 0);
            },
            [] { return Monster[8].burn.timeLeft > 0; });
        if (body == 3) {
            EXPECT_EQ(burnt, 0) << "this body class does not catch fire";
        } else {
            EXPECT_GT(burnt, 25);
        }
    }
}

// The three cases change one thing at a time: level 4 is too low, level 10 meets full resistance
// to type 1, and level 10 with the unresisted type 0 must wear the armour.
TEST_F(Specials, ArmourWearNeedsLevelFiveAndStopsAtFullResistance) {
    ItemDef& a = Item(kArmour, ITEMCLASS_ARMOUR, 0);
    a.conditionMax = 1000;
    a.armourValue = 10;
    a.resistance[1] = 100;
    struct Case {
        int level, type;
        bool worn;
    } cases[] = {{4, 0, false}, {10, 1, false}, {10, 0, true}};
    for (const Case& c : cases) {
        gPCData[0] = PCRecord{};
        Creature(0);
        // Set after Creature(), which puts the level of a hero's row back to 1.
        gPCData[0].level = static_cast<int16_t>(c.level);
        for (int slot : {120, 121, 122, 123, 124, 125, 126}) {
            // Every armour subtype worn, so that any part of the body takes the blow.
            ItemInstance& inst = gPCData[0].inventory[slot];
            inst.itemId = kArmour;
            inst.flags = INST_EQUIPPED;
            inst.condition = 1000;
        }
        int worn = 0;
        for (int blow = 0; blow < 50; ++blow) WearPCArmour(0, 60, c.type);
        // Sums the loss over the seven slots, because the part of the body a blow lands on is not
        // fixed. Whether something wore is checked, not how much.
        for (int slot : {120, 121, 122, 123, 124, 125, 126}) worn += 1000 - gPCData[0].inventory[slot].condition;
        EXPECT_EQ(worn > 0, c.worn) << c.level << " " << c.type;
    }
}

TEST_F(Specials, SoundsComeFromTheirRowsOfTheTable) {
    struct Case {
        int damage, lo, hi;
    } cases[] = {{2, 435, 436}, {20, 415, 416}, {1, 435, 436}};
    // Fifty picks per case, since the id varies within its pair. Damage 1 and 2 share the pair 435
    // to 436, and 20 uses 415 to 416.
    for (const Case& c : cases)
        for (int t = 0; t < 50; ++t) {
            const int id = PickHurtSoundId(c.damage);
            EXPECT_GE(id, c.lo) << c.damage;
            EXPECT_LE(id, c.hi) << c.damage;
        }
    Creature(8);
    EXPECT_GE(PickSwingSoundId(8), 466) << "no weapon: the swing class 1";
    EXPECT_LE(PickSwingSoundId(8), 473);
    EXPECT_EQ(PickBlockSoundId(8, 1), -1) << "no shield";
}

TEST_F(Specials, ShieldPointsByBody) {
    struct Case {
        int row, kind, point;
    } cases[] = {{0, 1, 3}, {0, 30, 15}, {8, 3, 3}, {8, 7, 2}, {8, 9, -1}, {8, 62, 15}, {8, 200, 3}};
    for (const Case& c : cases) {
        Creature(c.row);
        // The body kind is read from the hero's record for party rows and from the creature row
        // for monsters, so the test has to set it in the matching place.
        if (c.row < kPartyRows)
            gPCData[c.row].modelKind = static_cast<int16_t>(c.kind);
        else
            Monster[c.row].modelKind = static_cast<int16_t>(c.kind);
        EXPECT_EQ(GetShieldAttachPoint(c.row), c.point) << c.row << " " << c.kind;
    }
}

// Three ways to end with -1: silence, a spell number that does not exist, and an empty list.
// Silence is tried first, with a usable spell in the list, so the refusal comes from the silence.
TEST_F(Specials, SilencedOrSpellLessMonstersChooseNothing) {
    InitSpells();
    MonsterData& m = Creature(8);
    Creature(0, 500, 0);
    m.targetRow = 0;
    // 777 is not the distance to the hero standing 500 away, so a chooser that measured its target
    // again would show in the check below.
    m.targetDistance = 777;
    recs[8].data.spells[0] = 2;  // a spell that needs its target
    m.statuses[STATUS_SILENCE].value = 1000;
    EXPECT_EQ(ChooseMonsterSpell(8), -1);
    EXPECT_EQ(m.targetRow, 0);
    EXPECT_EQ(m.targetDistance, 777) << "the target is left alone";
    m.statuses[STATUS_SILENCE].value = 0;
    recs[8].data.spells[0] = 200;  // no such spell: a warning, no spell
    EXPECT_EQ(ChooseMonsterSpell(8), -1);
    recs[8].data.spells[0] = 0;
    EXPECT_EQ(ChooseMonsterSpell(8), -1) << "no spells at all";
}
