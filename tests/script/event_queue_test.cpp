#include <gmock/gmock.h>


#include "entity_piece.h"
#include "scene_fixture.h"
#include "script/entity_moves.h"
#include "script/event_code.h"
#include "script/event_queue.h"
#include "shell/frame_clock.h"
#include "world/bsp.h"
#include "net/msg_types.h"
#include "net/net_message.h"
#include "net/net_state.h"
#include "tests/support/msg_probe.h"
#include "tests/objects/motion_fixture.h"

namespace {

using namespace scenetest;

// The event code's 2D sounds reach the sound handler at once: each is noted "Probe79(slot)".
struct SoundProbe {
    vxtest::MsgProbe probe{Z4sys_sfx, 28, 1};
    SoundProbe() { gNetState.location = PLOC_WORLD; }
};

// The hall door: entity 1 of piece 0, opening over 112 units.
struct DoorPiece : EntityPiece {
    DoorPiece() : EntityPiece(1, 112.0f) {}
};

void RunTrigger(int trigger, int activator) {
    RunEventCode(gTrigRec[trigger].codeOffset, activator, gTrigRec[trigger].params);
}

TEST(EventQueue, WaitsResumeFrameByFrame) {
    SoundProbe sounds;
    LoadScene("event E\n wait p0\n sound2d p1\n end\n", {Trig("E", {100, 9}), Trig("E", {0, 8})});
    gFrameMs = 40;
    RunTrigger(1, 3);
    EXPECT_EQ(qEventHEAD, 0);
    EXPECT_EQ(gQEvent[0].trigger, 1);
    EXPECT_EQ(gQEvent[0].activator, 3);
    ProcessEvQueue();  // 100 -> 60
    ProcessEvQueue();  // 60 -> 20
    EXPECT_EQ(ServiceCall_Count("Probe79"), 0);
    // A wait of 0 queued this frame completes in its first step.
    RunTrigger(2, -1);
    ProcessEvQueue();
    EXPECT_THAT(ServiceCall_Lines(), ::testing::ElementsAre("Probe79(9)", "Probe79(8)"));
    EXPECT_EQ(qEventHEAD, -1);
    Scene_Free();
}

TEST(EventQueue, ADoorOpensOverFramesWithItsSoundsThenTheCodeGoesOn) {
    DoorPiece piece;
    // A host with one joiner: every step of the door is sent to the joiners.
    gNetState.running = gNetState.isHost = 1;
    gNetState.localPlayerId = 11;
    gNetPlayerTable.playerId[0] = 11;
    gNetPlayerTable.playerId[1] = 22;
    NetSend_StartCapture();
    LoadScene("event E\n open p0 p1 p2 p3\n setsw p4 p5\n end\n", {Trig("E", {1, 35, 0, 1, 20, 1})});
    gFrameMs = 35;  // one speed unit per frame: 35 units a frame
    RunTrigger(1, -1);
    for (int frame = 0; frame < 3; ++frame) ProcessEvQueue();
    EXPECT_FLOAT_EQ(piece.pose(), 105.0f);
    EXPECT_EQ(gSwitchState[7][20], 0);
    ProcessEvQueue();
    EXPECT_FLOAT_EQ(piece.pose(), 112.0f);
    EXPECT_EQ(gSwitchState[7][20], 1);
    EXPECT_EQ(qEventHEAD, -1);
    int steps = 0;
    for (const NetSentMessage& m : NetSend_Captured()) {
        if (m.type != Z4sys_movent) continue;
        ++steps;
        EXPECT_EQ(m.dest, 0);
        EXPECT_EQ(m.bytes.size(), 28u);
        EXPECT_EQ(m.bytes[4], 0);  // piece 0
        EXPECT_EQ(m.bytes[8], 1);  // entity 1
    }
    EXPECT_EQ(steps, 4);
    Scene_Free();
}

// The demo building as piece 1 with bodies in it: its door is entity 100001 (open at 176),
// its lift entity 100002 (down at 0).
class EventQueueBodies : public motiontest::Motion {};

TEST_F(EventQueueBodies, AClosingDoorBlockedByABodyOpensAndClosesAgain) {
    SoundProbe sounds;
    const vxtest::WorldPoint inDoorway = Rest(0, 0, -140);
    Creature(5, inDoorway.v);
    LoadScene("event E\n close p0 p1 p2 p3\n sound2d p4\n end\n", {Trig("E", {100001, 35, 0, 0, 5})});
    gFrameMs = 35;  // 35 units a frame
    RunTrigger(1, -1);
    const float* door = &map->models[1].origin[1];
    for (int frame = 0; frame < 3; ++frame) ProcessEvQueue();  // 176 -> 141 -> 106 -> 71
    EXPECT_FLOAT_EQ(*door, 71.0f) << "the door's edge is still above the body's head";
    ProcessEvQueue();  // meets the head; the body cannot go down: the step is refused
    EXPECT_FLOAT_EQ(*door, 71.0f);
    EXPECT_EQ(gTrigRec[1].params[31], 1);
    EXPECT_TRUE(Monster[5].flags & MONF_CRUSH_PENDING);
    EXPECT_FLOAT_EQ(Monster[5].position[1], inDoorway.v[1]);
    for (int frame = 0; frame < 3; ++frame) ProcessEvQueue();  // back open, 71 -> 106 -> 141 -> 176
    EXPECT_FLOAT_EQ(*door, 176.0f) << "open again: closing starts again";
    EXPECT_EQ(gTrigRec[1].params[31], 0);
    Monster[5].inUse = 0;  // the body is gone
    for (int frame = 0; frame < 5; ++frame) ProcessEvQueue();
    EXPECT_EQ(ServiceCall_Count("Probe79"), 0);
    ProcessEvQueue();  // 1 -> closed end: complete
    EXPECT_FLOAT_EQ(*door, 0.0f);
    EXPECT_EQ(ServiceCall_Count("Probe79(5)"), 1);
    Scene_Free();
}

TEST_F(EventQueueBodies, EachStepOfALiftSendsTheBodiesItCarried) {
    const vxtest::WorldPoint onLift = Rest(530, 8, -430);
    GOBJ* body = Creature(6, onLift.v);
    gNetState.running = gNetState.isHost = 1;
    gNetState.localPlayerId = 11;
    gNetPlayerTable.playerId[0] = 11;
    gNetPlayerTable.playerId[1] = 22;
    NetSend_StartCapture();
    LoadScene("event E\n open p0 p1 p2 p3\n end\n", {Trig("E", {100002, 35, 0, 0})});
    gFrameMs = 35;
    RunTrigger(1, -1);
    for (int frame = 0; frame < 3; ++frame) ProcessEvQueue();  // 0 -> 35 -> 70 -> 96
    EXPECT_EQ(qEventHEAD, -1);
    EXPECT_NEAR(Monster[6].position[1], onLift.v[1] + 96 * 16, 0.01f);
    int steps = 0;
    for (const NetSentMessage& m : NetSend_Captured()) {
        if (m.type != Z4sys_movent) continue;
        ++steps;
        ASSERT_EQ(m.bytes.size(), 28u + 28u);
        EXPECT_EQ(m.bytes[24], 1);  // one moved object
        EXPECT_EQ(vxtest::ReadI32(m.bytes, 28), body->tag);
    }
    EXPECT_EQ(steps, 3);
    Scene_Free();
}

TEST(EventQueue, QueuingAMovingEntityAgainPurgesTheOlderMove) {
    SoundProbe sounds;
    DoorPiece piece;
    LoadScene("event E\n open p0 p1 p2 p3\n sound2d p4\n end\nevent F\n close p0 p1 p2 p3\n end\n"
              "event G\n wait p0\n end\n",
              {Trig("E", {1, 1, 0, 0, 5}), Trig("F", {1, 1, 0, 0}), Trig("G", {1000})});
    RunTrigger(3, -1);
    RunTrigger(1, -1);
    EXPECT_EQ(CheckQEvent(1), 0);
    EXPECT_EQ(CheckQEvent(2), 1);
    RunTrigger(2, -1);  // drops the opening without running its continuation
    int active = 0;
    for (const QEvent& e : gQEvent) active += e.active;
    EXPECT_EQ(active, 2);
    EXPECT_EQ(gQEvent[qEventTAIL].trigger, 2);
    PurgeQEvent(1);
    EXPECT_EQ(CheckQEvent(1), 1);
    EXPECT_EQ(gQEvent[qEventHEAD].trigger, 3);  // waits never match an entity
    EXPECT_EQ(ServiceCall_Count("Probe79"), 0);
    Scene_Free();
}

TEST(EventQueue, ACycleRunsUntilItsSwitchClears) {
    SoundProbe sounds;
    DoorPiece piece;
    LoadScene("event E\n cycle p0 p1 p2 p3 p4\n sound2d p5\n end\n", {Trig("E", {1, 35 * 40, 9, 0, 0, 6})});
    gSwitchState[7][9] = 1;
    gFrameMs = 35;
    RunTrigger(1, -1);
    for (int frame = 0; frame < 5; ++frame) ProcessEvQueue();
    EXPECT_NE(qEventHEAD, -1);
    EXPECT_FLOAT_EQ(piece.pose(), 0.0f);  // each full turn is set back to pose 0
    gSwitchState[7][9] = 0;
    ProcessEvQueue();
    EXPECT_EQ(qEventHEAD, -1);
    EXPECT_EQ(ServiceCall_Count("Probe79(6)"), 1);
    Scene_Free();
}

TEST(EventQueue, AnEntryWhoseTriggerIsGoneIsDroppedWithALogLine) {
    LoadScene("event E\n wait p0\n end\n", {Trig("E", {100})});
    RunTrigger(1, -1);
    gQEvent[0].trigger = 44;  // as a damaged saved state would leave it
    ProcessEvQueue();
    EXPECT_EQ(qEventHEAD, -1);
    EXPECT_NE(LastLogLine().find("dropped"), std::string::npos);
    // Waiting commands of a block that is no trigger's are not queued.
    int32_t block[kEventParams] = {};
    int stops = gEventStops;
    RunEventCode(gTrigRec[1].codeOffset, -1, block);
    EXPECT_EQ(gEventStops, stops + 1);
    EXPECT_EQ(qEventHEAD, -1);
    Scene_Free();
}

using EventQueueDeathTest = ::testing::Test;

TEST_F(EventQueueDeathTest, TheQueueHoldsAtMost128Commands) {
    GTEST_FLAG_SET(death_test_style, "fast");
    LoadScene("event E\n wait p0\n end\n", {Trig("E", {100})});
    for (int i = 0; i < MAX_QEVENTS; ++i) RunTrigger(1, -1);
    EXPECT_EQ(qEventTAIL, MAX_QEVENTS - 1);
    EXPECT_FATAL_LINE(RunTrigger(1, -1), "ZORN4: ERROR - MAX_QEVENTS Exceeded");
    // An entry whose instruction lost its wait bit is not a waiting command.
    EVENTCODE[1] = 0;
    EXPECT_FATAL_LINE(ProcessEvQueue(), "ZORN4: ERROR - Non-Queue Event in Queue");
}

}  // namespace
