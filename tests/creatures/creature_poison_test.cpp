// Poison ticks by strength and resistance, dying of poison, fading out and deactivation.
#include "creatures/creature_poison.h"
#include "characters/pc_record.h"
#include "creatures/creature_lifecycle.h"
#include "creatures/creature_search.h"
#include "creatures/monster_update.h"
#include "shell/world_to_screen.h"
#include "tests/creatures/combat_fixture.h"

namespace {

// Base for the poison and fade tests. SetUp fills gPoisonInterval before any update reads it, and
// holds gCreatureTick150 at zero so that the tests see damage alone; the weakening test raises it
// itself.
struct Poison : vxtest::CombatWorld {
    void SetUp() override {
        CombatWorld::SetUp();
        InitPoisonIntervals();
        gCreatureTick150 = 0;
    }

    // Frames of 20 ms until the row's hit points drop, at most `most`.
    static int FramesToTick(int row, int most) {
        // Watches for any change in hit points and counts updates from 1. Nothing is reset on
        // return, so a second call measures from the tick that ended the first.
        const int hp = Monster[row].hitPoints;
        for (int f = 1; f <= most; ++f) {
            UpdateMonsterPoison(row);
            if (Monster[row].hitPoints != hp) return f;
        }
        return -1;
    }
};

TEST_F(Poison, IntervalsShrinkBySixTenths) {
    // Each entry is six tenths of the one before, cut to a whole number at every step: 78 gives
    // 46.8, kept as 46. Scaling 60000 without the cuts would give 47 there.
    const int32_t expected[kPoisonStrengths] = {60000, 36000, 21600, 12960, 7776, 4665, 2799, 1679,
                                                1007,  604,   362,   217,   130,  78,   46,   27};
    for (int i = 0; i < kPoisonStrengths; ++i) EXPECT_EQ(gPoisonInterval[i], expected[i]) << "strength " << i + 1;
}

TEST_F(Poison, TicksByStrengthAndResistance) {
    struct Case {
        int strength, resistance;
        int frames;  // of 20 ms from one tick to the next
    };
    // The interval grows by resistance / 50 of itself, so 25 adds half and 100 adds twice. Frames
    // are rounded up and the overshoot is not carried over: 27 ms needs two frames of 20 ms every
    // time.
    const Case cases[] = {
        {1, 0, 3000},    // 60000 ms
        {1, 50, 6000},   // resistance 50 doubles the interval
        {3, 25, 1620},   // 21600 + 10800
        {16, 0, 2},      // 27 ms: every second frame of 20 ms
        {40, 0, 2},      // stronger than 16 counts as 16
        {4, 100, 1944},  // 12960 x 3
        {1, -50, 3000},  // weakness to poison keeps the plain interval
        {1, -100, 3000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "strength " << c.strength << ", resistance " << c.resistance);
        // Every case needs a row with 100 hit points and no poison time left from the case before.
        MonsterData& m = Creature(9);
        m.statuses[6].value = c.strength;
        m.resistances[3] = static_cast<int16_t>(c.resistance);
        EXPECT_EQ(FramesToTick(9, 10), 1) << "a fresh poison ticks at once";
        EXPECT_EQ(m.hitPoints, 99);
        // The limit must stay above the longest case, 6000 frames.
        EXPECT_EQ(FramesToTick(9, 10000), c.frames);
        EXPECT_EQ(m.hitPoints, 98);
    }
}

TEST_F(Poison, NothingForTheUnpoisonedOrTheFallen) {
    MonsterData& m = Creature(9);
    m.statuses[6].value = 0;
    EXPECT_EQ(FramesToTick(9, 5), -1);
    // With real poison set, only the life state can hold the damage back. Five frames are enough,
    // as a fresh poison ticks on the first.
    m.statuses[6].value = 5;
    m.lifeState = LIFE_DOWNED;
    EXPECT_EQ(FramesToTick(9, 5), -1);
}

TEST_F(Poison, TheLastHitPointIsTakenByAPoisonDeath) {
    MonsterData& m = Creature(9, 0, 0, 1);
    m.statuses[6].value = 16;
    UpdateMonsterPoison(9);
    EXPECT_LE(m.hitPoints, 0);
    EXPECT_NE(m.lifeState, LIFE_ACTIVE);
}

TEST_F(Poison, AHeroMirrorsItsHitPointsAndTimer) {
    MonsterData& m = Creature(0, 0, 0, 40);
    m.statuses[6].value = 2;
    UpdateMonsterPoison(0);
    EXPECT_EQ(gPCData[0].hitPoints, 39);
    // The timer restarts at the full interval for strength 2, without the current frame taken off.
    EXPECT_EQ(gPCData[0].poisonTimer, 36000);
    EXPECT_EQ(m.poisonTimer, 36000);
}

TEST_F(Poison, TheLongTickWeakensThePoisonByResistance) {
    // Resistance 120 against strength 1: a draw below 200 under 120, three times in five.
    int weakened = 0;
    constexpr int kTicks = 1000;
    gCreatureTick150 = 1;
    for (int i = 0; i < kTicks; ++i) {
        MonsterData& m = Creature(9);
        m.statuses[6].value = 1;
        m.resistances[3] = 120;
        // A timer this long keeps the damage tick out of the way, so that one update makes only
        // the weakening draw.
        m.poisonTimer = 100000;
        UpdateMonsterPoison(9);
        if (m.statuses[6].value == 0) ++weakened;
    }
    // 120 / 200 of 1000 draws is 600; the margin of 50 is about three standard deviations, as the
    // draws are random.
    EXPECT_NEAR(weakened, kTicks * 3 / 5, 50);
    // Without resistance the poison never weakens.
    MonsterData& m = Creature(9);
    m.statuses[6].value = 3;
    m.poisonTimer = 100000;
    for (int i = 0; i < 50; ++i) UpdateMonsterPoison(9);
    EXPECT_EQ(m.statuses[6].value, 3);
}

TEST_F(Poison, AFadeEndsInDeactivation) {
    MonsterData& m = Creature(9);
    m.statuses[12].value = m.statuses[13].value = 4;
    m.flags |= MONF_REMOVING;
    gMouseOverTag = OBJTAG_MONSTER + 9;
    // Two events of the same row, to show that deactivation drops the hit but keeps the trail's
    // end.
    ZEMEvent_AddEvent(9, 0, ZEMEV_MELEEHIT, 0, 5.0f, 0, 0, 0);
    ZEMEvent_AddEvent(9, 0, ZEMEV_TRAILEND, 0, 5.0f, 0, 0, 0);
    // The first call only starts the fade; the loop below then moves the tint before each further
    // call. The cap of 2000 frames turns a stuck fade into a failure instead of a hang.
    FadeOutMonster(9);
    EXPECT_TRUE(m.flags & MONF_FADING);
    EXPECT_EQ(m.statuses[12].value, 0);
    EXPECT_EQ(m.statuses[13].value, 0);
    EXPECT_EQ(m.tintDirection, 1);
    int frames = 0;
    while (!(m.flags & MONF_INACTIVE) && frames < 2000) {
        UpdateMonsterTint(9);
        FadeOutMonster(9);
        ++frames;
    }
    ASSERT_TRUE(m.flags & MONF_INACTIVE) << "the fade ended";
    EXPECT_EQ(m.tintLevel, 255);
    EXPECT_FALSE(m.flags & (MONF_FADING | MONF_REMOVING));
    EXPECT_EQ(m.bodyState, 13);
    EXPECT_EQ(m.actionState, 13);
    EXPECT_EQ(m.obj->visible, 0);
    EXPECT_EQ(m.position[0], 0.0f);
    EXPECT_EQ(m.inUse, 1) << "the row stays";
    EXPECT_EQ(gMouseOverTag, 0) << "no target marker stays on it";
    ASSERT_EQ(gZEMEventCount, 1);
    EXPECT_EQ(gZEMEvents[0].type, ZEMEV_TRAILEND);
    EXPECT_EQ(ListMonstersInRadius(Monster[9].obj->base, 100000.0f), -1) << "out of the grid";
    // Once inactive nothing more happens.
    m.tintDirection = 1;
    FadeOutMonster(9);
    EXPECT_FALSE(m.flags & MONF_FADING);
}

TEST_F(Poison, HeroesAreNeverDeactivated) {
    MonsterData& m = Creature(0);
    // A copy, not a reference, or the comparisons would check the row against itself.
    const MonsterData before = m;
    DeactivateMonster(0);
    EXPECT_EQ(m.flags, before.flags);
    EXPECT_EQ(m.position[0], before.position[0]);
    EXPECT_EQ(m.bodyState, before.bodyState);
    // A hero's fade runs but does not take it out of the world.
    FadeOutMonster(0);
    // Clearing the direction by hand stands for a tint that has run its course, without looping
    // through the frames.
    m.tintDirection = 0;
    FadeOutMonster(0);
    EXPECT_FALSE(m.flags & MONF_INACTIVE);
}

}  // namespace
