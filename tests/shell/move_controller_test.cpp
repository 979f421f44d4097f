// The movement controller driven by real key input: held keys move the controlled body at
// the same speed per second at any frame time; dashes, strafing, the back speed factor,
// jumps, key turning, the step phase and mouse turning by the configured sensitivity.
#include <cmath>

#include "characters/pc_record.h"
#include "net/msg_types.h"
#include "objects/gobj.h"
#include "shell/config.h"
#include "tests/shell/player_fixture.h"
#include "tests/support/msg_probe.h"

using vxtest::kKeyA;
using vxtest::kKeyD;
using vxtest::kKeyS;
using vxtest::kKeyW;

namespace {

// Forward with the run mode on (the forward key sets it) the body runs at this factor.
constexpr float kRun = 1.75f;

class MoveControl : public vxtest::PlayerFixture {
protected:
    // Holds `key`, lets the speed settle for a second, then returns the distance per second
    // along `axis` over the next `seconds`.
    float SteadySpeed(int key, int ms, int axis, float seconds = 2.0f) {
        Key(key, true);
        Run(ms, 1.0f);
        const float start = Body().position[axis];
        Run(ms, seconds);
        const float end = Body().position[axis];
        Key(key, false);
        Run(ms, 1.0f);
        return (end - start) / seconds;
    }
    void Restart() {
        Body().position[0] = Body().position[1] = Body().position[2] = 0.0f;
        Move_ResetController();
        FrameClock_Reset(0);
    }
};

}  // namespace

TEST_F(MoveControl, ForwardDistancePerSecondDoesNotDependOnTheFrameTime) {
    float steady[2], tenSeconds[2];
    const int frameMs[2] = {10, 40};
    for (int i = 0; i < 2; ++i) {
        Restart();
        steady[i] = SteadySpeed(kKeyW, frameMs[i], 2);
        Restart();
        Key(kKeyW, true);
        Run(frameMs[i], 10.0f);
        Key(kKeyW, false);
        tenSeconds[i] = Body().position[2] / 10.0f;
        EXPECT_NEAR(Body().position[0], 0.0f, 0.01f);  // straight ahead along +z
    }
    EXPECT_NEAR(steady[0], kMoveForwardSpeed * kRun, kMoveForwardSpeed * kRun * 0.01f);
    EXPECT_NEAR(steady[1], steady[0], steady[0] * 0.01f);
    EXPECT_NEAR(tenSeconds[1], tenSeconds[0], tenSeconds[0] * 0.01f);
    EXPECT_GT(tenSeconds[0], kMoveForwardSpeed * kRun * 0.95f);
}

TEST_F(MoveControl, DoubleTapDashesByTheSkill) {
    struct Case {
        int skill;
        int key;
        int dash;  // MoveDash kind, -1 for none
    };
    const Case cases[] = {
        {1, kKeyW, -1}, {2, kKeyW, DASH_FORWARD}, {2, kKeyA, -1}, {3, kKeyA, DASH_LEFT}, {3, kKeyD, DASH_RIGHT},
    };
    for (const Case& c : cases) {
        Body().obj->motionState = 0;
        Move_ResetController();
        SetSkill(c.skill);
        Run(40, 1.0f);  // well apart from any earlier press
        Key(c.key, true);
        Frame(40);
        Key(c.key, false);
        Frame(40);
        Key(c.key, true);
        Frame(40);
        Key(c.key, false);
        const bool dashing = Body().obj->motionState & BODYM_DASH;
        EXPECT_EQ(dashing, c.dash >= 0) << "skill " << c.skill << " key " << c.key;
        for (int d = 0; d < kDashKinds; ++d)
            EXPECT_EQ(gMoveCtl.dashMs[d] > 0, d == c.dash) << "skill " << c.skill << " key " << c.key;
        Run(40, 1.5f);  // the dash runs out
        EXPECT_FALSE(Body().obj->motionState & BODYM_DASH);
    }
}

TEST_F(MoveControl, ForwardDashRunsFaster) {
    SetSkill(2);
    Key(kKeyW, true);
    Frame(20);
    Key(kKeyW, false);
    Frame(20);
    Key(kKeyW, true);
    Frame(20);
    Key(kKeyW, false);
    ASSERT_GT(gMoveCtl.dashMs[DASH_FORWARD], 0);
    Run(20, 0.5f);
    EXPECT_GT(Body().position[2], 0.0f);  // the dash carries on without the key
    EXPECT_EQ(gMoveCtl.afterDashMs[DASH_FORWARD], 200);
}

TEST_F(MoveControl, BackSpeedFactor) {
    struct Case {
        int skill;
        bool trait;
        float factor;
    };
    const Case cases[] = {{0, false, 1.1f}, {2, true, 1.4f}, {4, true, 1.5f}, {9, false, 1.5f}};
    for (const Case& c : cases) {
        Restart();
        SetSkill(c.skill);
        gPCData[0].traits[0] = c.trait ? (1u << 3) : 0u;
        const float speed = -SteadySpeed(kKeyS, 10, 2);
        EXPECT_NEAR(speed, kMoveBackSpeed * c.factor, kMoveBackSpeed * c.factor * 0.01f) << c.skill;
    }
}

