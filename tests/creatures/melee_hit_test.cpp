// Melee hit resolution: reach and facing, misses, parries, shield blocks, criticals and
// sneak attacks, the protections of party members, and the practice a blow gives.
#include <string>

#include "characters/pc_traits.h"
#include "creatures/melee_hit.h"
#include "creatures/monster_update.h"
#include "net/player_table_messages.h"
#include "tests/creatures/arena_fixture.h"

using combattest::Arena;

namespace {

// Stages sword blows in a small arena and checks who is struck, how the blow is turned aside, what
// text it shows and what the attacker gains. A test places bodies, gives them levels and weapons,
// and calls ResolveMeleeHit, directly or through Swing; the outcome is read from hit points,
// floating texts and the hero's practice or experience. Chances are made certain by extreme levels
// or attributes wherever an exact result is expected. Tests that walk a table call SetUp again for
// each row, so that no wound or text carries over.
constexpr int kSword = 29;  // LONGSWORD: reach 1536, 1d5 + 1

struct MeleeHit : Arena {
    // Hero 0 with a sword facing +z, and monster 9 `distance` in front of it.
    void Duel(float distance, int heroLevel, int monsterLevel, int hp = 500) {
        Body(0, 0, 0, 0, 100);
        Hero(0, heroLevel);
        Wield(0, kSword);
        // Angle 0 faces +z and 512 faces the opposite way, so the monster looks back at the hero.
        Body(9, 0, distance, 512, hp);
        Record(9, 0, monsterLevel);
    }
    // The weapon argument carries two values: the item id in the low 16 bits and the HITF_ flags
    // above them.
    int Swing(int flags = 0) { return ResolveMeleeHit(0, 9, kSword + (flags << 16), 21, 131); }
    // Swings `n` times and counts the texts shown.
    int Count(int n, const std::string& text) {
        for (int i = 0; i < n; ++i) Swing();
        int c = 0;
        for (const std::string& t : Texts()) c += t == text;
        gFloatTextCount = 0;
        return c;
    }
};

}  // namespace

TEST_F(MeleeHit, ReachCountsTheWeaponTheBodiesAndTheHeight) {
    struct Case {
        float forward, up, extra;
        int want;
    };
    // Sword reach 1536, both bodies radius 256: in reach below 1536 + 512 + 512 - 960 = 1600.
    const Case cases[] = {{1500, 0, 0, 1}, {1650, 0, 0, 0}, {1650, 0, 100, 1}, {1000, 5000, 0, 0}, {1000, 3000, 0, 1}};
    for (const Case& c : cases) {
        SetUp();
        Body(0, 0, 0);
        Hero(0, 1);
        Wield(0, kSword);
        Body(9, 0, c.forward).position[1] = c.up;
        // Body has already placed the centre for ground level, so it must be moved along with the
        // changed height.
        bodies[9].centre[1] = c.up + bodies[9].halfHeight;
        EXPECT_EQ(InMeleeReachPlus(0, 9, c.extra), c.want) << c.forward << " " << c.up << " " << c.extra;
    }
    EXPECT_EQ(InMeleeReach(0, -1), 0);
    EXPECT_EQ(InDistance(0, 9, 1e6f), 1);
    EXPECT_EQ(InDistance(0, -1, 1e6f), 0);
    EXPECT_EQ(GetWeaponReach(0), 1536);
}

TEST_F(MeleeHit, ABlowLandsOnWhoeverStandsInFrontNowOrOnNobody) {
    Duel(1200, 40, 1);
    Body(10, 0, -1200, 0, 500);  // behind the hero
    Record(10, 1, 1);
    Monster[9].flags = MONF_INACTIVE;  // the planned target is no longer fit
    // With creature 9 unfit, the blow looks for someone else in front; creature 10 stands behind
    // the hero and must not be picked.
    Swing();
    EXPECT_EQ(Monster[10].hitPoints, 500) << "nobody in front";
    Monster[9].flags = 0;
    Monster[10].angles[1] = 0;
    Swing();
    EXPECT_LT(Monster[9].hitPoints, 500);
    EXPECT_EQ(Monster[0].targetRow, 9);
    // A sweep hit goes to its listed creature even out of reach.
    Swing(HITF_SWEEP);
    EXPECT_EQ(Monster[10].hitPoints, 500);
    ResolveMeleeHit(0, 10, kSword + (HITF_SWEEP << 16), 21, 131);
    EXPECT_LT(Monster[10].hitPoints, 500);
}

TEST_F(MeleeHit, MissesParriesAndBlocksByTheChancesOfBothSides) {
    struct Case {
        const char* name;
        int heroLevel, targetLevel;
        int defence, shieldSkill;  // the target hero's attribute 3 and skill 17
        const char* text;
        int low, high;  // of 100 blows
    };
    // The last two rows differ only in the shield skill. With both defences at 30000 all blows
    // read "Blocked", which shows that the block is tried before the parry.
    const Case cases[] = {
        {"far below the target: at most 95 in 100 miss", 1, 60, 0, 0, "Miss", 85, 99},
        {"far above the target: never a miss", 60, 1, 0, 0, "Miss", 0, 0},
        {"a deft defender parries whatever does not miss", 60, 1, 30000, 0, "Parried", 100, 100},
        {"a trained shield blocks first", 60, 1, 30000, 30000, "Blocked", 100, 100},
    };
    for (const Case& c : cases) {
        SetUp();
        Body(0, 0, 0, 0, 100);
        Hero(0, c.heroLevel);
        Wield(0, kSword);
        // The defender is hero 1 so that its attribute and shield skill count; versus mode on.
        gPvpMode = 1;
        // The 30000 hit points keep the defender alive through 100 blows, and give an exact figure
        // to compare when none of them may hurt.
        Body(1, 0, 1200, 512, 30000);
        Hero(1, c.targetLevel);
        Monster[1].attributes[3] = static_cast<int16_t>(c.defence);
        gPCData[1].skills[17].level = c.shieldSkill;
        int count = 0;
        for (int i = 0; i < 100; ++i) {
            ResolveMeleeHit(0, 1, kSword, 21, 131);
            for (const std::string& t : Texts()) count += t == c.text;
            // Emptied after each blow, or the texts of earlier blows would be counted again.
            gFloatTextCount = 0;
        }
        EXPECT_GE(count, c.low) << c.name;
        EXPECT_LE(count, c.high) << c.name;
        if (c.low == 100) {
            EXPECT_EQ(Monster[1].hitPoints, 30000) << c.name;
        }
    }
}

