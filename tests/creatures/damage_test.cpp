// Damage and death: the last protections, the cut to the hit points, death and its
// consequences, the experience share, healing and blasts.
#include <cstring>

#include "characters/pc_traits.h"
#include "creatures/damage.h"
#include "creatures/monster_update.h"
#include "net/net_state.h"
#include "script/npc_dialog_rec.h"
#include "tests/creatures/arena_fixture.h"

using combattest::Arena;

namespace {

struct Damage : Arena {};

}  // namespace

// DamageMonster returns the size of the blow and not the hit points lost: 1000 against 30 hit
// points returns 1000 while the row stops at 0. A negative blow, or a target already at 0, returns
// 0.
TEST_F(Damage, TheResultIsTheScaledBlowAndHitPointsStopAtZeroOrOne) {
    struct Case {
        const char* name;
        int row, hp, amount;
        bool trait19;
        int wantResult, wantHp, wantLife;
    };
    const Case cases[] = {
        {"a heavy blow kills and returns all of it", 9, 30, 1000, false, 1000, 0, LIFE_DEAD},
        {"a light blow", 9, 30, 12, false, 12, 18, LIFE_ACTIVE},
        {"a negative blow is nothing left to deal", 9, 20, -50, false, 0, 20, LIFE_ACTIVE},
        {"the last stand keeps a hero at 1", 1, 40, 1000, true, 1000, 1, LIFE_ACTIVE},
        {"but not a hero already at 1", 1, 1, 1000, true, 1000, 0, LIFE_DEAD},
        {"no hit points: nothing is dealt", 9, 0, 10, false, 0, 0, LIFE_ACTIVE},
    };
    for (const Case& c : cases) {
        // The arena is set up again for each case, so a death in one leaves nothing behind for the
        // next.
        SetUp();
        MonsterData& v = Body(c.row, 0, 0, 0, 30);
        v.hitPoints = static_cast<int16_t>(c.hp);
        if (c.row < kPartyRows) {
            Hero(c.row, 1);
            if (c.trait19) PC_SetTrait(&gPCData[c.row], 19);
        }
        // The buffer starts with a letter in it, so finding it empty afterwards proves that
        // DamageMonster wrote to it.
        char text[8] = "x";
        EXPECT_EQ(DamageMonster(c.row, c.amount, -1, text, -1, DMODE_PLAIN, 0), c.wantResult) << c.name;
        EXPECT_EQ(v.hitPoints, c.wantHp) << c.name;
        EXPECT_EQ(v.lifeState, c.wantLife) << c.name;
        EXPECT_EQ(text[0], 0) << c.name;
        // A hero's hit points are held both in the Monster row and in gPCData, and the two must
        // agree after a blow.
        if (c.row < kPartyRows) {
            EXPECT_EQ(gPCData[c.row].hitPoints, v.hitPoints) << c.name;
        }
    }
}

TEST_F(Damage, ImmuneAndInvulnerableRowsTakeNothing) {
    MonsterData& v = Body(9, 0, 0);
    v.flags = MONF_INVULNERABLE;
    EXPECT_EQ(DamageMonster(9, 50, -1, nullptr, -1, 0, 0), 0);
    v.npcNumber = 44;
    // MONF_INVULNERABLE is still set, so the number and the mode together are what let this blow
    // count.
    EXPECT_GT(DamageMonster(9, 50, -1, nullptr, -1, DMODE_NPC44, 0), 0) << "NPC 44 yields to its own mode";
    EXPECT_EQ(v.hitPoints, 50);
}

