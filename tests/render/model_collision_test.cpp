// Collision against posed models: the primitives, posed vertices of the demo body and its
// animation, placement with scale and mirroring, the box query, the sweep and the push.
#include <gtest/gtest.h>

#include <cmath>

#include "objects/gobj.h"
#include "render/model_collision.h"
#include "tests/render/model_coll_fixture.h"

using namespace colltest;

namespace {

constexpr int kBody = 1;  // the first player body, 250 units tall
constexpr int kChest = 172;
constexpr int kSlotAttack = 9;
constexpr int kFixture = 400;

ModelCollBox Box(float x0, float y0, float z0, float x1, float y1, float z1) { return {{x0, y0, z0}, {x1, y1, z1}}; }

}  // namespace

TEST(ModelCollPrimitives, SegmentsAgainstPlanes) {
    ModelCollTriangle floor;
    const float P[3] = {0, 0, 0}, Q[3] = {100, 0, 0}, S[3] = {0, 0, 100};
    ModelColl_SetTriangle(&floor, P, Q, S);
    EXPECT_NEAR(std::fabs(floor.n[1]), 1.0f, 1e-6f);
    EXPECT_FLOAT_EQ(floor.area, 10000.0f);
    struct Case {
        float a[3], b[3];
        bool hits;
        const char* what;
    } cases[] = {
        {{10, 50, 10}, {10, -50, 10}, true, "straight down through it"},
        {{10, 50, 10}, {10, 1, 10}, false, "stops short of the plane"},
        {{10, -1, 10}, {10, -50, 10}, false, "starts beyond the plane"},
        {{0, 5, 0}, {100, 5.0000005f, 0}, false, "parallel to the plane"},
        {{10, 0, 10}, {10, -50, 10}, true, "starts on the plane"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ModelCollSegment s;
        ModelColl_SetSegment(&s, c.a, c.b);
        float hit[3];
        EXPECT_EQ(ModelColl_SegmentHitsPlane(&floor, &s, hit), c.hits);
        if (c.hits) {
            EXPECT_NEAR(hit[1], 0.0f, 1e-4f);
        }
    }
    // Inside the triangle edges included; the face reaches the parallelogram's far corner.
    const float edge[3] = {50, 0, 50}, corner[3] = {100, 0, 100}, out[3] = {-0.01f, 0, 10};
    EXPECT_TRUE(ModelColl_PointInTriangle(&floor, edge));
    EXPECT_FALSE(ModelColl_PointInTriangle(&floor, corner));
    EXPECT_TRUE(ModelColl_PointInFace(&floor, corner));
    EXPECT_FALSE(ModelColl_PointInTriangle(&floor, out));
    // The normal points down (e1 x e2): a ray from above starts behind the plane (distance 0);
    // one from below meets it at its distance, unless that lies beyond the limit.
    const float down[3] = {0, -1, 0}, up[3] = {0, 1, 0}, above[3] = {10, 30, 10}, below[3] = {10, -30, 10};
    EXPECT_FLOAT_EQ(floor.n[1], -1.0f);
    float t = 1000;
    EXPECT_TRUE(ModelColl_RayHitsPlane(&floor, above, down, &t));
    EXPECT_EQ(t, 0.0f);
    t = 1000;
    EXPECT_TRUE(ModelColl_RayHitsPlane(&floor, below, up, &t));
    EXPECT_FLOAT_EQ(t, 30.0f);
    t = 20;
    EXPECT_FALSE(ModelColl_RayHitsPlane(&floor, below, up, &t));
    const float along[3] = {1, 0, 0};
    EXPECT_FALSE(ModelColl_RayHitsPlane(&floor, below, along, &t));
    // A segment of length 0 keeps a zero direction.
    ModelCollSegment zero;
    ModelColl_SetSegment(&zero, P, P);
    EXPECT_EQ(zero.length, 0.0f);
    EXPECT_EQ(zero.dir[0], 0.0f);
}

TEST(ModelCollPrimitives, BoxesAndClasses) {
    ModelCollBox a = Box(0, 0, 0, 10, 10, 10), touching = Box(10, 10, 10, 20, 20, 20),
                 apart = Box(10.01f, 0, 0, 20, 5, 5);
    EXPECT_TRUE(ModelColl_BoxesOverlap(&a, &touching));
    EXPECT_FALSE(ModelColl_BoxesOverlap(&a, &apart));
    EXPECT_EQ(ModelColl_BoxOutside(&a, &touching), 1);
    EXPECT_EQ(ModelColl_BoxOutside(&a, &apart), 0);
    ModelCollBox e;
    ModelColl_ClearBox(&e);
    EXPECT_TRUE(ModelColl_BoxIsEmpty(&e));
    EXPECT_EQ(e.min[0], 3.4028235e38f);
    const float p[3] = {5, -3, 12};
    ModelColl_ExpandBox(p, &e);
    ModelColl_BoxUnion(&a, &e);
    EXPECT_FLOAT_EQ(e.min[1], -3);
    EXPECT_FLOAT_EQ(e.max[2], 12);
    EXPECT_TRUE(ModelColl_PointInBox(&e, p));

    struct {
        const char* name;
        int cls;
    } names[] = {{"NOCOLL_HELM", 4096}, {"nocoll_cape", 4096}, {"NOCOLL", 1}, {"FLOOR0_DECK", 2}, {"FLOOR1", 4},
                 {"FLOOR9", 1024},      {"FLOORX", 1},         {"floor0", 1}, {"BODY", 1},        {"", 1}};
    for (const auto& n : names) EXPECT_EQ(ModelColl_MeshClass(n.name), n.cls) << n.name;
}

TEST(ModelCollision, SegmentHitsTheDemoBodyAndMissesBesideIt) {
    OpenModels();
    ZEMModel* m = LoadGrannyModel(kBody, 0, ZEMLOAD_NOANIM);
    ASSERT_NE(m, nullptr);
    Place(m, 10000, 200, 20000, 256);
    // At chest height a line along z through the body hits its front; a line beside it misses.
    const float a[3] = {10000, 200 + 160, 20000 - 300}, b[3] = {10000, 200 + 160, 20000 + 300};
    float hit[3];
    ASSERT_TRUE(SegmentHitsInstance(m, a, b, hit));
    EXPECT_LT(hit[2], 20000);
    EXPECT_GT(hit[2], 20000 - 80);
    const float a2[3] = {10000 + 150, 360, 19700}, b2[3] = {10000 + 150, 360, 20300};
    EXPECT_FALSE(SegmentHitsInstance(m, a2, b2, nullptr));
    // Above the head nothing.
    const float a3[3] = {10000, 200 + 300, 19700}, b3[3] = {10000, 200 + 300, 20300};
    EXPECT_FALSE(SegmentHitsInstance(m, a3, b3, nullptr));
    // Moving the body moves the hit (placement forgets the posed vertices).
    Place(m, 10000, 200, 20100, 256);
    ASSERT_TRUE(SegmentHitsInstance(m, a, b, hit));
    EXPECT_GT(hit[2], 20100 - 80);
    FreeZEMModelInstance(m);
}

TEST(ModelCollision, HitFollowsAnAnimatedArm) {
    OpenModels();
    ZEMModel* m = LoadGrannyModel(kBody, 0, ZEMLOAD_NOANIM);
    ASSERT_NE(m, nullptr);
    gModelClock = 1.0f;
    Place(m, 0, 0, 0);
    float rest[3], mat[9];
    ASSERT_EQ(GetZEMModelBonePositionByName(m, "Bip01 R Hand", rest, mat), 1);

    ASSERT_GE(SetZEMModelBaseAnimation(m, kSlotAttack, 1, 0.0f, 1.0f), 0);
    gModelClock = 1.5f;  // half way: the arm is raised
    ComputeZEMModelBounds(m, nullptr, nullptr);
    float raised[3];
    ASSERT_EQ(GetZEMModelBonePositionByName(m, "Bip01 R Hand", raised, mat), 1);
    ASSERT_GT(std::fabs(raised[1] - rest[1]) + std::fabs(raised[2] - rest[2]), 60.0f) << "the hand moved";

    // A short line across the raised hand, along x, hits it now ...
    const float a[3] = {raised[0] - 25, raised[1], raised[2]}, b[3] = {raised[0] + 25, raised[1], raised[2]};
    float hit[3];
    EXPECT_TRUE(SegmentHitsInstance(m, a, b, hit));
    // ... and did not in the rest pose.
    FreeZEMModelControls(m);
    gModelClock = 1.6f;
    ComputeZEMModelBounds(m, nullptr, nullptr);
    EXPECT_FALSE(SegmentHitsInstance(m, a, b, nullptr));
    FreeZEMModelInstance(m);
}

TEST(ModelCollision, BoundsOfThePlacedChest) {
    OpenModels();
    ZEMModel* m = LoadGrannyModel(kChest, 0, ZEMLOAD_NOANIM);
    ASSERT_NE(m, nullptr);
    GOBJ* obj = GOBJ_New();
    obj->model = m;
    const float base[3] = {5000, 100, 7000};
    for (int k = 0; k < 3; ++k) obj->base[k] = base[k];
    SetZEMModelPlacement(m, base, obj->angles);
    UpdateObjectModelBounds(obj);
    // The chest spans x -40..40, y 0..50 and z -50..25 around its base.
    const float want[6] = {4960, 100, 6950, 5040, 150, 7025};
    for (int k = 0; k < 6; ++k) EXPECT_NEAR(obj->box[k], want[k], 0.01f) << k;
    EXPECT_NEAR(obj->centreOffset[0], 0, 0.01f);
    EXPECT_NEAR(obj->centreOffset[1], 25, 0.01f);
    EXPECT_NEAR(obj->centreOffset[2], -12.5f, 0.01f);
    EXPECT_NEAR(obj->boundRadius, std::sqrt(80.0f * 80 + 50 * 50 + 75 * 75) / 2, 0.01f);
    // The lid is the second mesh: its box sits on top.
    EXPECT_NEAR(m->parts[0].meshBounds[1].min[1], 140, 0.01f);
    EXPECT_NEAR(m->parts[0].meshBounds[1].max[1], 150, 0.01f);
    obj->model = nullptr;
    GOBJ_Free(obj);
    FreeZEMModelInstance(m);
}

TEST(ModelCollision, ScaledAndMirroredPlacement) {
    OpenModels();
    // A post at x 100..140 only on the positive-x side.
    ZEMModel* m = LoadScene(kFixture, "POSTFIX", PropScene("POSTFIX", {BoxMesh("POST", 100, 140, 0, 200, -20, 20)}));
    ASSERT_NE(m, nullptr);
    auto hitsAt = [&](float x) {
        const float a[3] = {x, 300, 0}, b[3] = {x, -10, 0};
        return SegmentHitsInstance(m, a, b, nullptr);
    };
    Place(m, 0, 0, 0);
    EXPECT_TRUE(hitsAt(120));
    EXPECT_FALSE(hitsAt(250));
    EXPECT_FALSE(hitsAt(-120));
    m->scale = 2.0f;
    Place(m, 0, 0, 0);
    EXPECT_TRUE(hitsAt(250));
    EXPECT_FALSE(hitsAt(150));
    m->scale = 1.0f;
    m->flags |= ZEMF_MIRRORED;
    Place(m, 0, 0, 0);
    EXPECT_TRUE(hitsAt(-120));
    EXPECT_FALSE(hitsAt(120));
    // A quarter turn takes the post from +x to -z.
    m->flags = 0;
    Place(m, 0, 0, 0, 256);
    ModelCollBox box;
    ComputeZEMModelBounds(m, nullptr, &box);
    EXPECT_NEAR(box.max[0] - box.min[0], 40, 0.1f);
    EXPECT_NEAR(std::fabs(box.min[2] + box.max[2]) / 2, 120, 0.1f);
    FreeZEMModelInstance(m);
}

TEST(ModelCollision, BoxAgainstWallsRampsAndSkippedMeshes) {
    OpenModels();
    kit::GlbScene scene =
        PropScene("WALLFIX", {BoxMesh("WALL", 200, 220, 0, 400, -100, 100),        // tall and thin
                              FloorMesh("RAMPLIKE", -300, -100, -100, 100, 10),    // flat and low
                              BoxMesh("NOCOLL_PLUME", -50, 50, 0, 400, -50, 50),   // in the middle, never hit
                              BoxMesh("FLOOR1_STEP", -50, 50, 0, 30, 200, 260)});  // class 4
    ZEMModel* m = LoadScene(kFixture, "WALLFIX", scene);
    ASSERT_NE(m, nullptr);
    Place(m, 0, 0, 0);
    const float centre[3] = {190, 100, 0};
    ModelCollContacts c;

    // A box reaching into the wall: contacts on its +x side, even below the step level.
    ModelColl_ClearContacts(&c);
    ModelCollBox q = Box(150, 1, -40, 210, 200, 40);
    ASSERT_EQ(ModelColl_BoxAgainstModel(&q, m, &c, centre, 150, 0), 1);
    EXPECT_FALSE(ModelColl_BoxIsEmpty(&c.box[2]));
    EXPECT_TRUE(ModelColl_BoxIsEmpty(&c.box[4]));
    EXPECT_LE(c.box[2].min[1], 1.01f) << "low wall contacts stay at the side";
    EXPECT_GE(c.box[2].min[0], 200 - 0.01f);

    // The low flat piece goes to box 4.
    ModelColl_ClearContacts(&c);
    const float c2[3] = {-200, 100, 0};
    q = Box(-250, 0, -40, -150, 200, 40);
    ASSERT_EQ(ModelColl_BoxAgainstModel(&q, m, &c, c2, 150, 0), 1);
    EXPECT_FALSE(ModelColl_BoxIsEmpty(&c.box[4]));
    for (int k : {0, 1, 2, 3, 5}) EXPECT_TRUE(ModelColl_BoxIsEmpty(&c.box[k])) << k;

    // Inside the plume only: nothing.
    ModelColl_ClearContacts(&c);
    q = Box(-20, 100, -20, 20, 300, 20);
    EXPECT_EQ(ModelColl_BoxAgainstModel(&q, m, &c, centre, 0, 0), 0);
    // The class-4 step counts unless the mask names it.
    q = Box(-20, 0, 210, 20, 50, 250);
    EXPECT_EQ(ModelColl_BoxAgainstModel(&q, m, &c, centre, 0, 0), 1);
    ModelColl_ClearContacts(&c);
    EXPECT_EQ(ModelColl_BoxAgainstModel(&q, m, &c, centre, 0, 4), 0);
    // Just touching the wall's face counts.
    q = Box(100, 0, -10, 200, 100, 10);
    EXPECT_EQ(ModelColl_BoxAgainstModel(&q, m, &c, centre, 0, 0), 1);
    // A box in the open.
    q = Box(500, 0, 500, 600, 100, 600);
    EXPECT_EQ(ModelColl_BoxAgainstModel(&q, m, &c, centre, 0, 0), 0);

    // The same query with the scratch holding another instance transforms meshes one by one.
    ZEMModel* chest = LoadGrannyModel(kChest, 0, ZEMLOAD_NOANIM);
    ASSERT_NE(chest, nullptr);
    ModelColl_FillScratch(chest);
    ModelColl_ClearContacts(&c);
    q = Box(150, 1, -40, 210, 200, 40);
    EXPECT_EQ(ModelColl_BoxAgainstModel(&q, m, &c, centre, 150, 0), 1);
    EXPECT_FALSE(ModelColl_ScratchHolds(m));
    EXPECT_FALSE(ModelColl_BoxIsEmpty(&c.box[2]));

    // Through an object: its model with mask 4096; no model, no data.
    GOBJ* obj = GOBJ_New();
    EXPECT_EQ(ModelColl_TraceModel(&q, obj, &c, centre, 0), -1);
    obj->model = m;
    EXPECT_EQ(ModelColl_TraceModel(&q, obj, &c, centre, 0), 1);
    obj->model = nullptr;
    GOBJ_Free(obj);
    FreeZEMModelInstance(chest);
    FreeZEMModelInstance(m);
}

TEST(ModelCollSweep, SidesLiftsAndDrops) {
    GOBJ* mover = GOBJ_New();
    const float start[3] = {0, 100, 0};
    for (int k = 0; k < 3; ++k) mover->centre[k] = start[k];
    ModelCollBox mb = Box(-50, 0, -50, 50, 200, 50);
    ModelCollContacts c;

    // Only a floor contact: lifted once onto it; the returned flags stop a second lift.
    ModelColl_ClearContacts(&c);
    c.box[4] = Box(-10, 0, -10, 10, 20, 10);
    const float move[3] = {0, 0, 10};
    int flags = 0;
    EXPECT_EQ(ModelColl_SweepCreature(mover, &mb, &c, move, &flags), 1);
    EXPECT_FLOAT_EQ(mover->centre[1], 121);
    EXPECT_EQ(flags, 0x70);
    EXPECT_EQ(ModelColl_SweepCreature(mover, &mb, &c, move, &flags), -1);
    EXPECT_FLOAT_EQ(mover->centre[1], 121);

    // A contact ahead in +z with the move going into it: pushed back by the move + 1.
    mover->centre[2] = 0;
    ModelColl_ClearContacts(&c);
    c.box[0] = Box(-10, 50, 30, 10, 60, 40);
    flags = 0;
    EXPECT_EQ(ModelColl_SweepCreature(mover, &mb, &c, move, &flags), 1);
    EXPECT_FLOAT_EQ(mover->centre[2], -11);
    EXPECT_EQ(flags, 3);
    // With the z sides forbidden that contact cannot be resolved.
    mover->centre[2] = 0;
    EXPECT_EQ(ModelColl_SweepCreature(mover, &mb, &c, move, &flags), -1);

    // Two sides: the one the move runs into (x) wins over a deeper one it does not.
    ModelColl_ClearContacts(&c);
    c.box[1] = Box(-10, 50, -50, 10, 60, -10);  // 40 deep behind, the move leaves it
    c.box[2] = Box(45, 50, -5, 60, 60, 5);      // 5 deep ahead in x
    const float moveX[3] = {3, 0, 0};
    flags = 0;
    mover->centre[0] = 0;
    EXPECT_EQ(ModelColl_SweepCreature(mover, &mb, &c, moveX, &flags), 1);
    EXPECT_FLOAT_EQ(mover->centre[0], -4);  // cut to the move (3) + 1
    EXPECT_EQ(flags, 12);

    // A side box holding a smaller one empties it.
    ModelColl_ClearContacts(&c);
    c.box[0] = Box(-40, 50, 10, 40, 60, 60);
    c.box[3] = Box(-10, 50, 20, 0, 60, 30);
    flags = 0;
    mover->centre[2] = 0;
    ModelColl_SweepCreature(mover, &mb, &c, move, &flags);
    EXPECT_TRUE(ModelColl_BoxIsEmpty(&c.box[3]));

    // A contact above the centre only: pushed down below it.
    ModelColl_ClearContacts(&c);
    c.box[5] = Box(-10, 180, -10, 10, 220, 10);
    flags = 0;
    mover->centre[1] = 100;
    EXPECT_EQ(ModelColl_SweepCreature(mover, &mb, &c, move, &flags), 1);
    EXPECT_FLOAT_EQ(mover->centre[1], 100 - 21);
    EXPECT_EQ(flags, 0xB0);
    ModelColl_ClearContacts(&c);
    EXPECT_EQ(ModelColl_SweepCreature(mover, &mb, &c, move, &flags), -1);
    GOBJ_Free(mover);
}

TEST(ModelCollPush, CreaturesPushedApart) {
    GOBJ* a = GOBJ_New();
    GOBJ* b = GOBJ_New();
    auto set = [](GOBJ* o, float x, float y, float z) { o->centre[0] = x, o->centre[1] = y, o->centre[2] = z; };
    a->radius = b->radius = 100;
    a->halfHeight = b->halfHeight = 500;

    // Coincident centres: along (-1, 0, -1), scaled to the penetration.
    set(a, 1000, 500, 1000);
    set(b, 1000, 500, 1000);
    float target[3] = {1000, 500, 1000};
    ASSERT_EQ(ModelColl_PushCreatures(a, b, target, 0), 1);
    float t = (140 - std::sqrt(2.0f) + 1) / std::sqrt(2.0f);
    EXPECT_NEAR(a->centre[0], 1000 - t, 1e-3f);
    EXPECT_NEAR(a->centre[2], 1000 - t, 1e-3f);
    EXPECT_FLOAT_EQ(a->centre[1], 500);
    EXPECT_NEAR(target[0], 1000 - t, 1e-3f);

    // Too far apart, or one above the other: nothing.
    set(a, 0, 500, 0);
    set(b, 141, 500, 0);
    EXPECT_EQ(ModelColl_PushCreatures(a, b, target, 0), 0);
    set(b, 50, 1500, 0);
    EXPECT_EQ(ModelColl_PushCreatures(a, b, target, 0), 0);

    // With an x side used, along z only to the reach + 1.
    set(a, 0, 500, 0);
    set(b, 30, 500, 40);
    float tz[3] = {0, 500, 0};
    ASSERT_EQ(ModelColl_PushCreatures(a, b, tz, 0x4), 1);
    EXPECT_FLOAT_EQ(a->centre[0], 0);
    EXPECT_NEAR(40 - a->centre[2], std::sqrt(141.0f * 141 - 30 * 30), 1e-3f);

    // Deep horizontally, shallow vertically: lifted on top, unless lifting is forbidden.
    set(a, 0, 990, 0);
    set(b, 10, 0, 10);
    float tl[3] = {0, 990, 0};
    ASSERT_EQ(ModelColl_PushCreatures(a, b, tl, 0), 1);
    EXPECT_NEAR(a->centre[1], 990 + 10 * 1.007f, 1e-3f);
    set(a, 0, 990, 0);
    ASSERT_EQ(ModelColl_PushCreatures(a, b, tl, 0x10), 1);
    EXPECT_FLOAT_EQ(a->centre[1], 990);

    // The start keeps the push only where a's own move this step does not oppose it.
    set(a, 0, 500, 0);
    set(b, 50, 500, 1);
    float ts[3] = {-100, 500, 0};  // a moved +100 in x this step
    ASSERT_EQ(ModelColl_PushCreatures(a, b, ts, 0), 1);
    EXPECT_LT(a->centre[0], 0);
    EXPECT_FLOAT_EQ(ts[0], -100) << "the push back is smaller than the move";
    GOBJ_Free(a);
    GOBJ_Free(b);
}
