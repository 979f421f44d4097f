// The movement state machine of a walking monster over a table of situations, with its
// animation, the maneuver choice and jumps; a fixed seed and one AI frame per situation.
#include "tests/creatures/ai_fixture.h"
#include "tests/support/demo_models.h"

#include "creatures/creature_models.h"
#include "objects/object_motion.h"
#include "render/model_manager.h"
#include "tests/render/card_fixture.h"
#include "tools/kit/model_files.h"

using namespace aitest;

namespace {

class ModelledAI : public BuildingAI {
protected:
    void SetUp() override {
        BuildingAI::SetUp();
        ASSERT_TRUE(cardtest::OpenCard(cardtest::Backend::Recording));
        std::string error;
        ASSERT_TRUE(vxtest::WriteDemoModels(".", &error)) << error;
        ASSERT_EQ(ZEMGranny_Init(), 0);
    }
    void TearDown() override {
        FreeModel();
        BuildingAI::TearDown();
    }
    void FreeModel() {
        if (Monster[8].obj && Monster[8].obj->model) FreeZEMModelInstance(Monster[8].obj->model);
        if (Monster[8].obj) Monster[8].obj->model = nullptr;
    }
    // The monster in the room's south-east corner, drawn with the generic body.
    MonsterData& Walker(uint32_t flags) {
        FreeModel();
        MonsterData& m = Creature(8, 580, -480, flags);
        m.obj->model = LoadMonsterModel(CreatureModelIndex(0), 0, m.obj->tag, 0);
        return m;
    }
};

}  // namespace

TEST_F(ModelledAI, TheMovementStateFollowsTargetDistanceFlagsAndTheBodysMotion) {
    constexpr float kNone = -1;
    struct Case {
        const char* what;
        float target;       // world units west of the monster, kNone for no hero
        float goal;         // steering goal this far west (or north for a side-step)
        uint32_t flags;     // creature flags
        uint32_t record;    // record flags
        int16_t moveState;  // before the frame
        uint16_t motion;    // body motion bits before the frame
        bool acrossGoal;    // the goal lies north, across the line to the target
        int16_t expected;
        int anim;  // state animation started, -1 none
    } cases[] = {
        {"idle, no target", kNone, 2000, 0, 0, 0, 0, false, MOVE_WALK, 1},
        {"a target 3000 away", 3000, 2000, 0, 0, 0, 0, false, MOVE_COMBAT_WALK, 63},
        {"a target 7000 away", 7000, 2000, 0, 0, 0, 0, false, MOVE_RUN, 2},
        {"runs by its flag", kNone, 2000, MONF_RUNS, 0, 0, 0, false, MOVE_RUN, 2},
        {"fleeing", kNone, 2000, MONF_FLEEING | MONF_NONCOMBAT, 0, 0, 0, false, MOVE_RUN, 2},
        {"keeps its post: never runs", 7000, 2000, MONF_KEEPS_POST, 0, 0, 0, false, MOVE_COMBAT_WALK, 63},
        {"a record that never runs, goal near", 7000, 2000, 0, MONREC_NO_RUN, 0, 0, false, MOVE_COMBAT_WALK, 63},
        {"a record that never runs, goal far", 7000, 5000, 0, MONREC_NO_RUN, 0, 0, false, MOVE_WALK, 1},
        {"airborne", 3000, 2000, 0, 0, MOVE_WALK, MOTION_AIRBORNE, false, MOVE_AIRBORNE, 6},
        {"landed after a jump", 3000, 2000, 0, 0, MOVE_AIRBORNE, MOTION_LANDED, false, MOVE_LANDING, 8},
        {"side-step round the target", 3000, 900, 0, 0, 0, 0, true, MOVE_SIDESTEP_B, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        vxtest::FreePathActors();
        gPartyCount = 0;
        gRandSeed = 777;
        MonsterData& m = Walker(c.flags);
        recs[8].data.recordFlags = c.record;
        if (c.target != kNone) {
            Hero(0, 580 - c.target / 16, -480);
            SetMonsterTarget(8, 0, 1);
        }
        m.planTimer = 60000;  // no new plan: the goal below stands
        std::memcpy(m.steerGoal, m.obj->centre, sizeof m.steerGoal);
        m.steerGoal[0] -= c.acrossGoal ? c.goal * 0.2f : c.goal;
        if (c.acrossGoal) m.steerGoal[2] += c.goal;  // north, about a quarter turn off the target
        m.moveState = c.moveState;
        m.bodyState = c.moveState ? BODY_MOVING : BODY_NORMAL;
        m.obj->motionState = c.motion;
        m.stateAnimCode = -1;
        UpdateMonsterAI(8, 0);
        EXPECT_EQ(m.moveState, c.expected);
        EXPECT_EQ(m.bodyState, BODY_MOVING);
        EXPECT_EQ(m.stateAnimCode, c.anim);
        if (c.acrossGoal) {
            EXPECT_NE(m.maneuverBits & (MANEUVER_SIDESTEP_A | MANEUVER_SIDESTEP_B), 0);
            EXPECT_EQ(m.maneuverCooldown, 500);
        }
    }
}

TEST_F(ModelledAI, AWalkerHuntingATargetAtMiddleDistanceJumpsByItsRecordsChance) {
    for (int chance : {0, 100}) {
        SCOPED_TRACE(chance);
        vxtest::FreePathActors();
        gPartyCount = 0;
        MonsterData& m = Walker(0);
        recs[8].data.jumpChance = static_cast<int8_t>(chance);
        Hero(0, 580 - 3000 / 16, -480);
        SetMonsterTarget(8, 0, 1);
        m.planTimer = 60000;
        std::memcpy(m.steerGoal, m.obj->centre, sizeof m.steerGoal);
        m.steerGoal[0] -= 2000;
        m.bodyState = BODY_MOVING;
        m.moveState = MOVE_RUN;
        UpdateMonsterAI(8, 0);
        EXPECT_EQ(m.jumpCooldown, 250) << "the chance is tested at most every 250 ms";
        EXPECT_EQ((m.obj->motionState & (MOTION_JUMP_REQUEST | MOTION_AIRBORNE)) != 0, chance == 100);
    }
}