TEST_F(Damage, DeathSetsTheCorpseAndSharesTheExperienceAmongThePlayersWhoHit) {
    // Heroes 0 and 1 belong to player 1, hero 2 to player 2; hero 3 (player 1) did not hit.
    gNetPlayerTable.playerId[1] = 2;
    for (int row : {0, 1, 2, 3}) {
        Body(row, 0, -2000.0f * static_cast<float>(row + 1));
        Hero(row, 5, row == 2 ? 2 : 1);
    }
    MonsterData& v = Body(9, 0, 0);
    Record(9, 0, 3, 1, 120);
    // Bits 1 and 2 mark heroes 1 and 2 as having hit. Hero 0 is not in the mask and earns its part
    // by striking the killing blow below.
    v.hitMask = 0x2 | 0x4;
    // The pending experience is a global total, so it is zeroed for the exact shares checked
    // below.
    for (int32_t& e : gPendingExperience) e = 0;
    ZEMEvent_AddEvent(9, 0, ZEMEV_MELEEHIT, 0, 5.0f, 0, 0, 0);  // a blow the dead will not give
    DamageMonster(9, 500, 0, nullptr, -1, 0, 0);

    EXPECT_EQ(v.lifeState, LIFE_DEAD);
    EXPECT_EQ(v.bodyState, BODY_DEAD);
    EXPECT_EQ(v.actionState, ACTION_DEAD);
    EXPECT_EQ(v.corpseTimer[0], 2000);
    EXPECT_EQ(v.corpseTimer[1], 15000);
    // The value and the hit mask are cleared once the experience is shared out.
    EXPECT_EQ(v.experienceValue, 0);
    EXPECT_EQ(v.hitMask, 0);
    // The queued blow had the dead creature as its source, so death takes it out of the queue.
    EXPECT_EQ(gZEMEventCount, 0);
    // 120 split between two players: 60 among player 1's three heroes, 60 to hero 2.
    EXPECT_EQ(gPendingExperience[0], 20);
    EXPECT_EQ(gPendingExperience[1], 20);
    EXPECT_EQ(gPendingExperience[3], 20);
    EXPECT_EQ(gPendingExperience[2], 60);
    for (int row : {0, 1, 2}) EXPECT_EQ(gPCData[row].monstersKilled, 1) << row;
    // Hero 3 still gets 20 experience through its player, but a kill is credited only to heroes
    // who took part.
    EXPECT_EQ(gPCData[3].monstersKilled, 0);
}

TEST_F(Damage, CompanionsGiveNothingAndSomeKindsFadeAtOnce) {
    Body(0, 0, -2000);
    Hero(0, 5);
    MonsterData& v = Body(9, 0, 0);
    Record(9, 0, 3, 1, 100);
    v.flags = MONF_COMPANION;
    v.modelKind = 53;
    gPendingExperience[0] = 0;
    DamageMonster(9, 500, 0, nullptr, -1, 0, 0);
    EXPECT_EQ(v.lifeState, LIFE_DEAD);
    EXPECT_EQ(gPendingExperience[0], 0);
    EXPECT_EQ(v.experienceValue, 100) << "a companion's value is not shared";
    // An ordinary corpse gets 15000 here, as in the test above; this kind gets 100.
    EXPECT_EQ(v.corpseTimer[1], 100);
}

TEST_F(Damage, TheForcedKillClearsConditionsButNotAProtectedNpc) {
    MonsterData& v = Body(9, 0, 0);
    // The mask has one bit per condition type and the array holds the condition itself, so both
    // are filled in to agree.
    v.conditionMask = 1u << 23;
    v.conditions[0].type = 23;
    KillMonster(9);
    EXPECT_EQ(v.lifeState, LIFE_DEAD);
    EXPECT_EQ(v.conditionMask, 0u);

    MonsterData& npc = Body(10, 3000, 0);
    // The row keeps a pointer to this record, and being static it outlives the test body.
    static NPCDialogRec rec{};
    // With this bit set KillMonster leaves the NPC active, although the call names no damage that
    // could be resisted.
    rec.bflags = 0x04;
    npc.npcNumber = 7;
    npc.npc = &rec;
    KillMonster(10);
    EXPECT_EQ(npc.lifeState, LIFE_ACTIVE);
}

TEST_F(Damage, HeavyKindsIgnoreSmallHitsButStaggerOnLargerOnes) {
    struct Case {
        int amount;
        bool hurt;
    };
    for (const Case c : {Case{4, false}, Case{10, true}}) {
        SetUp();
        MonsterData& v = Body(9, 0, 0, 0, 100);
        v.modelKind = 72;
        ZEMEvent_AddEvent(9, 0, ZEMEV_MELEEHIT, 0, 5.0f, 0, 0, 0);  // a staggered body drops its swing
        DamageMonster(9, c.amount, -1, nullptr, -1, DMODE_PLAIN, 0);
        // The queue tells the two cases apart: a hit of 4 leaves the swing waiting, a hit of 10
        // removes it. The cooldown cannot, as it is 100 in both.
        EXPECT_EQ(gZEMEventCount, c.hurt ? 0 : 1) << c.amount;
        EXPECT_EQ(v.hurtCooldown, 100);
    }
}

