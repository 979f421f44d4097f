// Movable BSP entities: the ends and poses of a step, the bodies a slider carries and pushes
// in the demo building, the traces through a slid door, and the walk over the triggers' code
// that names the entities whose poses are saved and sent.
#include <gmock/gmock.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "creatures/monster_data.h"
#include "objects/gobj.h"
#include "objects/object_grid.h"
#include "entity_piece.h"
#include "net/msg_types.h"
#include "net/net_message.h"
#include "scene_fixture.h"
#include "screens/segment_state_file.h"
#include "script/entity_moves.h"
#include "script/entity_moves_local.h"
#include "shell/byte_io.h"
#include "shell/game_math.h"
#include "tests/net/net_roles.h"
#include "tests/objects/motion_fixture.h"
#include "world/bsp.h"
#include "world/nav_points.h"

namespace {

using namespace scenetest;
using vxtest::WorldPoint;

constexpr int kSlider = 1;
constexpr int kTurning = 2;

struct StepCase {
    const char* what;
    int kind;
    float maxMove, pose, step;
    int mode;
    int32_t result;
    float out, after;
};

TEST(EntityMoves, StepsStopAtTheirEndsAndTurnsRoundToWholeUnits) {
    const StepCase cases[] = {
        {"a door opens to its end", kSlider, 256, 250, 10, 1, kMoveOpenEnd, 256, 256},
        {"a door opens a step", kSlider, 256, 100, 10, 1, 0, 110, 110},
        {"a door closes to its end", kSlider, 256, 3, 10, 0, kMoveClosedEnd, 0, 0},
        {"a door opening downward reaches its end", kSlider, -64, -60, 10, 1, kMoveOpenEnd, -64, -64},
        {"a door opening downward closes", kSlider, -64, -5, 10, 0, kMoveClosedEnd, 0, 0},
        {"a wheel turns on in mode 0 and wraps", kTurning, 1024, 1020, 10, 0, 0, 6, 6},
        {"a wheel turns on in mode 1", kTurning, 1024, 100, 10, 1, 0, 110, 110},
        {"a wheel turning back wraps", kTurning, -1024, 3, 10, 1, 0, 1017, 1017},
        {"a turn of 0.4 is no turn", kTurning, 256, 100, 0.4f, 1, 0, 100, 100},
        {"a turn of 0.6 is one unit", kTurning, 256, 100, 0.6f, 1, 0, 101, 101},
        {"a gate turns to its end", kTurning, 256, 250, 10, 1, kMoveOpenEnd, 256, 256},
        {"a gate closes to its end", kTurning, 256, 4, 10, 0, kMoveClosedEnd, 0, 0},
        {"mode 2 reads", kSlider, 256, 40, 99, 2, 0, 40, 40},
        {"mode 3 sets", kSlider, 256, 40, 99, 3, 0, 99, 99},
        {"mode 3 turns", kTurning, 256, 40, 99, 3, 0, 99, 99},
    };
    for (const StepCase& c : cases) {
        SCOPED_TRACE(c.what);
        EntityPiece piece(c.kind, c.maxMove);
        ASSERT_EQ(MOVEENTITY(0, 1, c.pose, 1, 3, nullptr), 0);
        float out = -1.0f;
        EXPECT_EQ(MOVEENTITY(0, 1, c.step, 1, c.mode, &out), c.result);
        EXPECT_FLOAT_EQ(out, c.out);
        float now = -1.0f;
        MOVEENTITY(0, 1, 0, 1, 2, &now);
        EXPECT_FLOAT_EQ(now, c.after);
        const BSPEntity& e = piece.map->entities[0];
        if (c.kind == kSlider) {
            EXPECT_FLOAT_EQ(piece.models[1].origin[1], c.after);  // what the traces and the draw read
        } else {
            float turn[9];
            Mat3_RotateY(Mat3_Identity(turn), c.after);
            for (int i = 0; i < 9; ++i) EXPECT_NEAR(e.rotation[i], turn[i], 1e-5f);
        }
        EXPECT_EQ(gEntityBlocked, 0);
    }
}

TEST(EntityMoves, AnUnknownEntityIsShownWithoutWaiting) {
    EntityPiece piece(kSlider, 256);
    float out = 5.0f;
    EXPECT_EQ(MOVEENTITY(0, 7, 10, 1, 1, &out), -1);
    EXPECT_EQ(out, 0.0f);
    EXPECT_EQ(LastLogLine(), "ZORN4: MOVEENTITY<0 ENTNUM:7 MODELNUM:-1\n");
    // An entity whose model the piece lacks is refused with a log line, not used.
    piece.map->entities[0].model = 5;
    EXPECT_EQ(MOVEENTITY(0, 1, 10, 1, 1, &out), -1);
    EXPECT_NE(LastLogLine().find("no movable model"), std::string::npos);
}

TEST(EntityMoves, ABlockerTurnsTheMoverBackUnlessItDoesNotBlockMovers) {
    const struct {
        const char* what;
        bool creature;
        uint32_t flags;
        int32_t special;
        int32_t result;
        uint32_t flagsAfter;
    } cases[] = {
        {"an object", false, 0, 0, 1, 0},
        {"a creature", true, 0, 0, 1, MONF_CRUSH_PENDING},
        {"a creature by a special mover", true, 0, 1, 1, MONF_CRUSH_PENDING | MONF_SEVERE_CRUSH},
        {"a creature that does not block movers", true, MONF_AMBIENT, 0, 0, MONF_AMBIENT | MONF_CRUSH_PENDING},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Monster[4] = MonsterData{};
        Monster[4].flags = c.flags;
        gSpecialMoverFlag = c.special;
        EXPECT_EQ(MoveEntity_MarkBlocker(4, c.creature), c.result);
        EXPECT_EQ(Monster[4].flags, c.flagsAfter);
    }
    gSpecialMoverFlag = 0;
}

// The demo building as piece 1: its door is entity 1 (along y, open at 176), its lift entity 2
// (along y, down at 0, up at 96).
class EntityMovesInBuilding : public motiontest::Motion {
protected:
    static constexpr int kDoor = 1;
    static constexpr int kLift = 2;
    float DoorPose() const { return map->models[1].origin[1]; }
    float LiftPose() const { return map->models[2].origin[1]; }
    // Steps the entity toward the mode's end until it gets there; the number of steps.
    int StepToEnd(int entity, float step, int mode) {
        const int32_t end = mode == 1 ? kMoveOpenEnd : kMoveClosedEnd;
        for (int steps = 1; steps <= 20; ++steps)
            if (MOVEENTITY(1, entity, step, 1, mode, nullptr) & end) return steps;
        return -1;
    }
    bool Pushed(const GOBJ* o) const {
        for (const GOBJ* p = gPushedList; p; p = p->movedNext)
            if (p == o) return true;
        return false;
    }
};

TEST_F(EntityMovesInBuilding, ALiftCarriesABodyAndAnItemUp) {
    const WorldPoint bodyAt = Rest(500, 8, -460), itemAt = Rest(560, 8, -400);
    GOBJ* body = Creature(3, bodyAt.v);
    GOBJ* item = Item(20, itemAt.v);
    float out = 0.0f;
    EXPECT_EQ(MOVEENTITY(1, kLift, 40, 1, 1, &out), 0);
    EXPECT_FLOAT_EQ(out, 40.0f);
    EXPECT_TRUE(Pushed(body));
    EXPECT_TRUE(Pushed(item));
    EXPECT_EQ(StepToEnd(kLift, 40, 1), 2);  // 40 -> 80 -> 96
    EXPECT_FLOAT_EQ(LiftPose(), 96.0f);
    EXPECT_NEAR(Monster[3].position[1], bodyAt.v[1] + 96 * 16, 0.01f);
    EXPECT_NEAR(body->base[1], bodyAt.v[1] + 96 * 16, 0.01f);
    EXPECT_NEAR(item->base[1], itemAt.v[1] + 96 * 16, 0.01f);
    EXPECT_EQ(gEntityBlocked, 0);
    // And brings them down again.
    EXPECT_EQ(StepToEnd(kLift, 40, 0), 3);
    EXPECT_NEAR(Monster[3].position[1], bodyAt.v[1], 0.01f);
}

TEST_F(EntityMovesInBuilding, ALedgeHangingBodyHasItsLedgeCarried) {
    const WorldPoint ledge = Rest(500, 8, -460), hanging = At(470, 20, -460);
    GOBJ* body = Creature(4, hanging.v);
    body->motionState |= MOTION_LEDGE;
    std::memcpy(Monster[4].climb.point, ledge.v, sizeof ledge.v);
    EXPECT_EQ(MOVEENTITY(1, kLift, 40, 1, 1, nullptr), 0);
    // Tested at its ledge point, carried there, and given its own place back as far up.
    EXPECT_NEAR(Monster[4].climb.point[1], ledge.v[1] + 40 * 16, 0.01f);
    EXPECT_NEAR(Monster[4].position[1], hanging.v[1] + 40 * 16, 0.01f);
    EXPECT_FLOAT_EQ(Monster[4].position[0], hanging.v[0]);
}

TEST_F(EntityMovesInBuilding, AClosingDoorStopsAtABodyItCannotPush) {
    const struct {
        const char* what;
        uint32_t flags;
        int32_t blocked;
    } cases[] = {
        {"an ordinary body turns the door back", 0, 1},
        {"a body that does not block movers keeps it waiting", MONF_AMBIENT, 0},
    };
    const WorldPoint inDoorway = Rest(0, 0, -140);
    GOBJ* body = Creature(5, inDoorway.v);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Monster[5].flags = c.flags;
        MOVEENTITY(1, kDoor, 60, 1, 3, nullptr);  // the door's edge just above the head
        float out = 0.0f;
        EXPECT_EQ(MOVEENTITY(1, kDoor, 20, 1, 0, &out), 0);
        EXPECT_FLOAT_EQ(out, 60.0f);
        EXPECT_FLOAT_EQ(DoorPose(), 60.0f);
        EXPECT_EQ(gEntityBlocked, c.blocked);
        EXPECT_TRUE(Monster[5].flags & MONF_CRUSH_PENDING);
        // The body is back where it stood, linked where it stands.
        for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(Monster[5].position[i], inDoorway.v[i]);
        for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(body->base[i], inDoorway.v[i]);
        int cx = 0, cz = 0;
        ASSERT_TRUE(OLIST_CellOf(body->base, &cx, &cz));
        EXPECT_EQ(body->gridCell, cx * OLIST_CELLS + cz);
    }
    // An item on the floor under the door, off its middle, is pushed aside instead, and the
    // door closes.
    Monster[5].inUse = 0;
    const WorldPoint itemAt = At(10, 0.5f, -130);
    GOBJ* item = Item(21, itemAt.v);
    EXPECT_GT(StepToEnd(kDoor, 20, 0), 0);
    EXPECT_FLOAT_EQ(DoorPose(), 0.0f);
    EXPECT_GT(std::fabs(item->base[0] - itemAt.v[0]) + std::fabs(item->base[2] - itemAt.v[2]), 16.0f);
}

