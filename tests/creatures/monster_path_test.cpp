// Destinations and path goals: wander points outdoors and indoors, companions and their
// masters, the planner's constraint bits and a pursuit given up.
#include "tests/creatures/ai_fixture.h"

#include <set>

#include "creatures/monster_path.h"
#include "creatures/statuses.h"
#include "objects/object_grid.h"

using namespace aitest;

namespace {

// Outdoors: a world grid without pieces or terrain, a creature standing in the open.
class OpenGround : public ::testing::Test {
protected:
    void SetUp() override {
        OLISTCLEAR();
        gWorldGrid = Terrain_Null(256, 256);
        gSpokeHasTerrain = 0;
        gSpokeNumber = 1;
        // A fixed seed makes the random draws repeat from run to run, so a test that expects all
        // four quadrants within 24 draws cannot fail by chance.
        gRandSeed = 4242;
        gPartyCount = 0;
    }
    // The actors go first and the grid they stood on after them. The global is then cleared so
    // that nothing later reaches the freed grid through it.
    void TearDown() override {
        vxtest::FreePathActors();
        FreeSegmentBSPs(gWorldGrid);
        gWorldGrid = nullptr;
    }
    // Places a creature that already stands at its destination: the goal is copied from its own
    // centre, so by default it is due for a new one. The plan timer of 700 is a marker. Choosing a
    // destination sets it to 0, so a test that still reads 700 knows the old plan was left alone.
    MonsterData& Creature(int row, float x, float z, uint32_t flags = 0) {
        const float feet[3] = {x, 0, z};
        vxtest::PlaceCreature(row, feet);
        MonsterData& m = Monster[row];
        m.flags = flags;
        m.rec = &rec;
        m.planTimer = 700;
        std::memcpy(m.destination, m.obj->centre, sizeof m.destination);
        return m;
    }
    // Every creature made here points at this one record, so changing its flags after Creature()
    // still takes effect, and it does so for all of them, row 0 included.
    MonRec rec{};
};

}  // namespace

TEST_F(OpenGround, AnIdleMonsterAtItsDestinationPicksAWanderPointFarAlongEachAxis) {
    std::set<int> quadrants;
    for (int draw = 0; draw < 24; ++draw) {
        MonsterData& m = Creature(8, 120000, 130000);
        // A stale route step, set so that the check for 0 below proves the new destination dropped
        // the old route.
        m.path.currentNav = 3;
        ChooseMonsterDestination(8);
        const float dx = m.destination[0] - 120000, dz = m.destination[2] - 130000;
        for (float d : {dx, dz}) {
            // Each axis is held to the range by itself, not the straight-line distance: 32768 plus
            // 0 to 31 steps of 1024, which ends at 32768 + 31 x 1024 = 64512.
            EXPECT_GE(std::fabs(d), 32768.0f);
            EXPECT_LE(std::fabs(d), 64512.0f);
            EXPECT_EQ(std::fmod(std::fabs(d), 1024.0f), 0.0f);
        }
        // Packs the two signs into 0 to 3: 2 for a positive x offset plus 1 for a positive z
        // offset, so (+, -) gives 2.
        quadrants.insert((dx > 0) * 2 + (dz > 0));
        EXPECT_EQ(m.planTimer, 0);
        EXPECT_EQ(m.path.currentNav, 0) << "the route is forgotten";
    }
    EXPECT_EQ(quadrants.size(), 4u) << "both signs on both axes";
}

