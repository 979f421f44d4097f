/*
 * Runs the whole per-frame creature update over a table of ten rows, where rows 0 to 2 are heroes
 * and row 8 is a monster, and checks the state it leaves behind. A test writes creature fields or
 * stores a player's request, calls UpdateMonsters once per simulated frame, and reads back the
 * rows, the requests, the busy marks and the event queue. These are globals, so the fixture resets
 * them before each test. Timers and clocks carry over from one call to the next within a test, so
 * an added call shifts the later results.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "characters/mounts.h"
#include "characters/pc_record.h"
#include "characters/spoke_character_services.h"
#include "creatures/combat_events.h"
#include "creatures/monster_data.h"
#include "creatures/monster_update.h"
#include "net/net_state.h"
#include "net/pc_action_request.h"
#include "shell/frame_clock.h"

namespace {


// True while a blow of `row` waits in the event queue: its swing started.
bool Swung(int row) {
    // Tests set ACTION_ATTACKING by hand, so that state proves nothing about a new swing; the
    // queued event does.
    for (int i = 0; i < gZEMEventCount; ++i)
        if (gZEMEvents[i].source == row && gZEMEvents[i].type == ZEMEV_MELEEHIT) return true;
    return false;
}

class CreatureUpdate : public ::testing::Test {
protected:
    void SetUp() override {
        gNetState.running = 0;
        gMonsterCount = 10;
        for (int row = 0; row < 10; ++row) {
            Monster[row] = MonsterData{};
            Monster[row].inUse = row < 3 || row == 8;
            // Row 0 is a real creature, so having no target has to be written as -1.
            Monster[row].targetRow = -1;
            Monster[row].mountIndex = -1;
        }
        PCRequest_ClearAll();
        ZEMEvent_ClearQueue();
        for (int32_t& busy : gPCBusy) busy = 0;
        // The update keeps the part of a step left over from the last frame; without the reset it
        // would carry into the next test.
        ResetCreatureClocks();
        gFrameMs = 20;
        gFrameSec = 0.02f;
    }
    void TearDown() override {
        for (int row = 0; row < 10; ++row) Monster[row].inUse = 0;
        gMonsterCount = 0;
    }
};

}  // namespace

TEST_F(CreatureUpdate, RequestsRunInRowOrderAndAreAnswered) {
    gPCData[2].inventory[150].itemId = 1;
    ASSERT_TRUE(PCRequest_Store(2, PCREQ_SPELL, 0, 8, 150));
    ASSERT_TRUE(PCRequest_Store(0, PCREQ_FIGHT, 0, 8, 0));
    ASSERT_TRUE(PCRequest_Store(1, PCREQ_BLOCK, 0, 8, 0));
    EXPECT_EQ(gPCActionRequests[1].target, -1) << "a block has no target";
    gPCBusy[0] = 1;
    gPCBusy[1] = 1;
    gPCBusy[2] = 1;
    UpdateMonsters();
    EXPECT_EQ(gPCBusy[1], 0) << "the block was answered";
    EXPECT_EQ(gPCBusy[2], 0) << "the cast was answered";
    EXPECT_NE(Monster[2].actionState, ACTION_CASTING) << "item 1 casts nothing";
    EXPECT_EQ(Monster[1].actionState, ACTION_BLOCKING) << "the block request raised the guard";
    EXPECT_TRUE(Swung(0));
    EXPECT_EQ(gPCBusy[0], 0) << "the fight was answered";
    for (int row = 0; row < 3; ++row) {
        EXPECT_EQ(gPCActionRequests[row].kind, PCREQ_NONE);
        EXPECT_EQ(gPCActionRequests[row].target, -1);
    }
    EXPECT_EQ(Monster[0].targetRow, 8);
    // The fixture does not reset gPCData, so the slot is emptied here for the tests that follow.
    gPCData[2].inventory[150].itemId = 0;
}

TEST_F(CreatureUpdate, BusyRowsWaitButAPowerAttackCutsIn) {
    Monster[0].actionTimer = 30;
    Monster[0].actionState = ACTION_ATTACKING;
    ASSERT_TRUE(PCRequest_Store(0, PCREQ_FIGHT, 0, 8, 0));
    UpdateMonsters();  // 10 ms left: the swing waits
    EXPECT_FALSE(Swung(0));
    EXPECT_EQ(gPCActionRequests[0].kind, PCREQ_FIGHT);
    // 30 ms less 20 leaves 10 after the first frame, and this second frame uses that up; the third
    // pass gives the waiting request a free row.
    UpdateMonsters();  // the timer runs out
    UpdateMonsters();
    EXPECT_TRUE(Swung(0));

    Monster[1].actionTimer = 5000;
    Monster[1].actionState = ACTION_ATTACKING;
    ASSERT_TRUE(PCRequest_Store(1, PCREQ_POWERATTACK, 42, 8, 3));
    // At 20 ms a frame the 5000 ms would hold an ordinary blow back for 250 frames; the power
    // attack starts in the first.
    UpdateMonsters();
    EXPECT_TRUE(Swung(1));
    EXPECT_GT(Monster[1].actionTimer, 0) << "the power attack's own recovery";
    EXPECT_EQ(Monster[1].finisherCode, 0);
}

TEST_F(CreatureUpdate, BadRequestsAreRefusedOrCancelled) {
    EXPECT_FALSE(PCRequest_Store(0, PCREQ_SPELL, 0, 8, 405));
    EXPECT_FALSE(PCRequest_Store(8, PCREQ_FIGHT, 0, 8, 0));
    EXPECT_FALSE(PCRequest_Store(0, 7, 0, 8, 0));
    ASSERT_TRUE(PCRequest_Store(0, PCREQ_FIGHT, 0, 200, 0));
    EXPECT_EQ(gPCActionRequests[0].target, -1) << "a target not in use";

    // Storing does not refuse an empty slot; the request is cancelled only when the update comes
    // to run it.
    ASSERT_TRUE(PCRequest_Store(1, PCREQ_SPELL, 0, 8, 151));  // an empty slot
    gPCRequestPending[1] = 1;
    gPCBusy[1] = 1;
    UpdateMonsters();
    EXPECT_EQ(gPCBusy[1], 0) << "the cancelled request is answered";
    EXPECT_NE(Monster[1].actionState, ACTION_CASTING);
    EXPECT_EQ(Monster[1].targetRow, -1);
    EXPECT_EQ(gPCRequestPending[1], 0);

    // A joiner leaves requests to the host.
    gNetState.running = 1;
    gNetState.isHost = 0;
    ASSERT_TRUE(PCRequest_Store(2, PCREQ_STEAL, 0, 8, 0));
    UpdateMonsters();
    EXPECT_EQ(gPCActionRequests[2].kind, PCREQ_STEAL) << "the joiner's request waits for the host";
    gNetState.running = 0;
}

TEST_F(CreatureUpdate, ClocksStepsAndExperience) {
    // 180 ms is five steps of 35 ms and a rest of 5. The count is cut to four but the rest is
    // kept, so 5 + 30 = 35 makes exactly one step in the next frame.
    gFrameMs = 180;
    UpdateMonsters();
    EXPECT_EQ(gCreatureSteps, 4) << "five whole steps are cut to four";
    gFrameMs = 30;
    UpdateMonsters();
    EXPECT_EQ(gCreatureSteps, 1) << "the 5 ms remainder and 30 ms make one step";

    gPendingExperience[0] = 50;
    gPendingExperience[1] = 70;
    gPendingExperience[3] = 90;  // not in use: dropped
    Monster[1].lifeState = LIFE_DEAD;
    const int32_t before = gPCData[0].experience, before1 = gPCData[1].experience;
    UpdateMonsters();
    EXPECT_EQ(gPCData[0].experience, before + 50);
    EXPECT_EQ(gPCData[1].experience, before1) << "the dead get nothing";
    for (int row : {0, 1, 3}) EXPECT_EQ(gPendingExperience[row], 0);
}

TEST_F(CreatureUpdate, TimersRunOutAndCrushDamageSparesTheInvulnerable) {
    MonsterData& m = Monster[0];
    // This timer and the body timer below are both shorter than the 20 ms frame, so one update
    // ends the blow and the stun together.
    m.actionTimer = 15;
    m.actionState = ACTION_ATTACKING;
    m.bodyTimer = 10;
    m.bodyState = BODY_STUNNED;
    m.walkSpeed = 2.0f;
    m.hitPoints = 40;
    m.flags = MONF_CRUSH_PENDING | MONF_INVULNERABLE;
    m.maxAir = 900;
    UpdateMonsters();
    EXPECT_EQ(m.actionState, ACTION_FREE);
    EXPECT_EQ(m.bodyState, BODY_NORMAL);
    EXPECT_FLOAT_EQ(m.currentSpeed, 64.0f);
    EXPECT_EQ(m.air, 900);
    EXPECT_EQ(m.hitPoints, 40);
    // The plain assignment raises the crush mark again and drops the invulnerable one.
    m.flags = MONF_CRUSH_PENDING;
    UpdateMonsters();
    EXPECT_LT(m.hitPoints, 40);
    EXPECT_EQ(m.crushTimer, 500u);
}

TEST_F(CreatureUpdate, AHeroWakesTheDormantMonstersNearIt) {
    ClearMonsterAlerts();
    for (int row : {8, 9}) {
        Monster[row].inUse = 1;
        Monster[row].bodyState = BODY_DORMANT;
        // The heroes stand at 0, so only row 8 lies within the 1000 given to both alerts.
        Monster[row].position[0] = row == 8 ? 500.0f : 5000.0f;
    }
    Monster[8].monsterNumber = 746;
    AddMonsterAlert(9, 1000.0f);
    AddMonsterAlert(8, 1000.0f);
    UpdateMonsters();
    // Woken by the party row's update, the monster takes its own update in the same pass.
    EXPECT_EQ(Monster[8].bodyState, BODY_STUNNED);
    // Waking sets 4000, and the monster's own update in the same pass takes 20 off, which gives
    // 3980. Were it first updated in the next pass, the timer would still read 4000.
    EXPECT_EQ(Monster[8].actionTimer, 4000 - gFrameMs);
    EXPECT_EQ(Monster[9].bodyState, BODY_DORMANT);
    ASSERT_EQ(gMonsterAlertCount, 1);
    EXPECT_EQ(gMonsterAlertRow[0], 9);
}

TEST_F(CreatureUpdate, PartyRowsTakeTheLiquidTestAndMountMarksLastOneFrame) {
    Mount_ResetAll();
    gMounts[2].mountRow = 8;
    gMounts[2].streamed = 1;
    gMounts[2].busy = 1;
    Monster[0].liquidFlags = LIQF_FLYING | LIQF_HEAD;  // flying, and the head was under last frame
    Monster[8].liquidFlags = LIQF_FLYING;              // a monster's test belongs to its mover
    UpdateMonsters();
    // The old head bit is gone and the mirror bit has joined the flying one; row 8 starts with the
    // same flying bit and gains nothing.
    EXPECT_EQ(Monster[0].liquidFlags, LIQF_FLYING | LIQF_FLYING_MIRROR) << "no liquid anywhere in this world";
    EXPECT_EQ(Monster[8].liquidFlags, LIQF_FLYING);
    EXPECT_EQ(gMounts[2].streamed, 0);
    EXPECT_EQ(gMounts[2].busy, 0);
    EXPECT_EQ(gMounts[2].mountRow, 8);
    Mount_ResetAll();
}

TEST_F(CreatureUpdate, AFadingHeroFadesOnAndAnInactiveOneStopsThere) {
    struct Case {
        const char* what;
        uint32_t flags;
        bool removing;  // the removal mark after the update
        bool swings;    // the rest of the update (its pending request) ran
    } cases[] = {
        {"not fading", 0, false, true},
        {"fading", MONF_FADING, true, true},
        {"fading, already out of the world", MONF_FADING | MONF_INACTIVE, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears the blow that the case before left in the queue; otherwise Swung would still be
        // true in the last case.
        SetUp();
        Monster[0].flags = c.flags;
        ASSERT_TRUE(PCRequest_Store(0, PCREQ_FIGHT, 0, 8, 0));
        UpdateMonsters();
        EXPECT_EQ((Monster[0].flags & MONF_REMOVING) != 0, c.removing);
        EXPECT_EQ(Swung(0), c.swings);
    }
}
