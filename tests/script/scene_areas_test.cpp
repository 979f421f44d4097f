// The scripted areas on the board hall loaded as piece 1 of spoke 45 (slides, pits and the
// whirlpool), on open ground of spoke 0 (the sinkholes), and the move they share.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>

#include "creatures/monster_data.h"
#include "net/msg_types.h"
#include "net/net_state.h"
#include "objects/object_motion.h"
#include "script/scene_areas.h"
#include "shell/frame_clock.h"
#include "shell/game_math.h"
#include "tests/support/service_calls.h"
#include "tests/script/board_spoke.h"
#include "tests/support/msg_probe.h"

namespace {

using boardtest::At;

constexpr int kSlideRow = 4;  // the table row of the first slide (navigation id 724, sound 66)

class SceneAreas : public boardtest::BoardTest {
protected:
    void SetUp() override {
        BoardTest::SetUp();
        gFrameMs = 50;
        gFrameSec = 0.05f;
        SceneAreaLocks_Reset();
        ServiceCall_Clear();
    }
    MonsterData& Stand(int row, float x, float z) { return boardtest::Body(row, At(map, x, 0, z).v); }
};

TEST_F(SceneAreas, ASlideTakesAPartyMemberCarriesItAndFlingsItAtItsPoint) {
    vxtest::MsgProbe sounds(Z4sys_sfx, 28, 3);
    MonsterData& m = Stand(2, 59904, 43520);  // inside the first slide's box
    const vxtest::WorldPoint point =
        At(map, boardtest::kNavSlideA[0], boardtest::kNavSlideA[1], boardtest::kNavSlideA[2]);
    // One frame's carry: 8192 units a second from the body's centre toward the point.
    auto carried = [&](const float* from) {
        float v[3];
        for (int k = 0; k < 3; ++k) v[k] = point.v[k] - m.obj->centre[k];
        const float length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
        const float step = std::fmin(8192.0f * gFrameSec, length);
        return std::array<float, 2>{from[0] + v[0] / length * step, from[2] + v[2] / length * step};
    };
    std::array<float, 2> to = carried(m.position);
    EXPECT_EQ(SceneArea_CheckCreature(2), 1);
    EXPECT_EQ(gSceneAreaLocks[2], kSlideRow);
    ASSERT_EQ(sounds.seen().size(), 1u);
    EXPECT_EQ(sounds.word(0, 4), 66);
    EXPECT_NEAR(m.position[0], to[0], 0.5f) << "carried toward the slide's point at once";
    EXPECT_NEAR(m.position[2], to[1], 0.5f);
    EXPECT_NE(m.liquidFlags & CMOVE_NOFALL, 0) << "carried, not walking";
    // Still in the box: no second sound; the slide goes on while 1024..8192 from its point.
    to = carried(m.position);
    EXPECT_EQ(SceneArea_CheckCreature(2), 1);
    EXPECT_EQ(sounds.seen().size(), 1u);
    EXPECT_EQ(gSceneAreaLocks[2], kSlideRow);
    EXPECT_NEAR(m.position[0], to[0], 0.5f);
    EXPECT_NEAR(m.position[2], to[1], 0.5f);
    // Out of the box, close to the point: a last carry, and the slide ends with a fling toward it.
    vxtest::SetFeet(2, At(map, boardtest::kNavSlideA[0] + 600, 0, boardtest::kNavSlideA[2]).v);
    m.actionTimer = 300;
    m.liquidFlags = CMOVE_KNOCKBACK;
    to = carried(m.position);
    EXPECT_EQ(SceneArea_CheckCreature(2), 1);
    EXPECT_EQ(gSceneAreaLocks[2], 0);
    EXPECT_NEAR(m.position[0], to[0], 0.5f);
    EXPECT_EQ(m.actionTimer, 1000);
    EXPECT_NE(m.liquidFlags & CMOVE_KNOCKBACK, 0) << "a fresh knock-back";
    EXPECT_EQ(m.knockBack.force, 2560.0f);
    float toward[3];
    for (int k = 0; k < 3; ++k) toward[k] = point.v[k] - m.position[k];
    ASSERT_LT(toward[0], 0.0f) << "the point is still ahead";
    Vec3_Normalize(toward);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(m.knockBack.direction[k], toward[k], 1e-4f) << k;
    EXPECT_EQ(SceneArea_CheckCreature(2), 0) << "free again";
    EXPECT_EQ(sounds.seen().size(), 1u);
}

TEST_F(SceneAreas, PitsAndSlidesTakeOnlyUnlockedCreatures) {
    struct Case {
        const char* what;
        int row;
        int32_t lock;
        float fallTimer;  // the fall clock after the check, from 1 s
    } cases[] = {
        {"a free party member falls faster", 1, 0, 1 + 4 * 0.05f},
        // The slide's carry holds the body off its fall (a clock of 0), whatever the pit did.
        {"a party member a slide carries does not", 1, kSlideRow, 0},
        // A slide whose point this hall lacks: the lock still keeps the pit off, then the carry
        // ends without moving the body.
        {"a locked party member does not", 1, kSlideRow + 1, 1},
        {"a monster has no lock: the pit takes it", 20, 0, 1 + 4 * 0.05f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MonsterData& m = Stand(c.row, 62000, 38900);  // in the first pit, in no slide box
        if (c.row < kSceneAreaLocks) gSceneAreaLocks[c.row] = c.lock;
        m.obj->fallTimer = 1.0f;
        SceneArea_CheckCreature(c.row);
        EXPECT_FLOAT_EQ(m.obj->fallTimer, c.fallTimer);
        SceneAreaLocks_Reset();
    }
    // A monster in a slide box: no lock to take, no sound, nothing moved.
    vxtest::MsgProbe sounds(Z4sys_sfx, 28, 3);
    const MonsterData& monster = Stand(21, 59904, 43520);
    const vxtest::WorldPoint stood = At(map, 59904, 0, 43520);
    EXPECT_EQ(SceneArea_CheckCreature(21), 0);
    EXPECT_TRUE(sounds.seen().empty());
    for (int k = 0; k < 3; ++k) EXPECT_EQ(monster.position[k], stood.v[k]) << k;
    for (int32_t lock : gSceneAreaLocks) EXPECT_EQ(lock, 0);
    // A stored lock naming no table row (a damaged segment file) is dropped.
    gSceneAreaLocks[3] = 99;
    Stand(3, 30000, -20000);
    EXPECT_EQ(SceneArea_CheckCreature(3), 1);
    EXPECT_EQ(gSceneAreaLocks[3], 0);
}

TEST_F(SceneAreas, TheWhirlpoolSpinsACreatureAboutItsCentre) {
    // The whirlpool's box centre (106496, 16384); radius 5120, strength 768.
    MonsterData& m = Stand(9, 106496 + 2560, 16384);
    m.angles[1] = 100;
    SceneArea_CheckCreature(9);
    const float n = 0.5f, step = n * 768 * (n + 1) * 0.05f;
    EXPECT_NE(m.liquidFlags & 0x2000, 0);
    EXPECT_NE(m.liquidFlags & CMOVE_KNOCKBACK, 0);
    EXPECT_FLOAT_EQ(m.knockBack.force, n * 4096 + 128);
    EXPECT_FLOAT_EQ(m.angles[1], 100 + n * step * 1.5f);
    // The impulse points from the turned point on the ring to the creature: against the turn.
    const float c[3] = {m.position[0] - 2560, m.position[1], m.position[2]};
    float t[3];
    PointAtHeading(c, t, HeadingTo(c, m.position) + step, 2560, 0);
    float d[3] = {m.position[0] - t[0], 0, m.position[2] - t[2]};
    Vec3_Normalize(d);
    EXPECT_NEAR(m.knockBack.direction[0], d[0], 1e-4f);
    EXPECT_NEAR(m.knockBack.direction[2], d[2], 1e-4f);
    // Beyond the radius (still in the box's corner) nothing happens.
    MonsterData& far = Stand(10, 106496 + 5000, 16384 + 4000);
    SceneArea_CheckCreature(10);
    EXPECT_EQ(far.liquidFlags, 0);
}

TEST_F(SceneAreas, ASinkholeDragsACreatureDownEverFaster) {
    vxtest::UnloadDemoSpoke();  // open ground: no piece holds the creature
    gSpokeNumber = 0;
    const float feet[3] = {1990000, 0, 1840000};
    boardtest::Body(12, feet);
    MonsterData& m = Monster[12];
    // It sinks toward the row's centre, 8192 below its feet, at 1024 units a second for each
    // second inside: ever faster the longer it stays.
    const float centreOfRow[3] = {1990656, feet[1] - 8192, 1835008};
    for (int frame = 1; frame <= 40; ++frame) {
        SCOPED_TRACE(frame);
        // Open ground has no floor to stop a fall: the body starts each frame where it stood
        // with a clear fall clock, so that only the sink's own move is seen.
        vxtest::SetFeet(12, feet);
        m.obj->fallTimer = 0;
        float v[3];
        for (int k = 0; k < 3; ++k) v[k] = centreOfRow[k] - m.obj->centre[k];
        const float length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
        EXPECT_EQ(SceneArea_CheckCreature(12), 0);
        EXPECT_NEAR(m.sceneArea, 0.025f * frame, 1e-5f);
        const float step = 0.025f * frame * 1024 * gFrameSec;
        EXPECT_NEAR(m.position[0], feet[0] + v[0] / length * step, 0.05f);
        EXPECT_NEAR(m.position[2], feet[2] + v[2] / length * step, 0.05f);
        EXPECT_LE(m.position[1], feet[1] + v[1] / length * step + 0.05f) << "down at least as far";
    }
    EXPECT_NE(m.liquidFlags & 0x80, 0);
    vxtest::SetFeet(12, std::array<float, 3>{1990000, 0, 1900000}.data());
    SceneArea_CheckCreature(12);
    EXPECT_EQ(m.sceneArea, 0.0f) << "stepping out resets the sink time";
    m.sceneArea = 1.0f;
    m.lifeState = LIFE_DEAD;
    vxtest::SetFeet(12, feet);
    EXPECT_EQ(SceneArea_CheckCreature(12), 0);
    EXPECT_EQ(m.sceneArea, 0.0f) << "the dead are left alone and lose it";
}

TEST_F(SceneAreas, MoveCreatureByMovesTheBodyWithCollision) {
    constexpr float kWall = 70400;  // the board room's east wall
    struct Case {
        const char* what;
        int flags;
        float dx;
        float least, most;  // where the body ends, relative x
        uint16_t scriptMark;
    } cases[] = {
        {"a free move", 0, 300, 30299, 30301, 0},
        {"a scripted move marks the row", 4, 300, 30299, 30301, 0x40},
        {"a wall stops it", 4, 50000, kWall - 800, kWall - 100, 0x40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MonsterData& m = Stand(14, 30000, -20000);
        m.liquidFlags = 0;
        const float offset[3] = {c.dx, 0, 0};
        MoveCreatureBy(14, offset, c.flags);
        const float x = m.position[0] - map->origin[0];
        EXPECT_GE(x, c.least);
        EXPECT_LE(x, c.most);
        EXPECT_NEAR(m.obj->base[0], m.position[0], 1.0f);
        EXPECT_EQ(m.liquidFlags & 0x40, c.scriptMark);
    }
}

}  // namespace
