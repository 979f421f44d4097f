// Hit reactions: the stagger by the share of hit points lost, the flinch of a hero, the
// pushed-back spell, the push of a blow, blocking and revival.
#include "creatures/hit_reactions.h"

#include <gtest/gtest.h>

#include "creatures/conditions.h"
#include "creatures/statuses.h"
#include "tests/creatures/combat_fixture.h"
#include "tests/support/queued_events.h"

namespace {

struct Reactions : vxtest::CombatWorld {};

}  // namespace

// The amounts fit a severity of one step for each 5 points, rounded down: 9 gives 1, 10 gives 2,
// 15 gives 3, and from 30 on it stays at 6. Severity 4 is left out because its time is drawn at
// random; the next test covers it.
TEST_F(Reactions, StaggerGrowsWithTheShareOfHitPointsLost) {
    struct Case {
        int row, amount;
        int16_t body;
        int32_t time;  // body timer afterwards
    } cases[] = {
        {8, 9, BODY_NORMAL, 0},       // severity 1: nothing
        {8, 10, BODY_STUNNED, 300},   // severity 2
        {8, 15, BODY_STUNNED, 600},   // severity 3
        {8, 25, BODY_STUNNED, 1400},  // severity 5
        {8, 30, BODY_STUNNED, 1500},  // severity 6
        {8, 90, BODY_STUNNED, 1500},  // capped at 6
        {0, 15, BODY_STUNNED, 600},   // a hero at severity 3 staggers too
        {0, 10, BODY_NORMAL, 0},      // a hero below severity 3 only flinches
    };
    for (const Case& c : cases) {
        // Each case starts from a fresh creature, so a stagger left by the case before cannot pass
        // for this one's result.
        MonsterData& m = Creature(c.row);
        PlayMonsterHurtAnim(c.row, c.amount, 0);
        EXPECT_EQ(m.bodyState, c.body) << c.row << " " << c.amount;
        EXPECT_EQ(m.bodyTimer, c.time) << c.row << " " << c.amount;
    }
    MonsterData& hero = Creature(0);
    PlayMonsterHurtAnim(0, 10, 0);
    // Ten points are severity 2, hence 100 x 2 + 100 = 300. The flinch runs on the action timer,
    // which is why the table expects a body timer of 0 for the same hit.
    EXPECT_EQ(hero.actionTimer, 300) << "the flinch holds the hero's action 100 x severity + 100 ms";
}

TEST_F(Reactions, SeverityFourStaggersShortOrLong) {
    int shortOnes = 0, longOnes = 0;
    for (uint32_t seed = 1; seed <= 400; ++seed) {
        // Sets the generator before every hit, so the 400 draws are the same on each run. The odd
        // multiplier wraps within 32 bits and keeps the seeds distinct and far apart.
        gRandSeed = seed * 2654435761u;
        MonsterData& m = Creature(8);
        PlayMonsterHurtAnim(8, 20, 0);
        if (m.bodyTimer == 700) ++shortOnes;
        if (m.bodyTimer == 1300) ++longOnes;
    }
    // The sum shows that 700 and 1300 are the only two outcomes. The limits of 150 then ask for a
    // roughly even split without demanding an exact half.
    EXPECT_EQ(shortOnes + longOnes, 400);
    EXPECT_GT(shortOnes, 150);
    EXPECT_GT(longOnes, 150);
}

TEST_F(Reactions, AHeldSpellIsPushedBackThreeTimesAtMost) {
    MonsterData& m = Creature(8);
    m.castHold = 2000;
    m.castHoldLeft = 1000;
    // The percentages are of the whole hold of 2000, not of what is left: 1000 + 600, then + 400,
    // then + 200. The time left may therefore grow past the full hold.
    const int expected[] = {1600, 2000, 2200, 2200};  // +30, +20, +10 percent, then nothing
    for (int left : expected) {
        // The same creature is hit four times, since the shrinking push-back depends on the hits
        // before. On a creature without a held spell this amount staggers for 700 or 1300 ms.
        PlayMonsterHurtAnim(8, 20, 0);
        EXPECT_EQ(m.castHoldLeft, left);
        EXPECT_EQ(m.bodyState, BODY_NORMAL) << "a pushed-back spell does not stagger";
    }
}