struct RecordCase {
    const char* what;
    int extraObjects;
    bool itemBack;
};

class EntityMovesRecord : public EntityMovesInBuilding, public ::testing::WithParamInterface<RecordCase> {};

// The door meets an item it pushes aside, then a body it cannot push.
TEST_P(EntityMovesRecord, ARefusedStepPutsPushedObjectsBackUnlessThereWereTooManyToRecord) {
    const RecordCase& c = GetParam();
    for (int i = 0; i < c.extraObjects; ++i) WorldObject(100 + i, 0, 1, At(-300, 0, -140).v);
    const WorldPoint bodyAt = Rest(0, 0, -140), itemAt = At(10, 0.5f, -130);
    Creature(5, bodyAt.v);
    GOBJ* item = Item(21, itemAt.v);  // met first: the cell lists the latest first
    MOVEENTITY(1, kDoor, 20, 1, 3, nullptr);
    EXPECT_EQ(MOVEENTITY(1, kDoor, 20, 1, 0, nullptr), 0);  // no end reached: the step was not made
    EXPECT_FLOAT_EQ(DoorPose(), 20.0f);
    EXPECT_EQ(gEntityBlocked, 1);
    EXPECT_EQ(item->base[0] == itemAt.v[0] && item->base[2] == itemAt.v[2], c.itemBack);
}

