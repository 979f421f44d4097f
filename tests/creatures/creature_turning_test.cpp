// Turning toward a heading at each kind's rate, facing, and the maneuver and approach points.
#include <cmath>

#include "creatures/creature_turning.h"
#include "script/npc_dialog_rec.h"
#include "tests/creatures/combat_fixture.h"

namespace {

struct Turning : vxtest::CombatWorld {
    // A creature on foot.
    MonsterData& Walker(int row, float x, float z, float r = 256.0f) {
        MonsterData& m = Creature(row, x, z, 100, r);
        m.riddenMount = -1;
        return m;
    }
};

// Frames of 20 ms until the row faces `angle` within 8, at most `most`.
int FramesToFace(int row, float angle, int most) {
    for (int f = 1; f <= most; ++f)
        if (TurnMonsterToward(row, angle) == 1) return f;
    return -1;
}

TEST_F(Turning, RatesByKindRampUpOverASecond) {
    // A quarter turn (256): the ramp grows by the frame time, so the turned angle after t
    // seconds is rate x t^2 / 2 until it is done.
    struct Case {
        int kind;
        float rate;
    };
    const Case cases[] = {{16, 1024}, {25, 768}, {45, 768}, {36, 512}, {51, 512}, {1, 1536}, {77, 1536}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind);
        MonsterData& m = Creature(9);
        m.modelKind = static_cast<int16_t>(c.kind);
        EXPECT_FLOAT_EQ(MonsterTurnRate(9), c.rate);
        const int frames = FramesToFace(9, 256.0f, 500);
        const float seconds = std::sqrt(2.0f * (256.0f - 8.0f) / c.rate);
        EXPECT_NEAR(frames * 0.02f, seconds, 0.06f);
        EXPECT_NEAR(std::fabs(AngleDifference(m.angles[1], 256.0f)), 0.0f, 8.0f);
        EXPECT_GE(m.angles[1], 0.0f);
        EXPECT_LT(m.angles[1], 1024.0f);
    }
}

TEST_F(Turning, TurnsTheShortWayAndNeverOvershoots) {
    MonsterData& m = Creature(9, 0, 0, 100, 256, 1600, 1000.0f);
    // From 1000 to 40 is 64 the other way round (through 0).
    int result = TurnMonsterToward(9, 40.0f);
    EXPECT_GT(m.angles[1], 1000.0f) << "up through 1023";
    EXPECT_FLOAT_EQ(m.turnRamp, -0.02f) << "the ramp grows with the sign of the turn";
    for (int f = 0; f < 100 && result != 1; ++f) result = TurnMonsterToward(9, 40.0f);
    EXPECT_EQ(result, 1);
    EXPECT_NEAR(m.angles[1], 40.0f, 0.01f) << "the last step stops at the heading";
    TurnMonsterToward(9, 40.0f);
    EXPECT_EQ(m.turnRamp, 0.0f) << "aligned: the ramp is spent";

    // Reversing the turn drops the ramp before building it the other way.
    m.turnRamp = 0.8f;
    TurnMonsterToward(9, 200.0f);
    EXPECT_FLOAT_EQ(m.turnRamp, -0.02f);
}

TEST_F(Turning, ResultsByRemainingAngle) {
    MonsterData& m = Creature(9);
    m.modelKind = 51;  // slow: one frame moves little
    EXPECT_EQ(TurnMonsterToward(9, 500.0f), -1);
    m.angles[1] = 0.0f;
    m.turnRamp = 0.0f;
    EXPECT_EQ(TurnMonsterToward(9, 100.0f), 0);
    m.angles[1] = 0.0f;
    m.turnRamp = 0.0f;
    EXPECT_EQ(TurnMonsterToward(9, 5.0f), 1);
}

TEST_F(Turning, AHeldCreatureKeepsItsYawWhileItsRampRunsDown) {
    for (int status : {0, 3, 12, 13}) {
        SCOPED_TRACE(testing::Message() << "status " << status);
        MonsterData& m = Creature(9, 0, 0, 100, 256, 1600, 1030.0f);  // stored unnormalised
        m.statuses[status].value = 1;
        m.turnRamp = 0.03f;
        EXPECT_EQ(TurnMonsterToward(9, 300.0f), -1);
        EXPECT_FLOAT_EQ(m.angles[1], 6.0f) << "normalised, not turned";
        EXPECT_FLOAT_EQ(m.turnRamp, 0.01f);
        TurnMonsterToward(9, 300.0f);
        EXPECT_EQ(m.turnRamp, 0.0f) << "the ramp stops at 0";
        MonsterData& ref = Creature(11, 0, 0, 100, 256, 1600, 6.0f);
        for (int i = 0; i < 9; ++i) EXPECT_FLOAT_EQ(m.matrix[i], ref.matrix[i]) << "the matrix follows the yaw";
    }
    // The dead turn whatever holds them.
    MonsterData& d = Creature(9);
    d.statuses[12].value = 1;
    d.lifeState = LIFE_DEAD;
    TurnMonsterToward(9, 300.0f);
    EXPECT_GT(d.angles[1], 0.0f);
}

