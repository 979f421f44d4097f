// The controlled hero's movement step in the demo building: walking, running, strafing and
// jumping by the keys, swimming across the pool's deep end, falls and their damage, the
// ladder up to the hall's ledge and a grab of the ledge pulled up onto it.
#include <cmath>
#include <cstring>

#include "characters/pc_record.h"
#include "creatures/climbing.h"
#include "creatures/monster_move.h"
#include "net/combat_messages.h"
#include "net/msg_types.h"
#include "objects/object_motion.h"
#include "shell/follow_view.h"
#include "shell/move_controller.h"
#include "shell/player_input.h"
#include "shell/random.h"
#include "shell/spoke_tables.h"
#include "tests/objects/motion_fixture.h"
#include "tests/support/msg_probe.h"

using namespace motiontest;

namespace {

// Positions are world units, sixteen to each local unit of the map, as LocalX and LocalY show. The
// hero is thus about 97 local units tall, against 112 for the top of the ledge in the later tests.
constexpr float kHeroHeight = 1556.0f;
constexpr float kStep = 150.0f;  // the forward request of one frame

// The tests drive row 0 directly: Hero puts a body down, the keys and flags are set by hand, and
// Step runs one movement frame. No input code runs in between, so a test must set the keys that
// match its request.
class HeroMove : public Motion {
protected:
    void SetUp() override {
        Motion::SetUp();
        MonsterMove_Reset();
        Move_ResetController();
        // Scales every request, so a walk covers 150 x 0.9 = 135 units a frame. The distances
        // expected in the first test are built on this value.
        gMoveSpeed = 0.9f;
        // The keys are globals and the tests leave them held when they end, so a key from one test
        // would steer the next without this.
        std::memset(gMoveKeys, 0, sizeof gMoveKeys);
        gMoveStrafeLeft = gMoveStrafeRight = 0;
        gPCData[0] = PCRecord{};
    }

    // Headings run 1024 to the turn: 256 faces east and 768 west. May be called again within a
    // test to start afresh on row 0.
    GOBJ* Hero(const float* at, float heading) {
        GOBJ* body = Creature(0, at);
        MonsterData& m = Monster[0];
        m.height = kHeroHeight;
        // Rows count from 0 and 0 is the hero himself, so -1 has to stand for no target.
        m.contactTarget = m.secondRow = m.targetRow = -1;
        m.angles[1] = heading;
        m.hitPoints = m.maxHitPoints = 40;
        // Has to follow the heading, since the matrix is worked out from the angles set above.
        UpdateMonsterMatrix(0);
        return body;
    }
    // One frame with a move request in the body's frame (sideways, up, forward).
    float Step(float forward, float side = 0) {
        // The turn stays zero, so a heading that changes during a test was changed by the movement
        // code and not by the request.
        float turn[3] = {0, 0, 0}, move[3] = {side, 0, forward};
        // The return value is the ground covered in the frame; the first test checks it against
        // the change in position.
        return MoveMonsterStep(0, turn, move);
    }
    float LocalX() const { return (Monster[0].position[0] - map->origin[0]) / 16.0f; }
    float LocalY() const { return (Monster[0].position[1] - map->origin[1]) / 16.0f; }
};

}  // namespace