INSTANTIATE_TEST_SUITE_P(Cases, EntityMovesRecord,
                         ::testing::Values(RecordCase{"a few objects are put back", 0, true},
                                           RecordCase{"past the record's size nothing is put back", kMaxMoveRecords, false}),
                         [](const auto& info) { return std::string(info.param.extraObjects ? "TooMany" : "Few"); });

TEST_F(EntityMovesInBuilding, ASlidDoorBlocksTracesInItsNewPose) {
    float start[3] = {-350, 10, -140}, end[3] = {250, 10, -140};
    EXPECT_EQ(BSP_TraceBox(map, start, end, 1), 0);  // open: the doorway is free
    EXPECT_EQ(StepToEnd(kDoor, 30, 0), 6);           // 176 -> 146 -> 116 -> 86 -> 56 -> 26 -> 0
    float stop[3] = {250, 10, -140};
    EXPECT_EQ(BSP_TraceBox(map, start, stop, 1), 0x21 | BSPTRACE_ENTITY);
    EXPECT_NEAR(stop[0], -52 - 1.0f / 32, 0.01f);
    EXPECT_EQ(gBSPHitModel, 1);
    // Half open, a point under the door's edge passes and one above it does not.
    MOVEENTITY(1, kDoor, 56, 1, 3, nullptr);
    float low[3] = {-350, 40, -140}, lowEnd[3] = {250, 40, -140};
    float high[3] = {-350, 70, -140}, highEnd[3] = {250, 70, -140};
    EXPECT_EQ(BSP_TracePoint(map, low, lowEnd, 0), 0);
    EXPECT_NE(BSP_TracePoint(map, high, highEnd, 0), 0);
    EXPECT_EQ(gBSPHitModel, 1);
}

