// World frustum planes: points and boxes culled against them agree with the camera-space
// test of the same view, in world units (wide form), in a BSP piece's local units and for
// the HUD previews.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "render/view.h"
#include "shell/game_math.h"
#include "shell/view_projection.h"
#include "world/bsp.h"

namespace {

CardView MakeView(const float* position, float pitch, float heading) {
    CardView v;
    v.w = 1280;
    v.h = 1024;
    View_SetFOV(&v, 1.3f);
    View_BuildProjection(&v);
    for (int i = 0; i < 3; ++i) v.position[i] = position[i];
    v.angles[0] = pitch;
    v.angles[1] = heading;
    Card_ViewBuildMatrix(&v);
    return v;
}

bool InsideWorldPlanes(const CardView& v, const float* p) {
    for (const ViewPlane& plane : v.planes)
        if (Vec3_Dot(plane.worldNormal, p) < plane.worldDistance) return false;
    return true;
}

// The reference: the camera-space planes with their offsets, near plane at `nearZ`.
bool InsideCameraSpace(const CardView& v, const float* p, float nearZ, float far) {
    float c[3];
    Card_WorldToCamera(&v, p, c);
    if (c[2] < nearZ || c[2] > far) return false;
    for (int i = 2; i < 6; ++i)
        if (Vec3_Dot(v.planes[i].normal, c) < 0.0f) return false;
    return true;
}

// A box is culled when all eight corners lie outside one plane.
bool BoxCulled(const CardView& v, const float* lo, const float* hi) {
    for (const ViewPlane& plane : v.planes) {
        bool allOut = true;
        for (int corner = 0; corner < 8 && allOut; ++corner) {
            const float p[3] = {(corner & 1) ? hi[0] : lo[0], (corner & 2) ? hi[1] : lo[1],
                                (corner & 4) ? hi[2] : lo[2]};
            allOut = Vec3_Dot(plane.worldNormal, p) < plane.worldDistance;
        }
        if (allOut) return true;
    }
    return false;
}

}  // namespace

TEST(ViewFrustum, WidePlanesAgreeWithTheCameraSpaceTest) {
    TrigTables();
    gViewFarDistance = 20000.0f;
    const float eye[3] = {1000.0f, 500.0f, -2000.0f};
    const float views[][2] = {{0, 0}, {0, 256}, {40, 700}, {-60, 1000}, {20, 512}};
    uint32_t seed = 12345;
    auto next = [&seed](float range) {
        seed = seed * 1664525u + 1013904223u;
        return (static_cast<float>(seed >> 8) / 16777216.0f * 2.0f - 1.0f) * range;
    };
    int inside = 0, outside = 0;
    for (const auto& a : views) {
        CardView v = MakeView(eye, a[0], a[1]);
        View_ComputeFrustumPlanesWide(&v);
        for (int n = 0; n < 2000; ++n) {
            const float p[3] = {eye[0] + next(24000.0f), eye[1] + next(6000.0f), eye[2] + next(24000.0f)};
            float c[3];
            Card_WorldToCamera(&v, p, c);
            if (c[2] > 6.0f && c[2] < 7.0f) continue;  // between the two near offsets
            const bool ref = InsideCameraSpace(v, p, 6.4f, 1e9f);
            // The flattened far plane cuts at the horizontal far distance.
            const float dx = p[0] - eye[0], dz = p[2] - eye[2];
            const float* fn = v.planes[1].worldNormal;
            const float along = -(dx * fn[0] + dz * fn[2]);
            if (std::fabs(along - gViewFarDistance) < 1.0f) continue;
            const bool expect = ref && along < gViewFarDistance;
            EXPECT_EQ(InsideWorldPlanes(v, p), expect) << a[0] << " " << a[1] << " #" << n;
            (expect ? inside : outside)++;
        }
    }
    EXPECT_GT(inside, 200);
    EXPECT_GT(outside, 2000);
}

TEST(ViewFrustum, PointsAndBoxes) {
    TrigTables();
    gViewFarDistance = 65536.0f;
    const float eye[3] = {0.0f, 1000.0f, 0.0f};
    CardView v = MakeView(eye, 0.0f, 0.0f);  // looking along +z
    View_ComputeFrustumPlanesWide(&v);
    struct Case {
        float x, y, z;
        bool inside;
    };
    const Case points[] = {
        {0, 1000, 5000, true},       // straight ahead
        {0, 1000, -5000, false},     // behind
        {0, 1000, 5, false},         // inside the near distance
        {0, 1000, 70000, false},     // past the far distance
        {2500, 1000, 5000, true},    // 26.6 degrees to the side: inside the 33-degree half angle
        {-4000, 1000, 5000, false},  // 38.7 degrees to the other side
        {0, 3000, 5000, true},       // 21.8 degrees up: inside the 27.5-degree half angle
        {0, 4000, 5000, false},      // 31 degrees up
    };
    for (const Case& c : points) {
        const float p[3] = {c.x, c.y, c.z};
        EXPECT_EQ(InsideWorldPlanes(v, p), c.inside) << c.x << " " << c.y << " " << c.z;
    }
    struct Box {
        float lo[3], hi[3];
        bool culled;
    };
    const Box boxes[] = {
        {{-100, 900, 4900}, {100, 1100, 5100}, false},    // around a visible point
        {{-100, 900, -5100}, {100, 1100, -4900}, true},   // behind
        {{8000, 900, 4900}, {10000, 1100, 5100}, true},   // wholly beyond the side plane
        {{3000, 900, 4900}, {10000, 1100, 5100}, false},  // straddling the side plane
        {{-100, 900, -100}, {100, 1100, 100}, false},     // around the eye, across the near plane
        {{-100, 900, 66000}, {100, 1100, 67000}, true},   // past the far plane
    };
    for (const Box& b : boxes) EXPECT_EQ(BoxCulled(v, b.lo, b.hi), b.culled) << b.lo[0] << " " << b.lo[2];
}

