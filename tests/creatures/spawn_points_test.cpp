// The spawn point tests: the clear-point test around creatures and props, the boxes, water and
// sight, and the finders beside a summoner and on a ring around a party member.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "characters/party_roster.h"
#include "creatures/monster_data.h"
#include "creatures/spawn_points.h"
#include "objects/object_defs.h"
#include "objects/object_grid.h"
#include "shell/spoke.h"
#include "shell/spoke_state.h"
#include "tests/world/bsp_fixture.h"
#include "tests/world/path_fixture.h"
#include "tests/world/terrain_fixture.h"
#include "world/terr_objects.h"
#include "world/terrain_map.h"

namespace {

// At 1024 units a cell, 100000 falls in cell 97, well inside the 256 cells of the open world, so
// neighbouring test points stay on the grid too.
constexpr float kX = 100000.0f, kZ = 100000.0f;
constexpr float kUnit = 1024.0f;

// Distance over the ground: the height at index 1 is left out, so a point dropped to the floor
// keeps its distance.
float Flat(const float* a, const float* b) { return std::hypot(a[0] - b[0], a[2] - b[2]); }

// An open world grid of 256 x 256 cells without pieces or ground.
class OpenWorld : public ::testing::Test {
protected:
    // Spoke 5 is outside spokes 0 to 3, so the props registered with the terrain stay out of the
    // clear-point test until a case changes the number.
    void SetUp() override {
        OLISTCLEAR();
        gWorldGrid = Terrain_Null(256, 256);
        gSpokeNumber = 5;
        gSpokeHasTerrain = 0;
    }
    // The global tables are emptied before the actors are freed, because they may point at a
    // placed prop and at a PropRecord on the stack of a finished test.
    void TearDown() override {
        for (GOBJ*& o : gBigTerrObj) o = nullptr;
        for (PropRecord*& p : gPropRec) p = nullptr;
        vxtest::FreePathActors();
        FreeSegmentBSPs(gWorldGrid);
        gWorldGrid = nullptr;
    }
};

// The demo building as piece 1 of the spoke.
class Building : public ::testing::Test {
protected:
    // The demo files must be on disk before the spoke is loaded from them. Spoke 45 is used
    // because it has a no-spawn box for piece 1.
    void SetUp() override {
        OLISTCLEAR();
        vxtest::WriteDemo(vxtest::DemoFiles(), vxtest::DemoTwd());
        map = vxtest::LoadDemoSpoke();
        ASSERT_NE(map, nullptr);
        gSpokeNumber = 45;
        gSpokeHasTerrain = 0;
    }
    void TearDown() override {
        vxtest::FreePathActors();
        vxtest::UnloadDemoSpoke();
        gPartyCount = 0;
    }
    // Turns a point in the building's own coordinates into a world point, so the cases don't
    // depend on where the piece was placed.
    vxtest::WorldPoint At(float x, float y, float z) const { return vxtest::AtLocal(map, x, y, z); }
    BSPMap* map = nullptr;
};

}  // namespace