TEST_F(MeleeHit, CriticalsAndSneakAttacksShowDoubledInTheirColour) {
    struct Case {
        const char* name;
        int critical, flags;
        bool doubled;
    };
    const Case cases[] = {{"plain", 0, 0, false}, {"critical", 10000, 0, true}, {"sneak", 0, HITF_SNEAK, true}};
    for (const Case& c : cases) {
        SetUp();
        Duel(1200, 60, 1);
        // derived3 feeds the critical chance; 10000 makes a critical certain and 0 rules it out.
        gPCData[0].derived3 = static_cast<int16_t>(c.critical);
        Swing(c.flags);
        ASSERT_EQ(Texts().size(), 1u) << c.name;
        const std::string t = Texts()[0];
        EXPECT_EQ(t.find(" (2x)") != std::string::npos, c.doubled) << c.name << ": " << t;
        EXPECT_EQ(gFloatText[0].font, c.doubled ? 27 : 28) << c.name;  // 28: a text over a monster
        // The number shown is the damage after doubling, so it equals the hit points lost: a loss
        // of 14 reads "14 (2x)", not "7 (2x)".
        EXPECT_EQ(std::to_string(500 - Monster[9].hitPoints) + (c.doubled ? " (2x)" : ""), t) << c.name;
    }
}

TEST_F(MeleeHit, PartyMembersAndTheirServantsSpareTheParty) {
    struct Case {
        const char* name;
        int attacker, pvp, servant;
        bool hurt;
    };
    const Case cases[] = {
        {"hero on hero", 0, 0, 0, false},
        {"hero on hero in versus mode", 0, 1, 0, true},
        {"a servant of the party", 9, 0, 3, false},
        {"a plain monster", 9, 0, 0, true},
    };
    for (const Case& c : cases) {
        SetUp();
        gPvpMode = c.pvp;
        // Puts the attacker at x = 0, in line with the victim, and the other body 5000 to the
        // side. For attacker 9 this gives heroX 5000 and monsterX 0.
        const float heroX = c.attacker == 0 ? 0.0f : 5000.0f, monsterX = 5000.0f - heroX;
        Body(0, heroX, 0, 0, 100);
        Hero(0, 60);
        Wield(0, kSword);
        Body(9, monsterX, 0, 0, 100);
        Record(9, 0, 60);
        // A monster has no Wield call here, so its sword is set up by hand: item slot 0, full
        // condition, and the first weapon hand pointing at that slot.
        Monster[9].items[0].itemId = kSword;
        Monster[9].items[0].condition = Item_Def(kSword).conditionMax;
        Monster[9].weaponHands[0] = 0;
        Monster[9].statuses[11].value = c.servant;
        Body(1, 0, 1200, 512, 1000);
        Hero(1, 1);
        ResolveMeleeHit(c.attacker, 1, kSword, 0, c.attacker == 0 ? 131 : 0);
        // Level 60 against level 1 rules out a miss, so an unhurt victim means that the blow was
        // withheld.
        EXPECT_EQ(Monster[1].hitPoints < 1000, c.hurt) << c.name;
    }
}

TEST_F(MeleeHit, NoPracticeAgainstFoesTenLevelsBelow) {
    // The two levels lie on either side of the limit: 5 - 1 = 4 still earns practice, while 11 - 1
    // = 10 already earns none.
    for (int level : {5, 11}) {
        SetUp();
        Duel(1200, level, 1);
        gPCData[0].skills[2].level = 1;
        const int before = gPCData[0].skills[2].practice;
        for (int i = 0; i < 20; ++i) Swing();
        EXPECT_EQ(gPCData[0].skills[2].practice > before, level - 1 < 10) << level;
    }
}

TEST_F(MeleeHit, AKillByAHeroGivesItTheExperience) {
    Duel(1200, 60, 1, 5);
    // Repeats the record with an experience value of 40, the amount expected in the hero's pending
    // experience below.
    Record(9, 0, 1, 1, 40);
    gPendingExperience[0] = 0;
    // Stops at the kill so that no blow falls on the dead body. The cap of ten makes a foe that
    // does not fall fail the next check instead of looping for ever.
    for (int i = 0; i < 10 && Monster[9].lifeState == LIFE_ACTIVE; ++i) Swing();
    EXPECT_EQ(Monster[9].lifeState, LIFE_DEAD);
    EXPECT_EQ(gPendingExperience[0], 40);
    EXPECT_EQ(Monster[0].targetRow, -1) << "the controlled hero lets go of the dead";
}
