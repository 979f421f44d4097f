// Creature searches over the object grid: distances to a body, the radius list, the aim
// candidates, the creature a forward blow reaches and the sweep of a swing; the melee soft
// lock and the aim pick of a player built on them. No world is loaded, so every sight test
// is clear.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "creatures/creature_search.h"
#include "creatures/creature_sight.h"
#include "creatures/monster_data.h"
#include "creatures/monster_records.h"
#include "creatures/creature_targets.h"
#include "net/player_table_messages.h"
#include "objects/gobj.h"
#include "objects/object_grid.h"
#include "objects/player_object_services.h"
#include "script/npc_dialog_rec.h"
#include "tests/creatures/test_body.h"

namespace {

constexpr float kX = 100000.0f, kZ = 100000.0f;  // well inside the grid

struct Search : ::testing::Test {
    GOBJ bodies[MAX_MONSTER] = {};
    GOBJ things[200] = {};
    MonRec recs[4] = {};

    void SetUp() override {
        OLISTCLEAR();
        for (auto& m : Monster) m = MonsterData{};
        gPvpMode = 0;
    }

    // A creature row standing at (x, z) relative to the origin, body radius r, height h.
    GOBJ* Body(int row, float x, float z, float r = 256.0f, float h = 1600.0f, float heading = 0.0f) {
        GOBJ* o = &bodies[row];
        creaturetest::StandBody(o, row, kX + x, kZ + z, r, h, heading);
        return o;
    }

    // A monster record of creature type `type` on `row`.
    void Record(int row, int type) {
        recs[type].data.creatureType = static_cast<int16_t>(type);
        Monster[row].rec = &recs[type];
    }
};

std::vector<int> RadiusList(int head) {
    std::vector<int> rows;
    for (int r = head; r >= 0; r = Monster[r].radiusLink) rows.push_back(r);
    return rows;
}

}  // namespace

TEST(SearchDistance, ExtentsMeasureFromTheNearestPointOfTheSpan) {
    const float feet[3] = {0, 0, 0};
    struct Case {
        float point[3];
        float height, extent, want;
    } cases[] = {
        {{0, 1700, 0}, 1600, 0, 100},            // straight above the head
        {{300, 800, 0}, 1600, 0, 300},           // beside the knees: the horizontal distance
        {{300, -400, 400}, 1600, 0, 640.3124f},  // below the feet: sqrt(300^2 + 400^2 + 400^2)
        {{0, 2000, 0}, 1600, 300, 100},          // the extent reaches down towards the head
        {{0, -500, 0}, 1600, 500, 0},            // the extent touches the feet
    };
    for (const Case& c : cases)
        EXPECT_NEAR(DistanceToExtent(feet, c.point, c.height, c.extent), c.want, 0.01f) << c.point[1];
}

TEST_F(Search, TheRadiusListTakesTheBodyEdgeWithItsMargin) {
    Body(8, 3000, 0, 600);
    const float centre[3] = {kX, 100, kZ};
    // 3000 - 600 + 512 = 2912.
    EXPECT_EQ(ListMonstersInRadius(centre, 3000), 8);
    EXPECT_FLOAT_EQ(Monster[8].radiusDistance, 2912);
    EXPECT_EQ(ListMonstersInRadius(centre, 300), -1);
    // A dead or unused creature is never listed; the list runs in the reverse of the walk.
    Body(9, 100, 0);
    Body(10, 200, 0);
    Monster[10].lifeState = LIFE_DEAD;
    Body(11, 0, 8192 + 100);  // the next cell
    const std::vector<int> rows = RadiusList(ListMonstersInRadius(centre, 9000));
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows.back(), 9) << "the first met of its cell, listed last";
    EXPECT_EQ(rows.front(), 11) << "the row of the later cell comes first";
}

TEST_F(Search, TheRadiusListWalksOnlyTheCellsTheRadiusReaches) {
    // Bodies two cells away are reached by a radius of 8192 (5 x 5 cells) but not 100 (3 x 3),
    // even though a body radius large enough would bring them inside.
    Body(8, 2 * 8192, 0, 40000);
    const float centre[3] = {kX + 10, 0, kZ + 10};
    EXPECT_EQ(ListMonstersInRadius(centre, 100), -1);
    EXPECT_EQ(ListMonstersInRadius(centre, 8192), 8);
}

TEST_F(Search, AimCandidatesKeepTheLastEntryWhenFull) {
    for (int i = 0; i < 129; ++i) {
        GOBJ& o = things[i];
        o.tag = OBJTAG_ITEM + i + 1;
        o.gridCell = -1;
        o.base[0] = o.centre[0] = kX + 10 * static_cast<float>(i);
        o.base[2] = o.centre[2] = kZ;
        ADDOLIST(&o, o.base);
    }
    const float centre[3] = {kX, 0, kZ};
    EXPECT_EQ(ListAimCandidates(centre, 4000), kAimCandidates);
    // The grid lists a cell newest first: the first object added is met last.
    EXPECT_EQ(gAimCandidates.object[kAimCandidates - 1], &things[0]);
    EXPECT_EQ(gAimCandidates.object[0], &things[128]);
}