TEST_F(Turning, FacingIsStrictlyWithinTheLimit) {
    Creature(9, 0, 0, 100, 256, 1600, 0.0f);
    Creature(10, 1000.0f, 1000.0f);  // heading 128
    EXPECT_EQ(IsMonsterFacing(9, 10, 129.0f), 1);
    EXPECT_EQ(IsMonsterFacing(9, 10, 128.0f), 0);
    EXPECT_EQ(IsMonsterFacing(9, 10, 127.0f), 0);
}

TEST_F(Turning, TowardARowTurnsOnlyTowardAnotherActiveRowInUse) {
    Creature(9, 0, 0, 100, 256, 1600, 0.0f);
    Creature(10, 1000.0f, -1000.0f);  // more than 128 round
    Creature(11, -1000.0f, 1000.0f);
    Monster[11].flags |= MONF_INACTIVE;
    struct Case {
        int other;
        int result;
        bool turns;
    } cases[] = {{9, 0, false}, {-1, 0, false}, {12, 0, false}, {11, 0, false}, {10, -1, true}};
    for (const Case& c : cases) {
        Monster[9].angles[1] = 0.0f;
        Monster[9].turnRamp = 0.0f;
        EXPECT_EQ(TurnMonsterTowardRow(9, c.other), c.result) << c.other;
        EXPECT_EQ(Monster[9].angles[1] != 0.0f, c.turns) << c.other;
    }
}

TEST_F(Turning, ManeuverPoints) {
    MonsterData& m = Walker(9, 0, 0);
    Walker(0, 0, 3000.0f);
    const float* c = m.obj->centre;
    struct Case {
        uint16_t bits;
        float dx, dz;  // the point from the mover's centre
    };
    // The foe lies along +z: a back-off goes 1024 along -z; the side-steps a quarter turn off.
    const Case cases[] = {{0x1, 0, -1024}, {0x2, -1024, 0}, {0x4, 1024, 0}};
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << "bits " << k.bits);
        m.maneuverBits = k.bits;
        m.planTimer = 300;
        StartMonsterManeuver(9, 0);
        EXPECT_EQ(m.maneuverBits, k.bits | 0x8) << "a usable point is kept";
        EXPECT_NEAR(m.maneuverPoint[0] - c[0], k.dx, 1.0f);
        EXPECT_NEAR(m.maneuverPoint[2] - c[2], k.dz, 1.0f);
        EXPECT_EQ(m.planTimer, 0) << "the next AI update plans anew";
        // With the point set, the stored point stands.
        m.maneuverPoint[0] = 77.0f;
        EXPECT_EQ(UpdateMonsterManeuverPoint(9, 9, 0), 0);
        EXPECT_EQ(m.maneuverPoint[0], 77.0f);
    }
    // A side-step into another creature is cancelled; without flag 0x8000 nothing is
    // approached and the point falls back to the row's centre.
    Walker(10, -1024.0f, 0.0f);
    m.maneuverBits = 0x2;
    StartMonsterManeuver(9, 0);
    EXPECT_EQ(m.maneuverBits, 0);
    EXPECT_NEAR(m.maneuverPoint[0], c[0], 0.01f);
    EXPECT_NEAR(m.maneuverPoint[2], c[2], 0.01f);
    // With flag 0x8000 it closes in: the point is the foe's centre.
    m.flags |= MONF_MUST_FACE;
    m.maneuverBits = 0x2;
    StartMonsterManeuver(9, 0);
    EXPECT_NEAR(m.maneuverPoint[2], Monster[0].obj->centre[2], 0.01f);
}

TEST_F(Turning, APeacefulNpcStopsShortOfAHeroAndAFlierAimsBelowTheTop) {
    static NPCDialogRec npc{};
    npc.hostileTo = -1;
    MonsterData& m = Walker(9, 0, 0, 200.0f);
    m.npc = &npc;
    m.flags |= MONF_MUST_FACE;
    Walker(0, 0, 3000.0f, 300.0f);
    StartMonsterManeuver(9, 0);
    EXPECT_NEAR(Monster[0].obj->centre[2] - m.maneuverPoint[2], 200.0f + 300.0f + 128.0f, 0.5f);

    m.npc = nullptr;
    m.liquidFlags |= LIQF_FLYING;
    StartMonsterManeuver(9, 0);
    const GOBJ* t = Monster[0].obj;
    EXPECT_FLOAT_EQ(m.maneuverPoint[1], t->centre[1] + t->halfHeight - 128.0f);
}

}  // namespace
