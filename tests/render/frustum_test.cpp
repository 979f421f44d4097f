// Sphere tests against the view planes and clipped camera-space polygons.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "objects/gobj.h"
#include "render/card_device.h"
#include "render/frustum.h"
#include "render/view.h"
#include "tests/render/card_fixture.h"

namespace {

// Checks that spheres and polygons are kept, cut or rejected correctly against the six planes of a
// 640 by 480 view. Sphere tests and the clipper are called directly and judged by their return
// values and output vertices. The drawing wrappers run on a recording card, where the logged draw
// calls are counted. Tests that count draws must open that card first, and clear its log before
// each count that should start from zero.
CardView MakeView() {
    CardView v;
    Card_InitView(&v, nullptr, nullptr, 640, 480, 0, 0);
    return v;
}

// Triangles drawn on the recording card since the last clear.
int Triangles() {
    int n = 0;
    // rfind with position 0 matches only at the start of the line. A fan is logged as one call per
    // triangle, so calls and triangles agree: a pentagon gives 3.
    for (const std::string& l : plat::Gfx_RecordedCalls()) n += l.rfind("DrawPrimitiveUP", 0) == 0;
    return n;
}

// Must return void, because ASSERT_TRUE leaves the function with a plain return. Clearing after
// Card_BeginFrame keeps setup calls out of the counts.
void OpenRecordingCard() {
    ASSERT_TRUE(cardtest::OpenCard(cardtest::Backend::Recording));
    Card_BeginFrame();
    plat::Gfx_ClearRecordedCalls();
}

}  // namespace

TEST(Frustum, SphereOutsideASidePlaneByLessThanItsRadiusIsInView) {
    CardView v = MakeView();
    for (int plane = 2; plane < 6; ++plane) {
        SCOPED_TRACE(plane);
        const float* n = v.planes[plane].normal;
        // Deep in front along the plane (+z projected onto it), then 10 units outside it.
        float t[3] = {-n[2] * n[0], -n[2] * n[1], 1 - n[2] * n[2]};
        const float len = std::sqrt(t[0] * t[0] + t[1] * t[1] + t[2] * t[2]);
        float c[3];
        // For a unit normal, t is perpendicular to n, so the 1000 units along t leave the plane
        // distance at -10. Radius 12 therefore reaches back inside and radius 8 does not.
        for (int k = 0; k < 3; ++k) c[k] = 1000 * t[k] / len - 10 * n[k];
        EXPECT_EQ(SphereInFrustum(c, 12, &v), 1);
        EXPECT_EQ(SphereInFrustum(c, 8, &v), 0);
    }
    // Behind the near plane and beyond the far plane.
    const float behind[3] = {0, 0, -20};
    // The near plane is at z = 8, so the centre is 28 behind it: radius 27 falls short and 29
    // crosses.
    EXPECT_EQ(SphereInFrustum(behind, 27, &v), 0);
    EXPECT_EQ(SphereInFrustum(behind, 29, &v), 1);
    const float far[3] = {0, 0, v.planes[1].offset * -1 + 100};
    EXPECT_EQ(SphereInFrustum(far, 50, &v), 0);
}

TEST(Frustum, ObjectSphereIsBaseAndCentreOffset) {
    CardView v = MakeView();
    const float camera[3] = {1000, 50, -400};
    Card_InitView(&v, nullptr, camera, 640, 480, 0, 0);
    GOBJ* obj = GOBJ_New();
    obj->base[0] = 1000;
    obj->base[1] = 0;
    obj->base[2] = 2000;
    obj->centreOffset[1] = 100;
    obj->boundRadius = 50;
    // The sphere's centre is (1000, 100, 2000), which is (0, 50, 2400) from the camera.
    EXPECT_EQ(ObjectInFrustum(obj, &v), 1);
    obj->base[2] = -2000;  // behind the camera
    EXPECT_EQ(ObjectInFrustum(obj, &v), 0);
    // The radius argument replaces boundRadius: the centre is now 1608 behind the near plane, out
    // of reach for 50 but not for 3000.
    EXPECT_EQ(ObjectInFrustumRadius(obj, &v, 3000), 1);
    GOBJ_Free(obj);
}

TEST(Frustum, NearPlaneClipsTrianglesByDepth) {
    CardView v = MakeView();
    // A set bit means the polygon is already inside that plane and skips it. Clearing the near bit
    // leaves the near plane as the one tested, so z = 5 is dropped and z = 9 passes unchanged.
    const uint8_t farOnly = CLIP_INSIDE_ALL & ~CLIP_INSIDE_NEAR;
    const ClipVertex behind[3] = {{0, 0, 5, 0, 0}, {10, 0, 5, 0, 0}, {0, 10, 5, 0, 0}};
    ClipVertex out[kClipMaxVertices];
    EXPECT_EQ(Clip_Polygon(behind, 3, &v, farOnly, out), 0);
    const ClipVertex front[3] = {{0, 0, 9, 1, 2}, {10, 0, 9, 3, 4}, {0, 10, 9, 5, 6}};
    ASSERT_EQ(Clip_Polygon(front, 3, &v, farOnly, out), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(out[i].x, front[i].x);
        EXPECT_EQ(out[i].u, front[i].u);
    }
}