TEST_F(Search, AimCandidatesAmongCreaturesAreTheLootedDeadAndFriendlyNpcs) {
    NPCDialogRec friendly{}, hostile{};
    friendly.hostileTo = -1;
    hostile.hostileTo = 0;
    Body(8, 500, 0);  // living monster: never
    Body(9, 600, 0);
    Monster[9].lifeState = LIFE_DEAD;  // dead, nothing left
    Body(10, 700, 0);
    Monster[10].lifeState = LIFE_DEAD;
    Monster[10].lootLeft = 2;
    Body(11, 800, 0);
    Monster[11].npc = &friendly;
    Body(12, 900, 0);
    Monster[12].npc = &hostile;
    Body(3, 400, 0);  // party rows are never aimed at
    const float centre[3] = {kX, 0, kZ};
    const int n = ListAimCandidates(centre, 3000);
    std::vector<int> rows;
    for (int i = 0; i < n; ++i) rows.push_back(ObjTag_ToRow(gAimCandidates.object[i]->tag));
    EXPECT_EQ(rows, (std::vector<int>{11, 10}));
}

TEST_F(Search, AForwardBlowTakesTheBestOfAngleAndDistance) {
    Body(0, 0, 0, 256, 1600, 0);  // facing +z
    Body(8, 0, 900);              // straight ahead
    Body(9, 250, 600);            // closer, a little to the side
    Body(10, 0, -600);            // behind
    Body(11, 0, 3000);            // out of reach
    // Row 8: d = 900 - 256 = 644, angle 0 -> 644; row 9: d ~ 650 - 256, angle ~ 64 -> ~522.
    EXPECT_EQ(FindHitTarget(0, -1, 1000), 9);
    EXPECT_EQ(FindHitTarget(0, 8, 1000), 8) << "the preferred row wins when seen";
    EXPECT_EQ(FindHitTarget(0, 10, 1000), 9) << "a preferred row behind is never hit";
    for (int16_t life : {LIFE_DOWNED, LIFE_DEAD}) {
        Monster[9].lifeState = life;
        EXPECT_EQ(FindHitTarget(0, -1, 1000), 8) << "the radius list holds only active creatures: " << life;
    }
}

TEST_F(Search, BlowsSpareThePartyAndTheAttackersOwnKind) {
    struct Case {
        int attacker, candidate;
        int typeA, typeC;  // record creature types; -1 none
        int kindA, kindC;
        bool condition19, pvp;
        bool hit;
    } cases[] = {
        {0, 1, -1, -1, 0, 0, false, false, false},  // party against party
        {0, 1, -1, -1, 0, 0, false, true, true},    // unless players may fight
        {8, 9, 1, 1, 0, 0, false, false, false},    // same faction
        {8, 9, 1, 1, 0, 0, true, false, true},      // a charmed candidate is fair game
        {8, 9, 1, 2, 38, 57, false, false, false},  // kinds that never fight each other
        {8, 9, 1, 2, 31, 20, false, false, false}, {8, 9, 1, 2, 31, 20, true, false, true},
        {8, 9, 1, 2, 0, 0, false, false, true},    {8, 0, 1, -1, 0, 0, false, false, true},  // a monster against a hero
    };
    for (const Case& c : cases) {
        SetUp();
        Body(c.attacker, 0, 0);
        Body(c.candidate, 0, 700);
        if (c.typeA >= 0) Record(c.attacker, c.typeA);
        if (c.typeC >= 0) Record(c.candidate, c.typeC);
        Monster[c.attacker].modelKind = static_cast<int16_t>(c.kindA);
        Monster[c.candidate].modelKind = static_cast<int16_t>(c.kindC);
        if (c.condition19) Monster[c.candidate].conditionMask = 1u << 19;
        gPvpMode = c.pvp ? 1 : 0;
        EXPECT_EQ(FindHitTarget(c.attacker, -1, 800), c.hit ? c.candidate : -1)
            << c.attacker << " vs " << c.candidate << " kinds " << c.kindA << "/" << c.kindC;
        ListSweepTargets(c.attacker, 800, -200, 200, 1.0f);
        const bool sameFaction = c.typeA >= 0 && c.typeA == c.typeC;
        const bool swept = !sameFaction && (c.pvp || c.attacker >= kPartyRows || c.candidate >= kPartyRows);
        EXPECT_EQ(gSweepTargets.count, swept ? 1 : 0) << "sweep " << c.attacker << " vs " << c.candidate;
    }
}

TEST_F(Search, ABlowReachesUpAndDownOnlyByItsReach) {
    Body(0, 0, 0, 256, 1600);
    GOBJ* high = Body(8, 0, 500, 256, 400);
    // The test point rises with the candidate less its half height: at 2600 the top of the
    // candidate's span touches the blow's, but the point lies beyond the reach.
    const float lift[] = {0, 1500, 1900, 2600};
    const int want[] = {8, 8, 8, -1};
    for (int i = 0; i < 4; ++i) {
        high->centre[1] = high->halfHeight + lift[i];
        EXPECT_EQ(FindHitTarget(0, -1, 1000), want[i]) << lift[i];
    }
}