TEST_F(HeroMove, WalkRunStrafeAndJumpByTheKeys) {
    // In numbers: walk 135, run 236.25, hasted walk 182.25 units a frame. The backward case holds
    // the run mode too and still expects 135, because running speeds up forward movement only.
    struct Case {
        const char* what;
        int key;             // the movement key held (-1 none)
        bool run;            // the run mode
        float forward, side; // the request of a frame
        uint32_t conditions;
        int16_t state;       // the movement state chosen
        float perFrame;      // ground distance of a frame once moving
    } cases[] = {
        {"walk", MOVE_FORWARD, false, kStep, 0, 0, 1, kStep * 0.9f},
        {"run", MOVE_FORWARD, true, kStep, 0, 0, 2, kStep * 0.9f * 1.75f},
        {"hasted walk", MOVE_FORWARD, false, kStep, 0, 1u << 7, 1, kStep * 0.9f * 1.35f},
        {"back", MOVE_BACK, true, -kStep, 0, 0, 7, kStep * 0.9f},
        {"strafe right", MOVE_RIGHT, false, 0, kStep, 0, 5, kStep * 0.9f},
        {"strafe left", MOVE_LEFT, false, 0, -kStep, 0, 6, kStep * 0.9f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Hero(Rest(-350, 0, -100).v, 256);
        Monster[0].conditionMask = c.conditions;
        std::memset(gMoveKeys, 0, sizeof gMoveKeys);
        gMoveKeys[c.key] = 1;
        // The run mode travels in the key array as well, in the marker entry beside the real
        // movement keys.
        gMoveKeys[MOVE_FORWARD_MARKER] = c.run ? 1 : 0;
        gMoveStrafeRight = c.key == MOVE_RIGHT;
        gMoveStrafeLeft = c.key == MOVE_LEFT;
        // This frame only gets the standing body moving; the distance is measured over the next
        // one.
        Step(c.forward, c.side);
        const float before[3] = {Monster[0].position[0], Monster[0].position[1], Monster[0].position[2]};
        const float d = Step(c.forward, c.side);
        // Only x and z are counted, so a small change of height on the floor does not disturb the
        // distance.
        EXPECT_NEAR(std::hypot(Monster[0].position[0] - before[0], Monster[0].position[2] - before[2]), c.perFrame, 1.0f);
        EXPECT_NEAR(d, c.perFrame, 1.0f);
        EXPECT_EQ(Monster[0].bodyState, BODY_MOVING);
        EXPECT_EQ(Monster[0].moveState, c.state);
        EXPECT_EQ((Monster[0].obj->motionState & MOTION_RUNNING) != 0, c.run && c.key == MOVE_FORWARD);
        // Takes this case's body out of the object list, or it would still stand where the next
        // case puts its own.
        OLIST_Unlink(Monster[0].obj);
    }
    // A jump: the creature mover takes the body off, the step marks the take-off direction
    // and the jump state, then the landing.
    GOBJ* body = Hero(Rest(-350, 0, -100).v, 256);
    std::memset(gMoveKeys, 0, sizeof gMoveKeys);
    gMoveKeys[MOVE_FORWARD] = 1;
    // A jump is asked for by a flag on the body, not by a key, and the very next step must already
    // have the body in the air.
    body->motionState |= MOTION_JUMP_REQUEST;
    Step(kStep);
    EXPECT_TRUE(body->motionState & MOTION_AIRBORNE);
    EXPECT_EQ(gMoveCtl.takeoff[TAKEOFF_FORWARD], 1);
    EXPECT_EQ(Monster[0].moveState, 8);
    float top = Monster[0].position[1];
    int frames = 0;
    // The limit makes a body that never lands fail the check below instead of looping for ever.
    for (; frames < 60 && (body->motionState & MOTION_AIRBORNE); ++frames) {
        Step(kStep);
        top = std::max(top, Monster[0].position[1]);
    }
    EXPECT_LT(frames, 60) << "it comes down";
    // 256 units are 16 local units above the resting height, enough to tell a real jump from a
    // jitter on the floor.
    EXPECT_GT(top, Rest(0, 0, 0).v[1] + 256.0f) << "and went up first";
    EXPECT_EQ(Monster[0].moveState, 15) << "the landing";
    EXPECT_EQ(gMoveCtl.takeoff[TAKEOFF_FORWARD], 0) << "the take-off flags end with the landing";
}

TEST_F(HeroMove, AnEvasionRollRunsOutWithItsTimer) {
    GOBJ* body = Hero(Rest(-350, 0, -100).v, 256);
    // The roll is set up by hand in its two parts, the flag on the body and the time left for one
    // direction. A step takes 50 ms off: 1000 becomes 950 after the first, and nineteen more bring
    // it to 0.
    body->motionState |= BODYM_DASH;
    gMoveCtl.dashMs[DASH_RIGHT] = 1000;
    Step(0, kStep);
    EXPECT_EQ(Monster[0].moveState, 22) << "the right roll";
    EXPECT_EQ(gMoveCtl.dashMs[DASH_RIGHT], 950);
    for (int i = 0; i < 19; ++i) Step(0, kStep);
    EXPECT_EQ(gMoveCtl.dashMs[DASH_RIGHT], 0);
    EXPECT_FALSE(body->motionState & BODYM_DASH) << "the evading flag ends with the timer";
}

TEST_F(HeroMove, TheHeroSwimsAcrossTheDeepEnd) {
    // In the pool's deep end, facing east: up under the surface, across and into the shallows.
    Hero(At(-480, -96, 185).v, 256);
    gMoveKeys[MOVE_FORWARD] = 1;
    bool swam = false, headUnder = false;
    int frames = 0;
    // The way is 180 local units or 2880 world units, some 22 frames at walking pace, so 300
    // frames leave ample room for a slower swim.
    for (; frames < 300 && LocalX() < -300; ++frames) {
        Step(kStep);
        // Both findings are latched, since the head is out of the water again by the time the loop
        // ends.
        headUnder = headUnder || (Monster[0].liquidFlags & LIQF_HEAD);
        swam = swam || Monster[0].moveState == 10;
        ASSERT_FALSE(Monster[0].flags & MONF_FALLING) << "going into the water is no fall, frame " << frames;
    }
    EXPECT_LT(frames, 300) << "reached the shallow part";
    EXPECT_TRUE(headUnder);
    EXPECT_TRUE(swam) << "the swimming state";
    EXPECT_EQ(Monster[0].hitPoints, 40);
    EXPECT_TRUE(Monster[0].liquidFlags & LIQF_FEET) << "wading in the shallows";
    EXPECT_FALSE(Monster[0].liquidFlags & LIQF_HEAD);
}

TEST_F(HeroMove, FallDamageByHeightTraitAndSkill) {
    // The d of the notes is the height less 3072, so 4096 leaves 1024 and 9000 leaves 5928. Skill
    // 2 takes off another 1024: 6000 - 3072 - 1024 = 1904. The height 3500 leaves 428, under the
    // 512 where damage begins.
    struct Case {
        int height;
        bool trait;
        int skill;
        int least, most;  // the damage
    } cases[] = {
        {3500, false, 0, 0, 0},   // d below 512
        {4096, false, 0, 1, 2},   // d 1024: 1d2
        {4096, true, 0, 0, 0},    // the trait takes 1024 off
        {6000, false, 2, 2, 3},   // d 1904: 1d2 + 1
        {9000, false, 0, 6, 36},  // d 5928: 5d6 + 1
    };
    for (const Case& c : cases) {
        Hero(Rest(-350, 0, -100).v, 256);
        gPCData[0].traits[0] = c.trait ? 1u << 3 : 0u;
        gPCData[0].skills[32].level = static_cast<int16_t>(c.skill);
        // Made anew in each pass, so that the count below covers this case's messages alone.
        const vxtest::MsgProbe falls(Z4sys_falldam, kMsgFallDamSize);
        const int damage = ApplyFallDamage(0, c.height, 0);
        EXPECT_GE(damage, c.least) << c.height;
        EXPECT_LE(damage, c.most) << c.height;
        // A fall without damage must stay silent: the message goes out only when there are hit
        // points to take.
        ASSERT_EQ(falls.seen().size(), damage > 0 ? 1u : 0u) << c.height;
        if (damage > 0) {
            EXPECT_EQ(falls.word(0, 4), 0) << "the hero's row";
            EXPECT_EQ(falls.word(0, 8), damage);
        }
        OLIST_Unlink(Monster[0].obj);
    }
    // Dead heroes and climbing ones take none.
    Hero(Rest(-350, 0, -100).v, 256);
    // The same height cost at least 6 points in the table above, so the 0 comes from the life
    // state and not from the height.
    Monster[0].lifeState = LIFE_DEAD;
    EXPECT_EQ(ApplyFallDamage(0, 9000, 0), 0);
}

TEST_F(HeroMove, AFallFromHighUpLandsHardWithoutDamageBelow4096) {
    // As high as the hall's ceiling lets the hero float: a drop of 2,240 units.
    Hero(At(-350, 140, -100).v, 256);
    const vxtest::MsgProbe falls(Z4sys_falldam, kMsgFallDamSize, 0, true);
    bool fell = false, fallState = false;
    int frames = 0;
    for (; frames < 100; ++frames) {
        // No movement is requested, so whatever the body does here is the fall itself.
        Step(0);
        fell = fell || (Monster[0].flags & MONF_FALLING);
        fallState = fallState || Monster[0].moveState == 11;
        // Leaves at the first frame of the hard landing, before a further step could replace the
        // state that is checked below.
        if (Monster[0].moveState == 30) break;
    }
    EXPECT_TRUE(fell);
    EXPECT_TRUE(fallState) << "falling far";
    EXPECT_EQ(Monster[0].moveState, 30) << "the hard landing";
    EXPECT_NEAR(LocalY(), 4, 2) << "on the floor";
    EXPECT_EQ(Monster[0].hitPoints, 40);
    EXPECT_TRUE(falls.seen().empty()) << "no fall damage sent";
    // The start height must be cleared on landing, or the next fall would be measured from this
    // one.
    EXPECT_EQ(Monster[0].fallStart, 0.0f);
}

TEST_F(HeroMove, TheLadderTakesTheHeroUpOntoTheLedge) {
    // The ladder prop at world object 6 of the piece, world tag 100007, against the ledge face.
    GOBJ* ladder = WorldObject(6, OBJTAG_PROP, 6, At(-505, 0, -250).v);
    // The ladder faces east, so a climber on it has to face the opposite way, 768, which is
    // checked at the end of the climb.
    ladder->angles[1] = 256;
    ladder->radius = 96;
    // Twice 928 is 1856 units or 116 local units, a little more than the 112 of the ledge.
    ladder->halfHeight = 928;
    GOBJ_SetPosition(ladder, ladder->base);
    gWorldTagBase[1] = 0;
    // Entry 7 of the tag table leads to the ladder object, and the count of 8 set next makes 7 the
    // last valid index.
    gOBJTag[7] = OBJTAG_PROP + 6;
    gNumWorldTags = 8;
    // The hero starts with heading 0, not towards the ladder, so the 768 found afterwards shows
    // that the climb turned him.
    GOBJ* body = Hero(Rest(-480, 0, -250).v, 0);
    Ladder_Use(0, OBJTAG_PROP + 6);
    ASSERT_TRUE(body->motionState & MOTION_MOVE_A) << "climbing up";
    EXPECT_EQ(Monster[0].climb.ladder, 1);
    bool onLadder = false;
    int frames = 0;
    // The climbing flag is the end signal: the movement code clears it when the climb is over, and
    // no key or request is needed on the way.
    for (; frames < 200 && (body->motionState & MOTION_MOVE_A); ++frames) {
        Step(0);
        onLadder = onLadder || Monster[0].moveState == 19;
    }
    ASSERT_LT(frames, 200) << "the climb ends";
    EXPECT_TRUE(onLadder) << "the ladder state";
    EXPECT_FLOAT_EQ(Monster[0].angles[1], 768.0f) << "facing the ladder";
    EXPECT_FALSE(ladder->flags & GOBJF_NOPICK) << "the ladder takes part in collision again";
    // The flag goes before the body has come to rest, so a few idle frames let it settle on the
    // ledge before its place is checked.
    for (int i = 0; i < 10; ++i) Step(0);
    EXPECT_LT(LocalX(), -520.0f) << "stepped off onto the ledge";
    EXPECT_NEAR(LocalY(), 112.0f, 6.0f) << "standing on it";
    EXPECT_FALSE(Monster[0].flags & MONF_FALLING);
}

TEST_F(HeroMove, TheHeroJumpsGrabsTheLedgeAndPullsUpOntoIt) {
    GOBJ* body = Hero(Rest(-500, 0, -100).v, 768);  // facing the ledge face to the west
    gMoveKeys[MOVE_FORWARD] = 1;
    body->motionState |= MOTION_JUMP_REQUEST;
    bool grabbed = false, climbing = false;
    int lastPhase = -1, frames = 0;
    for (; frames < 120; ++frames) {
        Step(grabbed ? 0 : kStep);  // the controller gives no move while a grab runs
        grabbed = grabbed || (body->motionState & MOTION_LEDGE);
        // Phases are read only while the ledge flag is set. On release the phase falls back to -1,
        // which would break the rising order checked here.
        if (Monster[0].moveState == 14 && (body->motionState & MOTION_LEDGE)) {
            climbing = true;
            EXPECT_GE(Monster[0].climb.phase, lastPhase) << "the phases follow the climb's time";
            lastPhase = Monster[0].climb.phase;
        }
        // The grab is over once the flag has been seen and is gone again; testing the flag alone
        // would end the loop on the first frame of the jump.
        if (grabbed && !(body->motionState & MOTION_LEDGE)) break;
    }
    ASSERT_TRUE(grabbed) << "the creature mover found the ledge";
    ASSERT_TRUE(climbing);
    EXPECT_EQ(lastPhase, 2);
    EXPECT_LT(frames, 120);
    EXPECT_EQ(Monster[0].climb.phase, -1);
    // Steps over the height: x and z must match the grabbed point closely, while y may be off by
    // 16 units, one local unit.
    for (int i = 0; i < 3; i += 2) EXPECT_FLOAT_EQ(Monster[0].position[i], Monster[0].climb.point[i]);
    EXPECT_NEAR(Monster[0].position[1], Monster[0].climb.point[1], 16.0f);
    EXPECT_LT(LocalX(), -500.0f) << "on the ledge (the body's hull stands on it)";
    EXPECT_GT(LocalY(), 108.0f);
}

TEST_F(HeroMove, FinishLedgeClimbPutsTheBodyOnTheLedgePoint) {
    GOBJ* body = Hero(Rest(-500, 0, -100).v, 768);
    const WorldPoint ledge = At(-560, 112, -100);
    // The ledge point is written by hand in place of a real grab, so the finishing call can be
    // tested without a jump.
    std::memcpy(Monster[0].climb.point, ledge.v, sizeof ledge.v);
    FinishLedgeClimb(0);
    // The first call has a valid point but no ledge flag and must leave the body on the floor; the
    // flag alone decides.
    EXPECT_NE(Monster[0].position[1], ledge.v[1]) << "no grab, nothing happens";
    body->motionState |= MOTION_LEDGE;
    FinishLedgeClimb(0);
    EXPECT_FALSE(body->motionState & MOTION_LEDGE);
    EXPECT_EQ(Monster[0].climb.phase, -1);
    // Here all three axes must match, the height included, because the finishing call puts the
    // body on the point in one go.
    for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(body->base[i], ledge.v[i]);
}
