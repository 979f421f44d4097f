// Bodies moving through the demo building: falls, steps, bodies against bodies, pushes that
// carry and shove, riders of a falling prop, a floating prop in the pool; impulses.
#include <cmath>
#include <string>

#include "creatures/monster_records.h"
#include "objects/entity_push.h"
#include "objects/entity_sweep.h"
#include "objects/falling_objects.h"
#include "objects/object_ext.h"
#include "objects/player_object_services.h"
#include "shell/player_input.h"
#include "tests/objects/motion_fixture.h"
#include "tests/objects/prop_records_fixture.h"

using namespace motiontest;

namespace {

// Drives bodies through falls, walks, pushes and jumps in a small building and compares where they
// stop with positions worked out beforehand. The table holds one plain function for each scenario,
// and the parameterised suite hands it the fixture that places the bodies. Results are read from
// shared globals such as Monster, the moved chain and the extension table, so a scenario that
// allocates something or holds a key undoes it itself. The later tests use the same fixture or,
// for impulses, a bare object.
struct MoveCase {
    const char* name;
    void (*run)(Motion& t);
};
// GoogleTest finds this by argument lookup and prints the case name in its reports; without it the
// struct would be dumped as raw bytes.
void PrintTo(const MoveCase& c, std::ostream* os) { *os << c.name; }

float Horizontal(const float* a, const float* b) { return std::hypot(a[0] - b[0], a[2] - b[2]); }

bool InMovedChain(const GOBJ* o) {
    for (const GOBJ* e = gMovedChainHead; e; e = e->movedNext)
        if (e == o) return true;
    return false;
}

const MoveCase kMoveCases[] = {
    {"ItemFallsOntoTheFloor",
     [](Motion& t) {
         const WorldPoint air = t.At(-350, 100, -200);
         GOBJ* item = t.Item(3, air.v);
         float lastTimer = 0;
         for (int frame = 0; frame < 60 && item->fallTimer >= lastTimer; ++frame) {
             lastTimer = item->fallTimer;
             UpdateFallingItems();
             // Landing sets the timer back to 0, so the loop has to leave here before the growth
             // check, which would fail on the landing frame.
             if (item->motionState & MOTION_GROUND) break;
             EXPECT_GT(item->fallTimer, lastTimer) << "in the air the timer keeps growing";
         }
         EXPECT_NEAR(item->base[1], t.Rest(0, 0, 0).v[1], 1.0f);
         EXPECT_TRUE(item->motionState & MOTION_GROUND);
         EXPECT_EQ(item->fallTimer, 0.0f);
         const float rest = item->base[1];
         UpdateFallingItems();
         EXPECT_EQ(item->base[1], rest) << "an item at rest is not moved";
     }},
    {"CreatureWalksUpTheSteps",
     [](Motion& t) {
         // North through the passage, 30 local units a frame: each step's face stops the
         // body and the next frame's step-up lifts it on.
         const WorldPoint from = t.Rest(360, 0, 100);
         t.Creature(0, from.v);
         for (int frame = 0; frame < 12; ++frame) {
             float to[3] = {Monster[0].position[0], Monster[0].position[1], Monster[0].position[2] + 30 * 16};
             // The clamp gives the walk a known end. From z 100 to 330 takes eight unhindered
             // frames of 30, so the twelve of the loop leave four for frames lost against step
             // faces.
             to[2] = std::fmin(to[2], t.At(0, 0, 330).v[2]);
             t.Walk(0, to);
             if (frame == 2) {
                 EXPECT_NEAR(Monster[0].position[1], t.Rest(0, 16, 0).v[1], 1.0f) << "on the first step";
             }
         }
         EXPECT_NEAR(Monster[0].position[1], t.Rest(0, 48, 0).v[1], 1.0f) << "on the upper floor";
         EXPECT_NEAR(Monster[0].position[2], t.At(0, 0, 330).v[2], 1.0f);
         EXPECT_EQ(Monster[0].obj->base[1], Monster[0].position[1]);
     }},
    {"CreatureSlidesAlongAnotherBody",
     [](Motion& t) {
         const WorldPoint a = t.Rest(-350, 0, -300);
         GOBJ* other = t.Creature(9, a.v);
         const WorldPoint start = t.Rest(-350, 0, -320);
         t.Creature(0, start.v);
         // Straight into the other body's side, a little to the right of its centre.
         const float to[3] = {a.v[0] + 40, a.v[1], a.v[2]};
         const MoveRequest r = t.Walk(0, to);
         EXPECT_EQ(r.blockTag, other->tag);
         EXPECT_GE(Horizontal(Monster[0].position, other->base), 0.7f * 2 * kBodyRadius - 0.5f) << "no overlap";
         // Both bodies share local x -350 and the walk asks for only 40 units to the right, so
         // ending beyond 40 can only come from sliding round the other body.
         EXPECT_GT(Monster[0].position[0], start.v[0] + 40.0f) << "slid round to the right";
         EXPECT_EQ(other->base[0], a.v[0]);
         EXPECT_EQ(other->base[2], a.v[2]);
     }},
    {"PushCarriesACreatureUpAndStopsAtTheCeiling",
     [](Motion& t) {
         const WorldPoint at = t.Rest(-350, 0, -200);
         GOBJ* body = t.Creature(0, at.v);
         // Emptied first, so that finding the body in the chain later proves that this push put it
         // there.
         ClearMovedChain();
         EXPECT_EQ(PushEntity(body, PUSH_AXIS_Y, 300.0f, 1), 1);
         EXPECT_NEAR(Monster[0].position[1], at.v[1] + 300.0f, 0.01f);
         EXPECT_NEAR(body->centre[1], Monster[0].position[1] + kBodyHalfHeight, 0.01f);
         EXPECT_TRUE(InMovedChain(body));
         // Into the ceiling (the hall is 3840 high): the lift cannot take it.
         const float before = Monster[0].position[1];
         // Already 300 up, another 3800 would put the feet at 4100, above the 3840 ceiling. The
         // push is refused whole: the answer is 0 and the height stays exactly as it was.
         EXPECT_EQ(PushEntity(body, PUSH_AXIS_Y, 3800.0f, 1), 0);
         EXPECT_EQ(Monster[0].position[1], before);
         // Down: as far as the floor allows.
         EXPECT_EQ(PushEntity(body, PUSH_AXIS_Y, -1000.0f, 1), 1);
         EXPECT_NEAR(Monster[0].position[1], at.v[1], 1.0f);
     }},
    {"FallingPropCarriesItsRiders",
     [](Motion& t) {
         vxtest::LoadPropRecords({{7, vxtest::PropRecordWith(0, 1.0f)}});
         const WorldPoint air = t.At(-350, 60, -200);
         GOBJ* mover = t.Crate(1, 7, air.v);
         const float on[3] = {air.v[0] + 50, air.v[1] + 2 * kCrateHalf, air.v[2]};
         GOBJ* rider = t.Item(2, on);
         rider->flags |= GOBJF_RESTING;
         ObjectExt* ext = NewObjectExt(1, OBJEXT_MOVER);
         gTerrObjExt[1] = ext;
         ext->mover.riders[0] = 2;
         // The offset is mover minus rider, so a rider's place is the mover's base minus the
         // offset. A rider 50 to the side is stored as -50 and comes back as +50.
         for (int k = 0; k < 3; ++k) ext->mover.riderOffset[0][k] = mover->base[k] - rider->base[k];
         // The prop pass alone runs here, not the item pass, so the rider comes down by being
         // carried.
         for (int frame = 0; frame < 60 && !(mover->motionState & MOTION_GROUND); ++frame) UpdateFallingProps();
         EXPECT_NEAR(mover->base[1], t.Rest(0, 0, 0).v[1], 1.0f);
         for (int k = 0; k < 3; ++k)
             EXPECT_NEAR(rider->base[k], mover->base[k] - ext->mover.riderOffset[0][k], 0.01f) << k;
         // The case put this extension into a global table, so it frees it and clears the slot; a
         // pointer left behind would dangle for whatever reads the table next.
         FreeIfSet(gTerrObjExt[1]);
         gTerrObjExt[1] = nullptr;
     }},
    {"FloatingPropRisesToThePoolSurface",
     [](Motion& t) {
         vxtest::LoadPropRecords({{8, vxtest::PropRecordWith(PROPF_FLOATS, 1.0f)}});
         // Dropped into the pool (64 local units deep), above its bottom.
         const WorldPoint inWater = t.At(-325, -30, 175);
         GOBJ* prop = t.Crate(1, 8, inWater.v);
         for (int frame = 0; frame < 80; ++frame) UpdateFallingProps();
         EXPECT_NEAR(prop->base[1] + prop->halfHeight, t.FloorY(), 8.0f) << "its top at the surface";
         EXPECT_TRUE(prop->motionState & MOTION_FLOATING);
         EXPECT_FALSE(prop->motionState & (MOTION_GROUND | MOTION_STEEP)) << "a floating prop never stands";
         // The same prop without the floating flag sinks to the bottom.
         vxtest::LoadPropRecords({{8, vxtest::PropRecordWith(0, 1.0f)}});
         // The prop from above is kept and only its record is replaced: the pass goes by the new
         // record 8, so the live prop starts to sink.
         for (int frame = 0; frame < 80; ++frame) UpdateFallingProps();
         EXPECT_NEAR(prop->base[1], t.Rest(0, -64, 0).v[1], 1.0f);
     }},
    {"PushShovesARowOfCratesAndStopsAtTheWall",
     [](Motion& t) {
         const WorldPoint a = t.Rest(-400, 0, -200), b = t.Rest(-370, 0, -200);
         GOBJ* first = t.Crate(1, 9, a.v);
         GOBJ* second = t.Crate(2, 9, b.v);
         EXPECT_EQ(PushEntity(first, PUSH_AXIS_X, 400.0f, 0), 1);
         EXPECT_NEAR(first->base[0], a.v[0] + 400.0f, 1.5f);
         // The bases start 30 local units, or 480 world units, apart. Had the second crate stayed
         // put, the gap would now be 480 - 400 = 80.
         EXPECT_GE(second->base[0] - first->base[0], 2 * kCrateHalf - 2.0f) << "the second crate was shoved on";
         // Against the hall's west wall (x = -600) nothing goes further than the wall allows.
         const WorldPoint w = t.Rest(-560, 0, 0);
         GOBJ* walled = t.Crate(3, 9, w.v);
         EXPECT_EQ(PushEntity(walled, PUSH_AXIS_X, -1000.0f, 0), 0);
         EXPECT_GE(walled->base[0], t.At(-600, 0, 0).v[0]);
         // An item in the same place steps aside from the pusher by more than 2048.
         GOBJ* item = t.Item(4, t.Rest(-560, 0, 100).v);
         const float before[3] = {item->base[0], item->base[1], item->base[2]};
         const WorldPoint pusher = t.At(-500, 0, 100 - 40);
         // The item steps aside from this point, so it is set before the push. The pusher stands
         // 60 local units east and 40 south of the item.
         std::memcpy(gPusherCentre, pusher.v, sizeof gPusherCentre);
         EXPECT_EQ(PushEntity(item, PUSH_AXIS_X, -1000.0f, 0), 1);
         EXPECT_GT(Horizontal(item->base, before), 2048.0f);
     }},
    {"PlayerJumpsBackAndCannotJumpInTheAir",
     [](Motion& t) {
         // A back jump rises at 5120 a second, then falls with factor 1.7.
         const WorldPoint at = t.Rest(-350, 0, -200);
         GOBJ* body = t.Creature(0, at.v);
         // Ground and request are both needed to start a jump; the second body below has the
         // request alone and loses it.
         body->motionState = MOTION_GROUND | MOTION_JUMP_REQUEST;
         gMoveKeys[MOVE_BACK] = 1;
         MoveRequest r{};
         // Each step begins where the last one left the body, so the start is copied from the
         // monster record every time before MoveObject runs.
         auto physicsStep = [&] {
             std::memcpy(r.start, Monster[0].position, sizeof r.start);
             r.object = body;
             r.stepHeight = 768;
             r.flags = MOVEREQ_BOX | MOVEREQ_PHYSICS;
             MoveObject(&r);
         };
         physicsStep();
         EXPECT_EQ(gJumpKind, JUMP_BACK);
         EXPECT_TRUE(body->motionState & MOTION_AIRBORNE);
         EXPECT_FALSE(body->motionState & MOTION_JUMP_REQUEST);
         // For a dt of 0.1 the first step would fall 0.001 x 8192 x 4 = 32.8 and rise 512, a net
         // gain of 479.2 units.
         const float dt = gFrameSec;
         // The step's fall comes first (indoors without terrain: factor 4).
         EXPECT_NEAR(Monster[0].position[1], at.v[1] - dt * dt * dt * 8192 * 4 + 5120 * dt, 0.01f);
         const float y1 = Monster[0].position[1];
         const float t1 = body->fallTimer;
         physicsStep();
         EXPECT_NEAR(Monster[0].position[1], y1 + 5120 * dt - t1 * t1 * dt * 8192 * 1.7f, 0.01f);
         gMoveKeys[MOVE_BACK] = 0;

         // Off the ground, high above the floor, nothing below: the request is dropped.
         GOBJ* high = t.Creature(1, t.Rest(-300, 100, -200).v);
         high->motionState = MOTION_JUMP_REQUEST;
         std::memcpy(r.start, Monster[1].position, sizeof r.start);
         r.object = high;
         MoveObject(&r);
         EXPECT_FALSE(high->motionState & (MOTION_AIRBORNE | MOTION_JUMP_REQUEST));
         EXPECT_LT(Monster[1].position[1], r.start[1]) << "it falls";
     }},
};

class MoveCases : public Motion, public ::testing::WithParamInterface<MoveCase> {};

}  // namespace