TEST(ViewFrustum, SteepViewsKeepTheFarNormalAndReachEightTimesFarther) {
    TrigTables();
    gViewFarDistance = 1000.0f;
    const float eye[3] = {0.0f, 0.0f, 0.0f};
    CardView steep = MakeView(eye, 250.0f, 0.0f);  // almost straight up or down
    View_ComputeFrustumPlanesWide(&steep);
    EXPECT_GT(std::fabs(steep.planes[1].worldNormal[1]), 0.95f);
    // Along the view direction: the camera matrix's third row.
    const float* forward = &steep.matrix[6];
    const float near8[3] = {forward[0] * 7000.0f, forward[1] * 7000.0f, forward[2] * 7000.0f};
    const float past8[3] = {forward[0] * 9000.0f, forward[1] * 9000.0f, forward[2] * 9000.0f};
    EXPECT_TRUE(InsideWorldPlanes(steep, near8));
    EXPECT_FALSE(InsideWorldPlanes(steep, past8));
    View_ComputeFrustumPlanesUI(&steep, 6.4f, 1000.0f);  // the HUD form has no factor 8
    EXPECT_FALSE(InsideWorldPlanes(steep, near8));

    CardView level = MakeView(eye, 100.0f, 0.0f);
    View_ComputeFrustumPlanesWide(&level);
    const float* n = level.planes[1].worldNormal;
    EXPECT_FLOAT_EQ(n[1], 0.0f);
    EXPECT_NEAR(Vec3_Length(n), 1.0f, 1e-6f);
    EXPECT_NEAR(level.planes[1].worldDistance, -1000.0f - 0.001f, 1e-3f);

    View_ComputeFrustumPlanesUI(&level, 30.0f, 500.0f);
    EXPECT_NEAR(level.planes[0].worldDistance, 30.0f + 0.001f, 1e-3f);
}

TEST(ViewFrustum, BspPlanesAreInThePieceLocalUnits) {
    TrigTables();
    gViewFarDistance = 16000.0f;
    auto map = std::make_unique<BSPMap>();
    map->origin[0] = 3200.0f;
    map->origin[1] = -160.0f;
    map->origin[2] = 800.0f;
    const float eye[3] = {5000.0f, 300.0f, 1000.0f};
    CardView v = MakeView(eye, 30.0f, 600.0f);
    View_ComputeFrustumPlanes(map.get(), &v);
    uint32_t seed = 99;
    int inside = 0;
    for (int n = 0; n < 3000; ++n) {
        seed = seed * 1664525u + 1013904223u;
        const float p[3] = {eye[0] + static_cast<float>(seed % 40000) - 20000.0f,
                            eye[1] + static_cast<float>((seed >> 8) % 8000) - 4000.0f,
                            eye[2] + static_cast<float>((seed >> 16) % 40000) - 20000.0f};
        float c[3];
        Card_WorldToCamera(&v, p, c);
        if (std::fabs(c[2] - 6.4f) < 0.5f || std::fabs(c[2] - 16000.0f) < 1.0f) continue;
        float local[3];
        BSP_WorldToLocal(map.get(), p, local);
        const bool ref = InsideCameraSpace(v, p, 6.4f, 16000.0f);
        EXPECT_EQ(InsideWorldPlanes(v, local), ref) << n;
        inside += ref;
    }
    EXPECT_GT(inside, 100);
}

TEST(ViewFrustum, HudPlaneAndHorizontalDistance) {
    CardView v;
    View_SetHudPlane(&v, 12.0f, 900.0f);
    EXPECT_FLOAT_EQ(v.planes[0].offset, 12.0f);
    EXPECT_FLOAT_EQ(v.planes[1].offset, -900.0f);
    const float a[3] = {1.0f, 500.0f, 2.0f}, b[3] = {4.0f, -70.0f, 6.0f};
    EXPECT_FLOAT_EQ(Vec3_DistXZ(a, b), 5.0f);
}