TEST_F(Reactions, APushDependsOnTheAttackerAndTheVictimsWeight) {
    // A hero, or a monster whose kind has a bonus, starts from 4352 instead of 2816, and the bonus
    // is added: 4352 + 3072 = 7424 and 4352 + 1 = 4353. The light-footed victim takes a quarter of
    // the total, 7424 / 4 = 1856.
    struct Case {
        int attacker, attackerKind, victimKind;
        float force;
    } cases[] = {
        {9, 0, 0, 2816},    // a monster without a bonus
        {0, 0, 0, 4352},    // a hero
        {9, 25, 0, 7424},   // a heavy hitter
        {9, 25, 16, 1856},  // on a light-footed victim: a quarter
        {9, 41, 0, 4353},   // bonus 1 counts as a bonus
    };
    for (const Case& c : cases) {
        // The attacker stands 500 units down the x axis from the victim, so a push away from it
        // points along +x.
        Creature(c.attacker, -500, 0).modelKind = static_cast<int16_t>(c.attackerKind);
        MonsterData& v = Creature(8);
        v.modelKind = static_cast<int16_t>(c.victimKind);
        // No origin is handed over, so the direction has to come from the attacker's own position.
        ReactMonsterToHit(c.attacker, 8, 10, nullptr);
        EXPECT_FLOAT_EQ(v.knockBack.force, c.force) << c.attacker << " " << c.attackerKind;
        EXPECT_FLOAT_EQ(v.knockBack.direction[0], 1.0f) << "away from the attacker";
    }
}

TEST_F(Reactions, SomeCreaturesAreNeverPushed) {
    // With attacker row -1 the push must be worked out from this point, which lies beside the
    // victims.
    const float origin[3] = {kX - 100, 0, kZ};
    MonsterData& boss = Creature(8);
    boss.monsterNumber = 744;
    ReactMonsterToHit(-1, 8, 10, origin);
    EXPECT_EQ(boss.knockBack.force, 0.0f) << "alive: it stands";
    // The same creature is hit again with nothing but its hit points changed, so the push can only
    // come from its being dead.
    boss.hitPoints = 0;
    ReactMonsterToHit(-1, 8, 10, origin);
    EXPECT_GT(boss.knockBack.force, 0.0f) << "dead: it is pushed";
    MonsterData& still = Creature(9);
    still.modelKind = 61;
    ReactMonsterToHit(-1, 9, 10, origin);
    EXPECT_EQ(still.knockBack.force, 0.0f);
    // An origin of all zeros counts as no origin, not as a blow from the corner of the world.
    const float zero[3] = {0, 0, 0};
    MonsterData& any = Creature(10);
    ReactMonsterToHit(-1, 10, 10, zero);
    EXPECT_EQ(any.knockBack.force, 0.0f) << "no attacker and no origin: no push";
}