TEST_P(MoveCases, MovesTheBody) { GetParam().run(*this); }
INSTANTIATE_TEST_SUITE_P(Table, MoveCases, ::testing::ValuesIn(kMoveCases),
                         [](const ::testing::TestParamInfo<MoveCase>& info) { return std::string(info.param.name); });

// Covers two kinds of impulse: the one held in an object, which runs down frame by frame, and a
// creature's knock-back, which adds up as a vector. No fixture is needed, since the test sets the
// frame time itself.
TEST(ObjectImpulse, DecaysAndAddsUp) {
    // An item's impulse spends the frame's share of its speed and stops below 32.
    gFrameSec = 0.1f;
    GOBJ* o = GOBJ_New();
    o->tag = OBJTAG_ITEM + 1;
    o->flags |= GOBJF_RESTING;
    const float dir[3] = {2, 0, 0};
    SetObjectImpulse(o, dir, 1000.0f);
    EXPECT_TRUE(o->flags & GOBJF_IMPULSE);
    EXPECT_FLOAT_EQ(o->impulseDir[0], 1.0f);
    SetObjectImpulse(o, dir, 5.0f);
    EXPECT_FLOAT_EQ(o->impulse, 1000.0f) << "no second impulse while one runs";
    MoveRequest r{};
    r.object = o;
    float speed = 1000.0f;
    int frames = 0;
    while ((o->flags & GOBJF_IMPULSE) && frames < 100) {
        ObjectPhysicsStep(&r);
        speed *= 0.9f;
        // The last step sets the impulse to 0 while the value tracked here is about 30.9, so the
        // two are compared only as long as the flag is set.
        if (o->flags & GOBJF_IMPULSE) {
            EXPECT_NEAR(o->impulse, speed, 0.5f);
        }
        ++frames;
    }
    EXPECT_FALSE(o->flags & GOBJF_IMPULSE);
    EXPECT_EQ(o->impulse, 0.0f);
    EXPECT_EQ(frames, 33) << "1000 x 0.9^n first drops below 32 at n = 33";
    GOBJ_Free(o);

    // Creature pushes: damped by mass (capped at 200), added as vectors, capped at 8192.
    struct Case {
        float mass, force, expected;
    };
    // Mass 200 takes 16 percent off, so 1000 becomes 840, and mass 300 gives the same because of
    // the cap. A force of 0.11 would leave 0.092, and so small a push is dropped to 0.
    const Case cases[] = {{300, 1000, 840}, {200, 1000, 840}, {0, 1000, 1000}, {200, 0.11f, 0}};
    for (const Case& c : cases) {
        Monster[9] = MonsterData{};
        MonRec rec{};
        rec.data.mass = static_cast<int16_t>(c.mass);
        Monster[9].rec = &rec;
        ApplyCreatureImpulse(9, dir, c.force);
        EXPECT_NEAR(Monster[9].knockBack.force, c.expected, 0.01f) << c.mass;
        // The record is local to this pass of the loop, so the pointer is cleared before it goes
        // out of scope.
        Monster[9].rec = nullptr;
    }
    Monster[9] = MonsterData{};
    const float x[3] = {1, 0, 0}, z[3] = {0, 0, 1};
    AddCreatureImpulse(9, x, 3000);
    AddCreatureImpulse(9, z, 4000);
    // 3000 along x and 4000 along z make 5000, with a z share of 4000 / 5000 = 0.8. The 8000 added
    // next along x would give about 11705, which the cap cuts to 8192.
    EXPECT_NEAR(Monster[9].knockBack.force, 5000, 0.5f);
    EXPECT_NEAR(Monster[9].knockBack.direction[2], 0.8f, 0.001f);
    AddCreatureImpulse(9, x, 8000);
    EXPECT_FLOAT_EQ(Monster[9].knockBack.force, 8192.0f);
}