TEST_F(EntityMovesInBuilding, ATurningGateStopsAtABodyInItsSweep) {
    // A plank in the hall hinged at one end, turning about y for ever (entity 3).
    vxtest::UnloadDemoSpoke();
    kit::BspDescription d = kit::DemoBuilding();
    kit::BspBrushModel gate;
    gate.boxes = {kit::BspBox{{-400, 0, -100}, {-392, 100, 0}, kit::kBspSolid}};
    gate.entityKeys = "\"z4type\" \"2\"\n\"z4axis\" \"1\"\n\"z4maxmove\" \"1024\"\n\"z4entid\" \"3\"\n"
                      "\"z4rotx\" \"-396\"\n\"z4roty\" \"0\"\n\"z4rotz\" \"-100\"";
    d.models.push_back(gate);
    vxtest::WriteDemo(kit::BuildBsp(d), vxtest::DemoTwd());
    map = vxtest::LoadDemoSpoke();
    ASSERT_NE(map, nullptr);
    const WorldPoint bodyAt = Rest(-330, 0, -60);
    Creature(7, bodyAt.v);
    float angle = 0.0f, last = -1.0f;
    for (int steps = 0; steps < 64 && angle != last; ++steps) {
        last = angle;
        EXPECT_EQ(MOVEENTITY(1, 3, 16, 1, 1, &angle), 0);
        EXPECT_EQ(gEntityBlocked, 0);  // a turning entity waits, it never turns back
    }
    EXPECT_EQ(angle, last);  // it stopped short of a whole turn
    EXPECT_GT(angle, 0.0f);
    for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(Monster[7].position[i], bodyAt.v[i]);
    // The traces agree: the body's column is clear of the gate where it stopped and crosses it
    // one step on.
    const int model = map->entities[map->entityLookup[3]].model;
    auto crosses = [&] {
        float p[3];
        BSP_WorldToLocal(map, bodyAt.v, p);
        const float rise[3] = {0, 0.5f, 0};
        return BSP_TraceMoveEntity(map, model, p, rise, Monster[7].height / 16, 1, 2) != 0;
    };
    EXPECT_FALSE(crosses());
    MOVEENTITY(1, 3, angle + 16, 1, 3, nullptr);
    EXPECT_TRUE(crosses());
    MOVEENTITY(1, 3, angle, 1, 3, nullptr);
    // With the body gone it turns on.
    Monster[7].inUse = 0;
    MOVEENTITY(1, 3, 16, 1, 1, &angle);
    EXPECT_FLOAT_EQ(angle, last + 16);
}