TEST_F(OpenWorld, ACreatureBlocksItsReachWhileAliveAndAroundItsHeight) {
    // A body of radius 256 and height 1024 at (kX, 0, kZ): with the clearance 544 it blocks
    // below trunc(544 + 256) = 800 units, from 2048 below its feet to 32 above its head.
    const float feet[3] = {kX, 0, kZ};
    vxtest::PlaceCreature(8, feet);
    // The item stands well beyond the creature's reach of 800, so the last case tests the item
    // alone: standing right on it is still clear.
    const float item[3] = {kX + 3000, 0, kZ};
    vxtest::PlaceObject(OBJTAG_ITEM, 3, item, 400, 100);
    struct Case {
        const char* what;
        float dx, y;
        int16_t life;
        int clear;
    } cases[] = {
        {"inside the reach", 799, 0, LIFE_ACTIVE, 0},
        {"at the reach", 800, 0, LIFE_ACTIVE, 1},
        {"beside a downed body", 100, 0, LIFE_DOWNED, 0},
        {"beside a dead body", 100, 0, LIFE_DEAD, 1},
        {"2047 below its feet", 100, -2047, LIFE_ACTIVE, 0},
        {"2049 below its feet", 100, -2049, LIFE_ACTIVE, 1},
        {"just under the head room", 100, 1055, LIFE_ACTIVE, 0},
        {"at the head room", 100, 1056, LIFE_ACTIVE, 1},
        {"on an item", 3000, 0, LIFE_ACTIVE, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // One body serves all cases, so its life state is set anew each time; downed still blocks,
        // dead does not.
        Monster[8].lifeState = c.life;
        const float p[3] = {kX + c.dx, c.y, kZ};
        // A null map asks about an outdoor point; the building tests pass their piece instead.
        EXPECT_EQ(CheckSpawnPointClear(p, nullptr, kSpawnClearRadius), c.clear);
    }
}

TEST_F(OpenWorld, OnlyPointsOfTheWorldGridAreClearOutdoors) {
    struct Case {
        const char* what;
        float x;
        int clear;
    } cases[] = {
        {"last cell", 256 * kUnit - 1, 1},
        {"past the last cell", 256 * kUnit + 1, 0},
        {"half a cell before the first (the cell number rounds toward zero)", -500, 1},
        {"a whole cell before the first", -1100, 0},
    };
    // Cells come from x / 1024 cut toward zero: 262143 gives 255 and passes, 262145 gives 256 and
    // fails, -500 gives 0 and passes, -1100 gives -1 and fails.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const float p[3] = {c.x, 0, kZ};
        EXPECT_EQ(CheckSpawnPointClear(p, nullptr, kSpawnClearRadius), c.clear);
    }
}