TEST_F(Motion, LedgeClimbFindsTheLedgeTop) {
    // The hall's west wall carries a ledge (top at local 112) from z -300 to 100. A jumping
    // player character facing west, blocked against its face, finds its top.
    struct Case {
        float z;
        int heading;
        uint16_t state;
        int found;
    };
    const Case cases[] = {
        {-100, 768, MOTION_AIRBORNE, 1},
        {-100, 768, 0, 0},                                 // not in the air
        {-100, 768, MOTION_AIRBORNE | MOTION_NO_LEDGE, 0},  // ledges switched off
        {-100, 512, MOTION_AIRBORNE, 0},                   // facing south, away from its move
        {200, 768, MOTION_AIRBORNE, 0},                    // beside the ledge: only the wall
    };
    for (const Case& c : cases) {
        const WorldPoint start = At(-486, 70, c.z);
        GOBJ* body = Creature(0, start.v);
        body->motionState = c.state;
        Monster[0].angles[1] = static_cast<float>(c.heading);
        // The creature is moved 30 local units west while the request keeps the old start, so the
        // two together describe the step that was blocked.
        Monster[0].position[0] -= 30 * 16;
        MoveRequest r{};
        std::memcpy(r.start, start.v, sizeof r.start);
        r.object = body;
        GetObjectMotionKind(body);
        EXPECT_EQ(TryLedgeClimb(&r, start.v[1]), c.found) << c.z << " " << c.heading << " " << c.state;
        if (c.found) {
            // The ledge top is at local 112 and the point is expected at 116, which is 64 world
            // units above it, give or take 24.
            EXPECT_NEAR(Monster[0].climb.point[1], At(0, 116, 0).v[1], 24.0f) << "on the ledge top";
            EXPECT_LT(Monster[0].climb.point[0], At(-520, 0, 0).v[0]) << "over the ledge";
        }
        // Each case makes a new creature 0; a body left in the object list could stand in the way
        // of the next one.
        OLIST_Unlink(body);
    }
}