TEST_F(MoveControl, DiagonalStrafesAtHalfSpeedAndLeans) {
    struct Case {
        int second;
        float lean;
        float side;  // sign of the sideways motion along +x
    };
    const Case cases[] = {{kKeyD, 64.0f, 1.0f}, {kKeyA, -64.0f, -1.0f}};
    for (const Case& c : cases) {
        Restart();
        Key(kKeyW, true);
        Key(c.second, true);
        Run(40, 1.0f);
        const float x0 = Body().position[0];
        Run(40, 1.0f);
        EXPECT_NEAR((Body().position[0] - x0) * c.side, kMoveSideSpeed * 0.5f * kRun, kMoveSideSpeed * 0.005f * kRun);
        EXPECT_FLOAT_EQ(Body().bodyOffsetAngles[1], c.lean);
        Key(kKeyW, false);
        Key(c.second, false);
        Run(40, 1.0f);
        EXPECT_FLOAT_EQ(Body().bodyOffsetAngles[1], 0.0f);
    }
}

TEST_F(MoveControl, JumpNeedsSkillForSidewaysAndBack) {
    struct Case {
        int skill;
        int slot;  // -1 no movement key
        bool jumps;
    };
    const Case cases[] = {{0, MOVE_FORWARD, true}, {0, MOVE_LEFT, false}, {1, MOVE_RIGHT, true},
                          {3, MOVE_BACK, false},   {4, MOVE_BACK, true},  {0, -1, true}};
    gFrameSec = 0.02f;
    gFrameMs = 20;
    for (const Case& c : cases) {
        SetSkill(c.skill);
        Body().obj->motionState = 0;
        for (uint8_t& k : gMoveKeys) k = 0;
        if (c.slot >= 0) gMoveKeys[c.slot] = 1;
        gForwardHeld = c.slot == MOVE_FORWARD;
        gMoveKeys[MOVE_JUMP] = 1;
        Move_CombineInputs();
        Move_UpdatePlayer(Body().obj);
        EXPECT_EQ((Body().obj->motionState & BODYM_JUMP_REQUEST) != 0, c.jumps) << c.skill << " " << c.slot;
        EXPECT_EQ(gMoveKeys[MOVE_JUMP], 0);
    }
}

TEST_F(MoveControl, KeyTurningStopsInTheAir) {
    gFrameSec = 0.05f;
    gFrameMs = 50;
    gMoveKeys[MOVE_TURNRIGHT] = 1;
    Move_CombineInputs();
    gMouseTurn[1] = 0.0f;
    Move_UpdatePlayer(Body().obj);
    EXPECT_FLOAT_EQ(gMouseTurn[1], 0.05f * kMoveTurnRate);
    gMouseTurn[1] = 0.0f;
    Body().obj->motionState = BODYM_AIRBORNE;
    Move_UpdatePlayer(Body().obj);
    EXPECT_FLOAT_EQ(gMouseTurn[1], 0.0f);
}

TEST_F(MoveControl, StepPhaseRunsWhileWalkingAndSettles) {
    Key(kKeyW, true);
    Frames(30, 6);  // the first step has no motion yet
    EXPECT_EQ(gMoveCtl.stepPhase, 5);
    Key(kKeyW, false);
    Frames(30, 60);  // once the body stands, phases 1..5 count back to 0
    EXPECT_EQ(gMoveCtl.stepPhase, 0);
    gMoveCtl.stepPhase = 7;
    gMoveCtl.stepBobOn = 0;
    Key(kKeyW, true);
    Frames(30, 5);
    EXPECT_EQ(gMoveCtl.stepPhase, 7);  // switched off: kept
    gMoveCtl.stepBobOn = 1;
    Key(kKeyW, false);
    Frames(30, 60);
    EXPECT_EQ(gMoveCtl.stepPhase, 10);  // 6..9 settle at 10
}

TEST_F(MoveControl, MouseTurningFollowsTheSensitivity) {
    const float sensitivity[] = {1.0f, 2.5f};
    for (float s : sensitivity) {
        gMouseSensitivityX = s;
        Mouse_ResetLook();
        Cursor_SetPosition(640, 512, false);
        Body().angles[1] = 100.0f;
        vxtest::FeedInput(plat::ReplayKind::Move, 6, 0);
        Frame(20);
        EXPECT_FLOAT_EQ(Body().angles[1], 100.0f + 6.0f * s / 3.0f);
        Frames(20, 30);  // three frames of the ring: 1/3 + 1/6 + 1/12 of the movement
        EXPECT_NEAR(Body().angles[1], 100.0f + 6.0f * s * 7.0f / 12.0f, 0.01f);
    }
}

TEST_F(MoveControl, WalkToTargetStopsAtContact) {
    InitPCMonsterSlot(1);
    Monster[1].position[0] = 3000.0f;
    Body().walkTarget = 1;
    gPCData[0].inventory[7].itemId = 660;  // the item a hero uses on the creature it reaches
    vxtest::ObjectRequestProbes requests;
    Frames(20, 60);
    EXPECT_EQ(Body().walkTarget, -1);
    EXPECT_EQ(Body().contactTarget, -1) << "the contact was used";
    EXPECT_EQ(ServiceCall_Count(vxtest::ProbeLine(Z4sys_useitem, {0, 1, 7}).c_str()), 1);
    EXPECT_NEAR(Body().angles[1], 256.0f, 0.5f);  // turned towards +x
    EXPECT_GT(Body().position[0], 3000.0f - 256.0f - 256.0f);
}