TEST_F(Search, ASweepWeighsEachTargetByItsMomentInTheSwing) {
    Body(0, 0, 0, 256, 1600, 0);                // facing +z (heading 0)
    Body(8, 700, 0);                            // heading 256 (+x)
    Body(9, 0, 700);                            // heading 0
    Body(10, -700, 0);                          // heading 768
    ListSweepTargets(0, 800, -256, 256, 2.0f);  // from 768 up through 0 to 256
    ASSERT_EQ(gSweepTargets.count, 3);
    for (int i = 0; i < 3; ++i) {
        const int row = gSweepTargets.row[i];
        const float want = row == 10 ? 0.0f : row == 9 ? 1.0f : 2.0f;
        EXPECT_NEAR(gSweepTargets.weight[i], want, 0.02f) << row;
    }
    ListSweepTargets(0, 800, 256, -256, 1.0f);  // the same arc downwards
    ASSERT_EQ(gSweepTargets.count, 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(gSweepTargets.weight[i],
                    gSweepTargets.row[i] == 8   ? 0.0f
                    : gSweepTargets.row[i] == 9 ? 0.5f
                                                : 1.0f,
                    0.01f);
    ListSweepTargets(0, 800, 1023, 0, 1.0f);  // downwards across the whole circle
    EXPECT_EQ(gSweepTargets.count, 3);
    ListSweepTargets(0, 800, 300, 400, 1.0f);  // a narrow arc behind to the right misses them all
    EXPECT_EQ(gSweepTargets.count, 0);
}

TEST_F(Search, ASweepThroughACrowdKeepsTheFirstSixteen) {
    Body(0, 0, 0, 256, 1600, 0);
    for (int i = 0; i < 30; ++i) Body(8 + i, -300 + 20 * static_cast<float>(i), 500);
    ListSweepTargets(0, 800, -256, 256, 1.0f);
    EXPECT_EQ(gSweepTargets.count, kSweepTargets);
}

TEST_F(Search, TheMeleeSoftLockPrefersTheTargetThenTheFacing) {
    Body(0, 0, 0, 256, 1600, 0);
    Body(8, 0, 2000);     // ahead, farther
    Body(9, 1500, 300);   // near but far to the side
    Body(10, 200, 1200);  // ahead and near
    EXPECT_EQ(FindMeleeTarget(0, 3000, 2), 10);
    Monster[0].targetRow = 9;
    EXPECT_EQ(FindMeleeTarget(0, 3000, 2), 9) << "the current target at once";
    Monster[0].targetRow = -1;
    Monster[10].statuses[11].value = 1;  // sides with the first hero
    EXPECT_EQ(FindMeleeTarget(0, 3000, 0), 8);
    EXPECT_EQ(FindMeleeTarget(0, 3000, 2), 10) << "allies of the party count with bit 2";
    Monster[0].statuses[8].value = 500;
    EXPECT_EQ(FindMeleeTarget(0, 3000, 2), -1) << "a calmed searcher looks for nobody";
    EXPECT_EQ(gNearHostile, -1);
}

TEST_F(Search, TheAimPickTakesCreaturesAndObjectsByTheirRanges) {
    Body(0, 0, 0, 256, 1600, 0);
    Body(8, 0, 1500);
    Monster[8].lifeState = LIFE_DEAD;
    Monster[8].lootLeft = 1;
    GOBJ& item = things[0];
    item.tag = OBJTAG_ITEM + 7;
    item.gridCell = -1;
    item.base[0] = item.centre[0] = kX + 300;
    item.base[2] = item.centre[2] = kZ + 300;
    ADDOLIST(&item, item.base);
    EXPECT_EQ(FindActionTarget(0, 2000, 2000), item.tag) << "an item within 512 wins";
    OLIST_Unlink(&item);
    EXPECT_EQ(FindActionTarget(0, 2000, 2000), OBJTAG_MONSTER + 8);
    EXPECT_EQ(FindActionTarget(0, 2000, 1000), 0) << "the body lies beyond the creature range";
    Monster[0].lifeState = LIFE_DEAD;
    EXPECT_EQ(FindActionTarget(0, 2000, 2000), 0);
}

TEST_F(Search, ATargetIsSetWithItsDistanceOrDroppedWhenInvalid) {
    Body(8, 0, 0);
    Body(9, 300, 400);
    SetMonsterTarget(8, 9, 1);
    EXPECT_EQ(Monster[8].targetRow, 9);
    EXPECT_EQ(Monster[8].engaged, 1);
    EXPECT_EQ(Monster[8].targetDistance, 500);
    Monster[9].flags |= MONF_INACTIVE;
    for (int target : {9, -1, 10, 240}) {
        Monster[8].targetRow = 9;
        Monster[8].engaged = 1;
        SetMonsterTarget(8, target, 1);
        EXPECT_EQ(Monster[8].targetRow, -1) << target;
        EXPECT_EQ(Monster[8].engaged, 0) << target;
    }
}