// One prop's record does not let it fall, the other is flagged to sit out a pass. The skip flag
// lasts for one pass, so the first pass uses it up and the second drops the prop.
TEST_F(Motion, FallPassesSkipPropsThatDoNotFall) {
    vxtest::LoadPropRecords(
        {{5, vxtest::PropRecordWith(0, 0.0f)}, {6, vxtest::PropRecordWith(0, 1.0f)}});  // 5 never falls
    const WorldPoint air = At(-350, 100, -200), air2 = At(-200, 100, -200);
    GOBJ* fixed = Crate(1, 5, air.v);
    GOBJ* once = Crate(2, 6, air2.v);
    once->flags |= GOBJF_SKIP_FALL | GOBJF_MOVED;
    fixed->flags |= GOBJF_MOVED;
    UpdateFallingProps();
    EXPECT_EQ(fixed->base[1], air.v[1]);
    EXPECT_FALSE(fixed->flags & GOBJF_MOVED) << "the pass clears the moved mark";
    EXPECT_EQ(once->base[1], air2.v[1]) << "skips this pass";
    EXPECT_FALSE(once->flags & GOBJF_SKIP_FALL);
    UpdateFallingProps();
    EXPECT_LT(once->base[1], air2.v[1]) << "and falls in the next";
    EXPECT_EQ(fixed->base[1], air.v[1]);
}