TEST(Frustum, SquareWithOneCornerBehindTheNearPlaneDrawsAPentagon) {
    OpenRecordingCard();
    CardView v = MakeView();
    const ClipVertex square[4] = {
        {-10, -10, 4, 0, 0}, {10, -10, 20, 16, 0}, {10, 10, 20, 16, 16}, {-10, 10, 20, 0, 16}};
    ClipVertex out[kClipMaxVertices];
    const uint8_t nearOnly = CLIP_INSIDE_ALL & ~CLIP_INSIDE_NEAR;
    // Corner 0 is replaced by the crossings on its two edges, giving 3 + 2 = 5 vertices.
    ASSERT_EQ(Clip_Polygon(square, 4, &v, nearOnly, out), 5);
    for (int i = 0; i < 5; ++i) EXPECT_GE(out[i].z, 8.0f - 1e-4f);
    // The crossing on the edge from corner 0 to corner 1 lies at z = 8, a quarter of the way.
    EXPECT_NEAR(out[0].x, -5, 1e-4);
    // t = (8 - 4) / (20 - 4) = 0.25, so x = -10 + 0.25 * 20 = -5 and u = 0.25 * 16 = 4.
    EXPECT_NEAR(out[0].u, 4, 1e-4);
    plat::Gfx_ClearRecordedCalls();
    ClipDrawPolygon(square, 4, &v, nearOnly, nullptr);
    EXPECT_EQ(Triangles(), 3);
}

TEST(Frustum, InsideFlagsSkipTheirPlanes) {
    OpenRecordingCard();
    CardView v = MakeView();
    // Far off to the side and behind: every plane but the far one would cut it away.
    const ClipVertex tri[3] = {{-5000, 0, 2, 0, 0}, {-4000, 0, 2, 0, 0}, {-4500, 100, 2, 0, 0}};
    plat::Gfx_ClearRecordedCalls();
    ClipDrawPolygon(tri, 3, &v, CLIP_INSIDE_ALL, nullptr);
    EXPECT_EQ(Triangles(), 1);
    plat::Gfx_ClearRecordedCalls();
    ClipDrawPolygon(tri, 3, &v, CLIP_INSIDE_FAR, nullptr);
    EXPECT_EQ(Triangles(), 0);
    // Without the far bit everything vanishes.
    const ClipVertex front[3] = {{0, 0, 100, 0, 0}, {10, 0, 100, 0, 0}, {0, 10, 100, 0, 0}};
    ClipVertex out[kClipMaxVertices];
    // The far bit is required, not just a shortcut: even this triangle at z = 100 yields no
    // vertices with flags 0.
    EXPECT_EQ(Clip_Polygon(front, 3, &v, 0, out), 0);
}

TEST(Frustum, PolygonsTooLargeForTheBuffersAreRefused) {
    CardView v = MakeView();
    std::vector<ClipVertex> ring;
    for (int i = 0; i < kClipMaxInput + 1; ++i)
        ring.push_back({static_cast<float>(i), static_cast<float>(i % 2), 100, 0, 0});
    ClipVertex out[kClipMaxVertices];
    // The size limit applies even when the flags skip every plane; exactly kClipMaxInput vertices
    // still pass.
    EXPECT_EQ(Clip_Polygon(ring.data(), kClipMaxInput + 1, &v, CLIP_INSIDE_ALL, out), 0);
    EXPECT_EQ(Clip_Polygon(ring.data(), kClipMaxInput, &v, CLIP_INSIDE_ALL, out), kClipMaxInput);
    // A concave outline crossing a plane many times stays within the buffers.
    std::vector<ClipVertex> comb;
    // Depths alternate between 50 and 2, so neighbouring points lie on opposite sides of z = 8.
    // Each kept point brings up to two crossings, so output can outgrow input by about half.
    for (int i = 0; i < kClipMaxInput; ++i) comb.push_back({static_cast<float>(i) * 10, 0, i % 2 ? 2.0f : 50.0f, 0, 0});
    const int n = Clip_Polygon(comb.data(), kClipMaxInput, &v, CLIP_INSIDE_ALL & ~CLIP_INSIDE_NEAR, out);
    EXPECT_LE(n, kClipMaxVertices);
    EXPECT_GT(n, 0);
}

TEST(Frustum, FansNeedTheCard) {
    OpenRecordingCard();
    CardView v = MakeView();
    const ClipVertex front[3] = {{0, 0, 100, 0, 0}, {10, 0, 100, 0, 0}, {0, 10, 100, 0, 0}};
    gD3DActive = 0;
    ClipDrawPolygonFlat(front, 3, &v, CLIP_INSIDE_ALL, 255, 0, 0);
    EXPECT_EQ(Triangles(), 0) << "nothing without the 3D card";
    gD3DActive = 1;
    ClipDrawPolygonFlat(front, 3, &v, CLIP_INSIDE_ALL, 255, 0, 0);
    // The log is not cleared between the flat and lit draws, so the final count of 2 is one
    // triangle from each.
    ClipDrawPolygonLit(front, 3, &v, CLIP_INSIDE_ALL, nullptr, 1, 2, 3);
    EXPECT_EQ(Triangles(), 2);
}