TEST_F(EntityMovesInBuilding, TheTriggersCodeNamesThePosesToSaveAndSend) {
    LoadScene(R"(
event E
    open p0 p1 p2 p3
    jifsw p4 @skip
    closepair p0 p5 p1 p6 p3
skip:
    stepmove p7 p1 p2 p8 p9 p10 p3
    sound2d p3
    cycle p11 p1 p4 p12 p3
    end
    close p7 p1 p2 p3
event F
    wait p0
    end
)", {Trig("E", {100001, 35, 2, 0, 9, 2, 0, 300001, 50, 28, 29, 100002, 0}), Trig("F", {100})});
    const int nav = GetNavPntIdx(map, 2);
    ASSERT_GT(nav, 0);
    map->navPoints[nav].flags |= 1;
    MOVEENTITY(1, kLift, 30, 1, 3, nullptr);
    std::vector<std::string> records;
    Scene_ForEachEntityState([&records](const EntityStateRecord& r) {
        char line[96];
        std::snprintf(line, sizeof line, "%d %d %g %d %d", r.piece, r.entity, r.pose, r.navIndex, r.navBlocked);
        records.push_back(line);
    });
    // Piece 3 is not loaded: the step move is skipped; the code after the end is not walked.
    const std::string navRecord = "1 1 176 " + std::to_string(nav) + " 1";
    EXPECT_THAT(records, ::testing::ElementsAre(navRecord, "1 1 176 0 0", "1 2 30 0 0", "1 2 30 0 0"));

    // The state file takes the same records, 20 bytes each, counted in its header.
    ByteWriter file;
    gSegHeader[SEGH_ENTITY_STATES + 1] = 0;
    Scene_SaveEntityStates(&file);
    ASSERT_EQ(file.size(), 4u * 20u);
    EXPECT_EQ(gSegHeader[SEGH_ENTITY_STATES + 1], 4);
    // The first record as both readers find it.
    auto expectNavRecord = [nav](ByteReader& r) {
        EXPECT_EQ(r.i32(), 1);
        EXPECT_EQ(r.i32(), 1);
        EXPECT_EQ(r.f32(), 176.0f);
        EXPECT_EQ(r.i32(), nav);
        EXPECT_EQ(r.i32(), 1);
    };
    ByteReader saved(file.data());
    expectNavRecord(saved);
    // A joining player gets the same records in one entity pack.
    nettest::Host();
    Scene_SendEntityStates(nettest::kJoinerId);
    const std::vector<NetSentMessage>& sent = NetSend_Captured();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].dest, nettest::kJoinerId);
    EXPECT_EQ(sent[0].type, Z4sys_gentpack);
    ASSERT_EQ(sent[0].bytes.size(), 8u + 4u * 20u);
    ByteReader pack(sent[0].bytes);
    EXPECT_EQ(pack.i32(), Z4sys_gentpack);
    EXPECT_EQ(pack.i32(), 4);
    expectNavRecord(pack);
    nettest::ResetRoles();
    NetSend_StopCapture();
    Scene_Free();
}

}  // namespace