TEST_F(Reactions, BlockingStartsAndEndsByTheRowsState) {
    // The moving cases swap their movement state for its blocking counterpart, 2 for 27 and 7 for
    // 16, while a standing hero keeps 0.
    struct Case {
        int row;
        int16_t body, move, action;
        int16_t moveAfter, actionAfter;
    } cases[] = {
        {0, BODY_MOVING, 2, ACTION_FREE, 27, ACTION_BLOCKING},  // running forward
        {0, BODY_MOVING, 7, ACTION_FREE, 16, ACTION_BLOCKING},
        {0, BODY_NORMAL, 0, ACTION_FREE, 0, ACTION_BLOCKING},
        {8, BODY_NORMAL, 0, ACTION_STUNNED, 0, ACTION_STUNNED},  // stunned: no block
    };
    for (const Case& c : cases) {
        MonsterData& m = Creature(c.row);
        m.bodyState = c.body;
        m.moveState = c.move;
        m.actionState = c.action;
        StartMonsterBlocking(c.row);
        EXPECT_EQ(m.moveState, c.moveAfter) << c.row << " " << c.move;
        EXPECT_EQ(m.actionState, c.actionAfter) << c.row << " " << c.move;
        // The stunned row never began a block, so there is nothing to stop and the checks below do
        // not apply to it.
        if (c.actionAfter != ACTION_BLOCKING) continue;
        // The time of a block is drawn from 1000 up to 1999 ms, so only its range can be checked.
        EXPECT_GE(m.blockingTime, 1000);
        EXPECT_LT(m.blockingTime, 2000);
        StopMonsterBlocking(c.row);
        EXPECT_EQ(m.actionState, ACTION_FREE);
        // Ending a block does not clear the time but leaves 200 ms on it, unlike a stun, which
        // sets it to 0.
        EXPECT_EQ(m.blockingTime, 200);
        EXPECT_EQ(m.bodyState, c.moveAfter ? BODY_MOVING : BODY_NORMAL) << "a block on the move walks on";
    }
    MonsterData& monster = Creature(8);
    StartMonsterBlocking(8);
    EXPECT_EQ(monster.bodyState, 5) << "a monster's body blocks";
}

TEST_F(Reactions, AStunStopsTheBlockAndSkipsTheUnshaken) {
    MonsterData& m = Creature(8);
    StartMonsterBlocking(8);
    StunMonster(8, 2500, 157);
    EXPECT_EQ(m.actionState, ACTION_STUNNED);
    EXPECT_EQ(m.bodyTimer, 2500);
    EXPECT_EQ(m.blockingTime, 0);
    MonsterData& evading = Creature(9);
    // The flag is set on the map object, not on the creature row, and it alone makes the stun pass
    // by.
    evading.obj->motionState = 0x8000;
    StunMonster(9, 2500, 157);
    EXPECT_EQ(evading.bodyState, BODY_NORMAL);
}

TEST_F(Reactions, RevivalCostsAnAttributePointOnlyWithoutAnItem) {
    struct Case {
        // Slot -2 means to use no item, and -1 to search for one. The result is the slot the item
        // was found in, or -1 when the hero was revived without one.
        int slot;
        bool crystal;
        int result;
        int spell;
        int pointsLost;
    } cases[] = {
        {-2, true, -1, 61, 1},  // no item used even though one is carried
        {-1, true, 7, 63, 0},   // the crystal is found
        {-1, false, -1, 61, 1},
    };
    for (const Case& c : cases) {
        gPCData[0] = PCRecord{};
        MonsterData& m = Creature(0);
        // Life is kept both in the creature row and in the hero's record, so both have to say dead
        // for a consistent start.
        m.lifeState = gPCData[0].lifeState = LIFE_DEAD;
        m.hitPoints = 0;
        if (c.crystal) {
            gPCData[0].inventory[7].itemId = 122;
            gPCData[0].inventory[7].count = 1;
        }
        int before = 0;
        // The points are summed over all six attributes, so the check holds whichever of them
        // pays.
        for (int i = 0; i < 6; ++i) before += gPCData[0].attributes[i][0];
        // Emptied first, so that the launch counted below belongs to this revival and not to an
        // earlier case.
        ZEMEvent_ClearQueue();
        EXPECT_EQ(RevivePC(0, c.slot), c.result) << c.slot;
        int after = 0;
        for (int i = 0; i < 6; ++i) after += gPCData[0].attributes[i][0];
        EXPECT_EQ(before - after, c.pointsLost) << c.slot;
        EXPECT_EQ(m.lifeState, LIFE_ACTIVE);
        EXPECT_EQ(m.hitPoints, m.maxHitPoints);
        EXPECT_TRUE(Monster_HasCondition(m, COND_INVULNERABLE)) << "a short grace after revival";
        EXPECT_EQ(vxtest::QueuedLaunches(0, c.spell), 1) << c.slot;
    }
    Creature(0);
    // A revival without an item also returns -1, so the result alone does not tell a refusal from
    // a success.
    EXPECT_EQ(RevivePC(0, -2), -1) << "the living are left alone";
    EXPECT_EQ(RevivePC(8, -2), -1);
}