TEST_F(OpenWorld, AFootprintPropBlocksOnlyWhereItsCellsAreSet) {
    // A prop at (kX, 0, kZ) with a box of +-2000 and a 6 x 6 footprint of 576-unit cells, its own
    // cell at (3, 3); the cell two columns east of its own is set.
    const int ownX = static_cast<int>(kX / 576), ownZ = static_cast<int>(kZ / 576);
    // 100000 / 576 cut down is 173, the world column and row of the prop's own cell, which the
    // footprint grid calls (3, 3).
    const float base[3] = {kX, 0, kZ};
    GOBJ* prop = vxtest::PlaceObject(OBJTAG_PROP, 7, base, 2000, 500, 9);
    const float box[6] = {kX - 2000, 0, kZ - 2000, kX + 2000, 1000, kZ + 2000};
    std::memcpy(prop->box, box, sizeof box);
    // Both points are cell centres in the prop's row. The set one has x = 175 * 576 + 288 = 101088
    // and the free one x = 171 * 576 + 288 = 98784, so both lie inside the box of +-2000 and only
    // the footprint tells them apart.
    const float onSetCell[3] = {(ownX + 2) * 576.0f + 288, 0, (ownZ)*576.0f + 288};
    const float onFreeCell[3] = {(ownX - 2) * 576.0f + 288, 0, (ownZ)*576.0f + 288};
    const float outsideBox[3] = {kX + 2700, 0, kZ};
    // There are three answers: -1 without a path map, 0 blocked, 1 clear. A caller must not treat
    // the result as a plain yes or no.
    EXPECT_EQ(FootprintClear(prop, onSetCell, 100), -1) << "no footprint yet";
    prop->pathMap = vxtest::HandFloorGrid(6, 6, 3, 3, {{5, 3}});
    PropRecord rec{};
    // The index matches the 9 given to PlaceObject, which ties the prop to this record; TearDown
    // drops the pointer once the local record is gone.
    gPropRec[9] = &rec;
    EXPECT_EQ(FootprintClear(prop, onSetCell, 100), 0);
    EXPECT_EQ(FootprintClear(prop, onFreeCell, 100), 1);
    // Reaching 1200 west from x 98784 ends at 97584, world column 169, which is column -1 of the
    // grid. Reaching 1200 east ends in column 3, short of the set column 5.
    EXPECT_EQ(FootprintClear(prop, onFreeCell, 1200), 1) << "cells past the grid's edge are free";
    struct Case {
        const char* what;
        uint32_t recordFlags;
        const float* p;
        int clear;
    } cases[] = {
        {"a whole-box prop blocks its box", 0, onFreeCell, 0},
        {"a footprint prop blocks its set cell", 0x8000000, onSetCell, 0},
        {"a footprint prop leaves its free cell", 0x8000000, onFreeCell, 1},
        {"nothing blocks outside the box", 0, outsideBox, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The record flag 0x8000000 selects the footprint test. Without it the whole box blocks,
        // so the same free cell gives 0 in the first case and 1 in the third.
        rec.flags = c.recordFlags;
        EXPECT_EQ(CheckSpawnPointClear(c.p, nullptr, 100), c.clear);
    }
    // The large props registered with the terrain are tested in spokes 0 to 3 even when they
    // are not in the object grid.
    OLIST_Unlink(prop);
    // With the flag cleared the prop blocks its whole box again, so a clear answer in spoke 5 can
    // only mean that the prop was not looked at.
    rec.flags = 0;
    gBigTerrObj[0] = prop;
    EXPECT_EQ(TerrainObjectsClear(onFreeCell, 100), 0);
    EXPECT_EQ(CheckSpawnPointClear(onFreeCell, nullptr, 100), 1) << "spoke 5 leaves them to the grid";
    gSpokeNumber = 2;
    EXPECT_EQ(CheckSpawnPointClear(onFreeCell, nullptr, 100), 0);
    rec.flags = 0x8000000;
    EXPECT_EQ(CheckSpawnPointClear(onFreeCell, nullptr, 100), 1);
    // The prop returns to the object grid before TearDown frees the placed actors.
    ADDOLIST(prop, prop->base);
}

// A box includes its minimum and excludes its maximum on each axis, so boxes that touch would not
// share a point. The two kinds of box are separate lists: a point in one gives 0 for the other
// here.
TEST_F(OpenWorld, BoxesHoldFromTheirMinimumUpToTheirMaximum) {
    struct Case {
        const char* what;
        int spoke;
        float at[3];  // units of 1024
        int noSpawn, noEncounter;
    } cases[] = {
        {"no-spawn minimum corner", 0, {970, -32, 1182}, 1, 0},
        {"no-spawn maximum corner", 0, {1150, 32, 1338}, 0, 0},
        {"inside the no-spawn box", 0, {1000, 0, 1200}, 1, 0},
        {"the same point in spoke 4", 4, {1000, 0, 1200}, 0, 0},
        {"inside a no-encounter box", 0, {80, 0, 600}, 0, 1},
        {"no-encounter minimum corner", 0, {1036, -32, 1839}, 0, 1},
        {"no-encounter maximum corner", 0, {1068, 32, 1871}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        gSpokeNumber = c.spoke;
        // The case points are in units of 1024; x 970 becomes 993280 in the world.
        const float p[3] = {c.at[0] * kUnit, c.at[1] * kUnit, c.at[2] * kUnit};
        EXPECT_EQ(InNoSpawnBox(-1, p), c.noSpawn);
        EXPECT_EQ(InNoEncounterBox(p), c.noEncounter);
    }
    // This fixture loads no piece, so there is no origin to place piece 1's box by, and the answer
    // is 0 even for a point that would be inside it at origin zero.
    gSpokeNumber = 45;
    const float p[3] = {20 * kUnit, 0, -30 * kUnit};
    EXPECT_EQ(InNoSpawnBox(1, p), 0) << "a piece that is not loaded has no boxes";
}

TEST_F(Building, BoxesOfAPieceMoveWithItsOrigin) {
    const float* o = map->origin;
    // Box coordinates are relative to the piece, so the origin is added to the offset (20, -30) in
    // units of 1024.
    const float inside[3] = {o[0] + 20 * kUnit, o[1], o[2] - 30 * kUnit};
    const float unmoved[3] = {20 * kUnit, 0, -30 * kUnit};
    EXPECT_EQ(InNoSpawnBox(1, inside), 1);
    EXPECT_EQ(InNoSpawnBox(-1, inside), 0) << "the box belongs to piece 1";
    // A precondition for the last check: were the piece close to the world's origin, the unmoved
    // point might still fall into the box and the check would prove nothing.
    ASSERT_GT(std::fabs(o[0]), 12 * kUnit) << "the piece lies away from the world's origin";
    EXPECT_EQ(InNoSpawnBox(1, unmoved), 0);
}

// Water and clearness are separate questions. The pool point is in water and yet clear, so code
// that places a land creature has to ask both.
TEST_F(Building, WaterAndWallsAndTheHall) {
    struct Case {
        const char* what;
        float local[3];
        BSPMap* map;
        int water, clear;
    } cases[] = {
        {"hall floor", {-350, 5, -100}, map, 0, 1},
        {"hall floor asked outdoors", {-350, 5, -100}, nullptr, 0, 0},
        {"deep in the pool (water is no empty space for a body)", {-320, -60, 170}, map, 1, 0},
        {"inside the hall's wall", {-650, 100, -100}, map, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const vxtest::WorldPoint p = At(c.local[0], c.local[1], c.local[2]);
        EXPECT_EQ(IsPointInWater(p.v), c.water);
        EXPECT_EQ(CheckSpawnPointClear(p.v, c.map, kSpawnClearRadius), c.clear);
    }
}

TEST_F(Building, AHiddenPointIsOneNoLivingHeroSees) {
    const vxtest::WorldPoint spot = At(-500, 5, -400);
    // Without a hero nobody can see the spot, which shows it is clear by itself; the cases below
    // then differ only in who looks at it.
    EXPECT_EQ(CheckSpawnPointHidden(map, spot.v), 1) << "nobody about";
    struct Case {
        const char* what;
        float local[3];
        int16_t life;
        int hidden;
    } cases[] = {
        {"a hero across the hall", {-200, 5, 200}, LIFE_ACTIVE, 0},
        {"a dead hero across the hall", {-200, 5, 200}, LIFE_DEAD, 1},
        {"a hero in the walled store room", {-450, 5, 550}, LIFE_ACTIVE, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        vxtest::PlaceCreature(0, At(c.local[0], c.local[1], c.local[2]).v);
        // The life state is written after placing, so the value of the case is the one tested.
        Monster[0].lifeState = c.life;
        EXPECT_EQ(CheckSpawnPointHidden(map, spot.v), c.hidden);
    }
    // The hero in the store room still cannot see the spot, so only the missing map turns the
    // answer to 0: a hidden point must be clear as well.
    EXPECT_EQ(CheckSpawnPointHidden(nullptr, spot.v), 0) << "a point of the piece is not clear outdoors";
}

TEST_F(Building, ASummonPointStandsBesideTheSummonerOnTheFloor) {
    const vxtest::WorldPoint centre = At(-350, 5, -100);
    float point[3];
    // The point is both input and output. With summoner -1 it carries the centre in and the found
    // place out.
    std::memcpy(point, centre.v, sizeof point);
    int angle = 256;
    ASSERT_EQ(FindSummonPoint(-1, point, &angle), 1);
    EXPECT_NEAR(Flat(point, centre.v), 2048.0f, 1.0f) << "without a summoner the distance is 2048";
    EXPECT_EQ(angle, 256);
    // A full turn is 1024, so 256 + 64 = 320 is 112.5 degrees and the x offset about 1892. The
    // turn affects only the place; the returned angle stays 256.
    EXPECT_NEAR(point[0] - centre.v[0], 2048.0f * std::sin((256 + 64) * 2 * M_PI / 1024), 1.0f)
        << "the first direction turns by 64";
    EXPECT_NEAR(point[1], At(0, 0, 0).v[1], 80.0f) << "dropped to the hall floor";

    vxtest::PlaceCreature(8, centre.v, 256.0f, 400.0f);
    Monster[8].angles[1] = 512;
    // Zeros suffice here, because with a real summoner row the centre comes from that creature's
    // position and the angle from its facing.
    float beside[3] = {};
    ASSERT_EQ(FindSummonPoint(8, beside, &angle), 1);
    EXPECT_NEAR(Flat(beside, centre.v), 400.0f + 1536.0f, 1.0f) << "a body's half height + 1536";
    EXPECT_EQ(angle, 512);

    // A bulky creature beside the summoner covers all nine directions.
    const vxtest::WorldPoint bulkAt = At(-350, 5, -80);
    // Its radius of 2600 is more than the 1936 at which the points lie from the summoner, and it
    // stands almost on the same spot.
    vxtest::PlaceCreature(9, bulkAt.v, 2600.0f, 400.0f);
    EXPECT_EQ(FindSummonPoint(8, beside, &angle), 0);
}

TEST(RingPoints, TheFarRingKeepsClearOfEveryPartyMember) {
    // Flat terrain over the window around the hero; a second hero stands 30000 units ahead, so
    // the straight-ahead ring point is too close to it.
    constexpr float kBlock = 131072.0f;
    kit::TerrainDescription d = vxtest::FlatTerrain();
    // Blocks are numbered z * 16 + x. The hero stands on the corner where blocks 7 and 8 meet on
    // both axes, so the 4 x 4 window reaches two blocks each way, far beyond the ring.
    for (int z = 6; z < 10; ++z)
        for (int x = 6; x < 10; ++x) d.blocks.push_back(z * 16 + x);
    OLISTCLEAR();
    gSpokeNumber = 0;
    const float hero[3] = {8 * kBlock, 0, 8 * kBlock};
    vxtest::LoadTerrain(d, hero);
    // A grid is made only if loading the terrain left none, so an existing one is not replaced.
    if (!gWorldGrid) gWorldGrid = Terrain_Null(2048, 2048);
    const float ahead[3] = {hero[0], 0, hero[2] + 30000};
    vxtest::PlaceCreature(0, hero);
    vxtest::PlaceCreature(1, ahead);
    gPartyList[0] = 0;
    gPartyList[1] = 1;
    gPartyCount = 2;
    float point[3];
    int angle = -1;
    // The last argument picks the ring: 0 is the far one at 36864, 1 the near one at 10240.
    // Straight ahead on the far ring would be 6864 from the second hero, under the required 28672;
    // a turn of about 141 of 1024 is needed to get clear.
    ASSERT_EQ(FindRingSpawnPoint(0, point, &angle, 0), 1);
    EXPECT_NEAR(Flat(point, hero), 36864.0f, 1.0f);
    EXPECT_GE(Flat(point, ahead), 28672.0f);
    EXPECT_NE(angle, 0) << "straight ahead was refused";
    EXPECT_NEAR(point[0] - hero[0], 36864.0f * std::sin(angle * 2 * M_PI / 1024), 1.0f);
    EXPECT_NEAR(point[1], 0.0f, 1.0f) << "on the ground";
    // This point is 19760 from the second hero, which the far ring would refuse.
    ASSERT_EQ(FindRingSpawnPoint(0, point, &angle, 1), 1);
    EXPECT_EQ(angle, 0) << "the near ring has no minimum distance";
    EXPECT_NEAR(Flat(point, hero), 10240.0f, 1.0f);
    // There is no fixture here to undo the party and the actors.
    gPartyCount = 0;
    vxtest::FreePathActors();
}
