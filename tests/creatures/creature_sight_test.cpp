// Sight between creatures in the demo building: across rooms, through the doorway and its
// door, round the pillar and into the walled store room; and what a monster engaged on a
// foe does when the foe steps out of sight.
#include <gtest/gtest.h>

#include "creatures/creature_sight.h"
#include "creatures/creature_targets.h"
#include "creatures/monster_data.h"
#include "objects/gobj.h"
#include "objects/object_grid.h"
#include "tests/creatures/test_body.h"
#include "tests/world/bsp_fixture.h"

namespace {

constexpr float kHeight = 1600.0f;  // 100 building units: under the doorway's 112

struct BuildingSight : ::testing::Test {
    BSPMap* map = nullptr;
    GOBJ bodies[2] = {};

    void SetUp() override {
        OLISTCLEAR();
        for (auto& m : Monster) m = MonsterData{};
        vxtest::WriteDemo(vxtest::DemoFiles(), vxtest::DemoTwd());
        map = vxtest::LoadDemoSpoke();
        ASSERT_NE(map, nullptr);
    }
    void TearDown() override {
        for (auto& m : Monster) m = MonsterData{};
        OLISTCLEAR();
        vxtest::UnloadDemoSpoke();
    }

    // Rows 9 and 10 standing at two building-local floor points.
    void Stand(const float* a, const float* b) {
        const float* at[2] = {a, b};
        for (int i = 0; i < 2; ++i) {
            GOBJ* o = &bodies[i];
            if (o->kindCode == 1 && o->gridCell != -1) REMOLIST(o, o->base);
            const vxtest::WorldPoint w = vxtest::AtLocal(map, at[i][0], 1.0f, at[i][1]);
            creaturetest::StandBody(o, 9 + i, w.v[0], w.v[2], 256.0f, kHeight, 0.0f);
            o->base[1] = o->centre[1] = w.v[1];
            o->centre[1] += o->halfHeight;
            Monster[9 + i].position[1] = w.v[1];
        }
    }
};

TEST_F(BuildingSight, SightThroughWallsAndDoorways) {
    struct Case {
        const char* what;
        float a[2], b[2];  // building-local (x, z) floor points
        bool seen;
    };
    const Case cases[] = {
        {"across the hall", {-500, -300}, {-200, 200}, true},
        {"hall to room through the wall", {-400, 250}, {400, 50}, false},
        {"hall to room through the doorway", {-400, -140}, {400, -140}, true},
        {"room to hall through the doorway", {400, -140}, {-400, -140}, true},
        {"round the pillar", {200, -260}, {480, -260}, false},
        {"past the pillar", {200, -150}, {480, -150}, true},
        {"into the walled store room", {-450, 550}, {-450, 0}, false},
        {"hall to the upper room", {-300, 0}, {350, 550}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Stand(c.a, c.b);
        EXPECT_EQ(CanMonsterSee(9, 10), c.seen ? 1 : 0);
        EXPECT_EQ(CanMonsterSee(10, 9), c.seen ? 1 : 0) << "sight runs both ways";
        EXPECT_EQ(CanMonsterSeeObject(9, Monster[10].obj), c.seen ? 1 : 0);
    }
}

TEST_F(BuildingSight, TheClosedDoorHidesTheRoom) {
    const float hall[2] = {-400, -140}, room[2] = {400, -140};
    Stand(hall, room);
    ASSERT_EQ(CanMonsterSee(9, 10), 1);
    map->models[1].origin[1] = 0;  // the door comes down
    EXPECT_EQ(CanMonsterSee(9, 10), 0);
    EXPECT_EQ(CanMonsterSeeObject(9, Monster[10].obj), 0);
}

TEST_F(BuildingSight, AnEngagedMonsterKeepsAFoeBehindTheWallAndClosesIn) {
    const float hall[2] = {-400, -140}, room[2] = {400, -140};
    Stand(hall, room);
    MonsterData& m = Monster[9];
    m.rec = nullptr;
    m.angles[1] = 256.0f;                // facing the room
    Monster[10].statuses[11].value = 1;  // sides with the party: a foe of monsters
    UpdateMonsterTargeting(9);
    ASSERT_EQ(m.targetRow, 10) << "seen through the doorway";
    m.engaged = 1;
    map->models[1].origin[1] = 0;
    UpdateMonsterTargeting(9);
    EXPECT_EQ(m.targetRow, 10);
    EXPECT_TRUE(m.flags & MONF_MUST_FACE);
    // Not engaged, an unseen foe is not picked.
    m.engaged = 0;
    m.flags = 0;
    UpdateMonsterTargeting(9);
    EXPECT_EQ(m.targetRow, -1);
}

}  // namespace