TEST_F(OpenGround, ADestinationIsKeptUntilReachedOrWhileTheMonsterMayNotWander) {
    Creature(0, 121000, 130000);  // a hero, a target for the hunting case
    // The first two cases put the arrival distance between 900 and 1100 units. The others leave
    // the creature standing on its goal, so only the named flag, target or state can decide
    // whether the goal is kept.
    const struct {
        const char* what;
        float away;       // of the old destination from the monster's centre
        uint32_t flags;   // creature flags
        uint32_t record;  // record flags
        int target;
        int16_t bodyState;
        bool kept;
    } cases[] = {
        {"reached", 900, 0, 0, -1, 0, false},
        {"not yet reached", 1100, 0, 0, -1, 0, true},
        {"hunting a target", 0, 0, 0, 0, 0, true},
        {"afraid, with a target", 0, MONF_NONCOMBAT, 0, 0, 0, false},
        {"keeps its post", 0, MONF_KEEPS_POST, 0, -1, 0, true},
        {"idle state -1", 0, 0, 0, -1, -1, true},
        {"a mount", 0, 0, MONREC_MOUNTABLE, -1, 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MonsterData& m = Creature(8, 120000, 130000, c.flags);
        rec.data.recordFlags = c.record;
        m.destination[0] += c.away;
        m.targetRow = c.target;
        m.bodyState = c.bodyState;
        // Taken after the offset is added, so the comparison sees only what
        // ChooseMonsterDestination changes.
        const float before[3] = {m.destination[0], m.destination[1], m.destination[2]};
        ChooseMonsterDestination(8);
        EXPECT_EQ(std::memcmp(before, m.destination, sizeof before) == 0, c.kept);
        EXPECT_EQ(m.planTimer, c.kept ? 700 : 0);
    }
}

TEST_F(OpenGround, CompanionsFollowTheirMasterOrEndWithoutOne) {
    Creature(0, 100000, 100000);
    // The party list holds row 0 alone. A status value of 1 therefore names a master who is here,
    // while 2 names row 1, which this test never places.
    gPartyList[0] = 0;
    gPartyCount = 1;
    const struct {
        const char* what;
        uint32_t flags;
        int32_t master;  // status 11: party row + 1
        bool masterHere;
    } cases[] = {
        {"a temporary companion", MONF_COMPANION, 1, true},
        {"a party follower", MONF_FOLLOWS, 1, true},
        {"a temporary companion without its master", MONF_COMPANION, 2, false},
        {"a follower whose master left", MONF_FOLLOWS, 2, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MonsterData& m = Creature(8, 110000, 100000, c.flags);
        m.statuses[11].value = c.master;
        m.companionLife = 60000;
        m.destination[0] += 5000;  // far from reached: only a companion moves it
        ChooseMonsterDestination(8);
        if (c.masterHere) {
            const float gap = std::hypot(m.destination[0] - 100000, m.destination[2] - 100000);
            // The companion does not aim at the master's centre but stops short by both body radii
            // plus 1536. Having started at x 110000 with the master at 100000, it gets a goal
            // between the two.
            EXPECT_NEAR(gap, m.obj->radius + Monster[0].obj->radius + 1536, 2.0f) << "beside the master";
            EXPECT_LT(m.destination[0], 110000.0f) << "on the companion's side";
        } else if (c.flags & MONF_COMPANION) {
            EXPECT_EQ(m.companionLife, 0) << "it ends on its next update";
        } else {
            EXPECT_FALSE(m.flags & MONF_FOLLOWS) << "it reverts";
            EXPECT_EQ(m.statuses[11].value, 0);
            EXPECT_EQ(m.targetRow, 0) << "and turns on an active party member";
        }
    }
}

TEST_F(OpenGround, PathFlagsFollowTheMovementModeAndTheRecord) {
    Creature(0, 121000, 130000);
    // The table separates what each input adds. Swimming or flying frees the vertical; the water
    // bits come from the record, and flying drops both of them, even with the head under water.
    // The bit for staying high needs a flier that either has no target or keeps its height.
    const struct {
        const char* what;
        uint16_t liquid;
        uint32_t flags, record;
        int target;
        int expected;
    } cases[] = {
        {"a walker", 0, 0, 0, 0, MPATH_KEEP_OUT_OF_WATER},
        {"an aquatic walker", 0, 0, MONREC_AQUATIC, 0, MPATH_STAY_IN_WATER},
        {"an amphibian", 0, 0, MONREC_AQUATIC | MONREC_AMPHIBIOUS, 0, 0},
        {"a swimmer", LIQF_HEAD, 0, 0, 0, MPATH_FREE_VERTICAL | MPATH_KEEP_OUT_OF_WATER},
        {"a hunting flier", LIQF_FLYING, 0, 0, 0, MPATH_FREE_VERTICAL},
        {"an idle flier", LIQF_FLYING, 0, 0, -1, MPATH_FREE_VERTICAL | MPATH_STAY_HIGH},
        {"a flier keeping its height", LIQF_FLYING, MONF_KEEPS_HEIGHT, 0, 0, MPATH_FREE_VERTICAL | MPATH_STAY_HIGH},
        {"flying under water", LIQF_FLYING | LIQF_HEAD, 0, MONREC_AQUATIC, 0, MPATH_FREE_VERTICAL},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MonsterData& m = Creature(8, 120000, 130000, c.flags);
        rec.data.recordFlags = c.record;
        m.liquidFlags = c.liquid;
        m.targetRow = c.target;
        EXPECT_EQ(GetMonsterPathFlags(8), c.expected);
    }
    // A party row has no record bits.
    Monster[0].liquidFlags = 0;
    // Row 0 was also made by Creature(), so its record is the shared one, still marked aquatic by
    // the last case. A result of 0 shows that a party row ignores it and does not get the walker's
    // water bit either.
    EXPECT_EQ(GetMonsterPathFlags(0), 0);
}

TEST_F(BuildingAI, IndoorsAWandererHeadsForANavigationPointOfThePiece) {
    MonsterData& m = Creature(8, -450, -400);
    std::set<std::pair<int, int>> points;
    for (int draw = 0; draw < 6; ++draw) {
        // The creature never moves in this loop, so its goal is put back on its own centre to make
        // it count as arrived. Otherwise the point from the previous draw would be kept.
        std::memcpy(m.destination, m.obj->centre, sizeof m.destination);
        ChooseMonsterDestination(8);
        EXPECT_GT(Flat(m.destination, m.obj->centre), 1024.0f);
        EXPECT_EQ(FindBSPAtPoint(m.destination), 1) << "inside the building";
        EXPECT_EQ(m.planTimer, 0);
        points.insert({static_cast<int>(m.destination[0]), static_cast<int>(m.destination[2])});
    }
    // The walk to the point chosen last ends there.
    const float goal[3] = {m.destination[0], m.destination[1], m.destination[2]};
    // A creature that keeps its post does not choose a new goal on arrival. Without the flag it
    // could wander off again, and the walk would not have to end at this point.
    m.flags |= MONF_KEEPS_POST;
    Run(8, 800, [&] { return Flat(m.obj->centre, goal) <= 32.0f; });
    EXPECT_LE(Flat(m.obj->centre, goal), 32.0f);
}

TEST_F(BuildingAI, AMonsterGivesUpATargetOutOfThePieceOnlyFarAway) {
    // The hero stands outside the building: no plan leads there. Within 24576 the monster
    // keeps its target and walks straight at it; beyond, it gives up and stays where it is.
    const struct {
        const char* what;
        float beyond;  // world units east of the monster
        bool givesUp;
    } cases[] = {{"near", 15000, false}, {"far", 32000, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        vxtest::FreePathActors();
        gPartyCount = 0;
        MonsterData& hero = Hero(0, 0, 0);
        MonsterData& m = Creature(8, 550, -200, MONF_MUST_FACE);  // closing in on its target
        // Only x changes, so the gap is 15000 or 32000 units, one on each side of the 24576 limit.
        float out[3] = {m.position[0] + c.beyond, m.position[1], m.position[2]};
        vxtest::SetFeet(0, out);
        ASSERT_LT(FindBSPAtPoint(hero.obj->centre), 1) << "the hero is out of the building";
        SetMonsterTarget(8, 0, 1);
        PlanMonsterPath(8, 8, 0);
        EXPECT_EQ(m.targetRow, c.givesUp ? -1 : 0);
        EXPECT_EQ(m.planTimer, 500) << "a failed plan is tried again soon";
        if (c.givesUp) {
            // Giving up means more than losing the target: the destination falls back to the
            // creature's own centre, so it has nowhere left to walk.
            EXPECT_LE(Flat(m.destination, m.obj->centre), 1.0f);
        } else {
            // The hero is 15000 units east, so a steering goal over 10000 units east can only be
            // the hero's direction and not a nearby point inside the building.
            EXPECT_GT(m.steerGoal[0], m.obj->centre[0] + 10000) << "straight at the goal";
        }
    }
}