TEST_F(Damage, AMountsDeathIsShownWithoutWaiting) {
    MonsterData& v = Body(9, 0, 0);
    v.mountIndex = 2;
    DamageMonster(9, 500, -1, nullptr, -1, DMODE_PLAIN, 0);
    EXPECT_EQ(v.lifeState, LIFE_DEAD);  // reached only because the warning did not wait
}

TEST_F(Damage, HealingStopsAtTheMaximumAndShowsOnHeroes) {
    Body(0, 0, 0, 0, 50);
    Hero(0, 1);
    Monster[0].hitPoints = 20;
    // Only 30 points fit between 20 and the maximum of 50, yet the floating text shows the full
    // 100 that was asked for.
    HealMonster(0, 100);
    EXPECT_EQ(Monster[0].hitPoints, 50);
    EXPECT_EQ(gPCData[0].hitPoints, 50);
    ASSERT_EQ(Texts().size(), 1u);
    EXPECT_EQ(Texts()[0], "+100");
    EXPECT_EQ(gFloatText[0].font, 30);
    Monster[0].hitPoints = 10;
    HealMonster(0, 0);
    EXPECT_EQ(Monster[0].hitPoints, 50) << "0 heals to the maximum";
}

TEST_F(Damage, BlastsWeakenTowardsTheOuterRadiusAndEachResistanceTakesItsShare) {
    // A resistance of r percent takes r/2 to r percent off a blast of 100 at the body; 100
    // percent takes all of it. Each type meets only its own resistance.
    for (int type = 0; type < 6; ++type) {
        // For type 2 the middle value is 30, so between 70 and 85 must get through. At 0 both
        // bounds are 100, which makes that case exact.
        for (int r : {0, 10 * (type + 1), 100}) {
            SetUp();
            // With 1000 hit points the loss is never cut short at 0, so it equals the damage
            // dealt.
            MonsterData& v = Body(9, 0, 0, 0, 1000);
            v.resistances[type] = static_cast<int16_t>(r);
            // A neighbouring resistance of 100 would swallow the blast if the wrong one were used,
            // and the case of 0 would then fail. The remainder wraps type 5 round to 0.
            v.resistances[(type + 1) % 6] = 100;
            const float centre[3] = {combattest::kX, 0, combattest::kZ};
            // The body stands at the centre, inside the inner radius of 2048, so distance takes
            // nothing off and only the resistance counts.
            DamageMonsterByBlast(9, 100, -1, centre, 4096, 2048, -1, type, 0, 0, 0);
            const int dealt = 1000 - v.hitPoints;
            EXPECT_LE(dealt, 100 - r / 2) << type << " " << r;
            EXPECT_GE(dealt, 100 - r) << type << " " << r;
        }
    }
    // Distance: inside the inner radius all of it, near the outer edge almost nothing.
    struct Case {
        float distance;
        int low, high;
    };
    // Between the radii 2048 and 4608 a straight-line fall would leave about 63 at 3000 and 8 at
    // 4400, both within these ranges.
    for (const Case c : {Case{0, 100, 100}, Case{3000, 40, 80}, Case{4400, 0, 10}}) {
        SetUp();
        MonsterData& v = Body(9, c.distance, 0, 0, 1000);
        const float centre[3] = {combattest::kX, 0, combattest::kZ};
        // Type -1 belongs to none of the six resistances, so distance alone weakens this blast.
        DamageMonsterByBlast(9, 100, -1, centre, 4608, 2048, -1, -1, 0, 0, 0);
        const int dealt = 1000 - v.hitPoints;
        EXPECT_GE(dealt, c.low) << c.distance;
        EXPECT_LE(dealt, c.high) << c.distance;
    }
}
