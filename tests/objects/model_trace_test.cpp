// Segments against the posed models of props and creatures: the nearest model, a start
// inside, the stop in front of the hit, items never hit, the candidate limit, the pick under
// the cursor and the camera's pull-in.
#include <cmath>

#include "objects/model_trace.h"
#include "objects/player_object_services.h"
#include "tests/objects/motion_fixture.h"
#include "tests/objects/prop_records_fixture.h"
#include "tests/world/bsp_fixture.h"

using namespace motiontest;

TEST_F(Motion, TraceFindsTheNearerModelAndStopsInFrontOfIt) {
    // The far crate is created first; the near one is still tested first and wins.
    const WorldPoint farPoint = Rest(-350, 0, -100), nearPoint = Rest(-350, 0, -250);
    GOBJ* far = Crate(1, 5, farPoint.v);
    GOBJ* near = Crate(2, 5, nearPoint.v);
    const WorldPoint a = At(-350, 10, -450);
    struct Case {
        float radius;
    };
    for (const Case c : {Case{0.0f}, Case{1.0f}}) {
        float end[3] = {a.v[0], a.v[1], far->base[2] + 1000};
        EXPECT_EQ(TraceObjectModels(0, a.v, end, c.radius, 0), near->tag) << c.radius;
        EXPECT_NEAR(end[2], near->base[2] - kCrateHalf - c.radius, 0.01f) << "the radius in front of the face";
        EXPECT_EQ(end[0], a.v[0]);
    }
    EXPECT_EQ(gCollObjCount, 2);
    EXPECT_LT(gCollObjKey[0], gCollObjKey[1]);
    EXPECT_EQ(gCollObjList[0], near);

    // Ignoring the near crate finds the far one; missiles and items are never hit.
    float end[3] = {a.v[0], a.v[1], far->base[2] + 1000};
    EXPECT_EQ(TraceObjectModels(near->tag | OBJTAG_MISSILE, a.v, end, 0, 0), far->tag);
    OLIST_Unlink(far);
    near->tag = OBJTAG_ITEM + 2;
    float past[3] = {a.v[0], a.v[1], far->base[2] + 1000};
    EXPECT_EQ(TraceObjectModels(0, a.v, past, 0, 0), 0);
    EXPECT_EQ(past[2], far->base[2] + 1000) << "no hit leaves the end";
    near->tag = OBJTAG_PROP + 2;

    // A start on the model's face: that model, the end on the start.
    const float inside[3] = {near->base[0] - kCrateHalf, near->base[1] + 100, near->base[2]};
    float out[3] = {inside[0] + 2000, inside[1], inside[2]};
    EXPECT_EQ(TraceObjectModels(0, inside, out, 1.0f, 0), near->tag);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(out[i], inside[i]);
}

TEST_F(Motion, TheCandidateBeyondTwoHundredAndFiftySixIsDropped) {
    const WorldPoint at = Rest(-350, 0, -200);
    for (int i = 0; i < MAX_COLL_OBJS + 1; ++i) {
        GOBJ* o = WorldObject(i + 1, OBJTAG_PROP, 5, at.v);
        o->radius = 10;
    }
    float end[3] = {at.v[0], at.v[1], at.v[2] + 500};
    EXPECT_EQ(TraceObjectModels(0, at.v, end, 0, 0), 0);
    EXPECT_EQ(gCollObjCount, MAX_COLL_OBJS);
    EXPECT_NE(vxtest::DebugLogText().find("ZEM: insertSortCollObj() MAX_COLL_OBJS EXCEEDED!"), std::string::npos);
}

TEST_F(Motion, PickAndCameraAgainstCrates) {
    const WorldPoint crateAt = Rest(-350, 0, -200);
    GOBJ* crate = Crate(1, 6, crateAt.v);
    const WorldPoint eye = At(-350, 10, -450), beyond = At(-350, 10, 100);
    // A prop is picked only when its record says so; an opened one that opens away is not.
    struct Case {
        uint32_t recordFlags, objectFlags;
        bool picked;
    };
    const Case cases[] = {{0, 0, false}, {0x4, 0, true}, {0x4 | 0x4000, GOBJF_OPENED, false}, {0x4 | 0x4000, 0, true},
                          {0x4 | 0x10, GOBJF_MARKED, false}};
    for (const Case& c : cases) {
        vxtest::LoadPropRecords({{6, vxtest::PropRecordWith(c.recordFlags)}});
        crate->flags = (crate->flags & ~(GOBJF_OPENED | GOBJF_MARKED)) | c.objectFlags;
        EXPECT_EQ(PickObjectAlongRay(eye.v, beyond.v, nullptr), c.picked ? crate->tag : 0) << c.recordFlags;
    }
    crate->flags &= ~(GOBJF_OPENED | GOBJF_MARKED);
    EXPECT_EQ(PickObjectAlongRay(eye.v, beyond.v, crate), 0) << "the ignored object";

    // The camera behind the crate is pulled in front of it, `margin` short of the hit.
    float camera[3] = {beyond.v[0], beyond.v[1], beyond.v[2]};
    EXPECT_EQ(ClipCameraToObjects(eye.v, camera, 32.0f), 1);
    EXPECT_LE(camera[2], crate->base[2] - kCrateHalf - 32.0f + 0.01f);
    EXPECT_GT(camera[2], eye.v[2]);
    // With nothing between, the camera stays.
    float clear[3] = {eye.v[0], eye.v[1], eye.v[2] + 1000};
    const float kept = clear[2];
    EXPECT_EQ(ClipCameraToObjects(eye.v, clear, 32.0f), 0);
    EXPECT_EQ(clear[2], kept);
}

TEST(ModelTraceMath, ClosestPointsOfSegments) {
    ModelCollSegment a, b;
    const float a0[3] = {0, 0, 0}, a1[3] = {10, 0, 0};
    const float b0[3] = {5, 3, -5}, b1[3] = {5, 3, 5};
    ModelColl_SetSegment(&a, a0, a1);
    ModelColl_SetSegment(&b, b0, b1);
    float p[3];
    EXPECT_FLOAT_EQ(SegmentSegmentClosest(&a, &b, p), 3.0f);
    EXPECT_FLOAT_EQ(p[0], 5.0f);
    // Clamped to the ends.
    const float c0[3] = {20, 4, -5}, c1[3] = {20, 4, 5};
    ModelColl_SetSegment(&b, c0, c1);
    EXPECT_FLOAT_EQ(SegmentSegmentClosest(&a, &b, p), std::hypot(10.0f, 4.0f));
    EXPECT_FLOAT_EQ(p[0], 10.0f);
    // Parallel: the largest float.
    const float d0[3] = {0, 1, 0}, d1[3] = {10, 1, 0};
    ModelColl_SetSegment(&b, d0, d1);
    EXPECT_EQ(SegmentSegmentClosest(&a, &b, nullptr), 3.4028235e38f);

    // Insertion keeps key order, equal keys after the earlier ones.
    gCollObjCount = 0;
    GOBJ* objs[4] = {GOBJ_New(), GOBJ_New(), GOBJ_New(), GOBJ_New()};
    insertSortCollObj(objs[0], 5);
    insertSortCollObj(objs[1], 1);
    insertSortCollObj(objs[2], 5);
    insertSortCollObj(objs[3], 3);
    const GOBJ* order[4] = {objs[1], objs[3], objs[0], objs[2]};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(gCollObjList[i], order[i]) << i;
    for (GOBJ* o : objs) GOBJ_Free(o);
}
