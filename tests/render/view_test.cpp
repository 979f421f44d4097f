// Views: viewport scaling, projection values, the camera matrix and the software transforms.
#include <gtest/gtest.h>

#include <cmath>

#include "render/card_device.h"
#include "render/view.h"
#include "shell/game_math.h"
#include "shell/view_projection.h"

namespace {
CardView MakeView(int w, int h, int x = 0, int y = 0, const float* position = nullptr) {
    CardView v;
    Card_InitView(&v, nullptr, position, w, h, x, y);
    return v;
}
}  // namespace

TEST(View, ViewportIsScaledAndRounded) {
    gUIScale = 1.5f;
    CardView v = MakeView(641, 480, 3, 1);
    EXPECT_EQ(v.w, 962);
    EXPECT_EQ(v.h, 720);
    EXPECT_EQ(v.x, 5);  // 4.5 rounds up
    EXPECT_EQ(v.y, 2);  // 1.5 rounds up
    gUIScale = 1.0f;
}

TEST(View, ProjectionValuesFollowTheZoomAndViewport) {
    gUIScale = 1.0f;
    gD3DActive = 1;
    CardView v = MakeView(640, 480, 100, 50);
    EXPECT_FLOAT_EQ(v.zoom, 1.3f);
    EXPECT_FLOAT_EQ(v.focal, 640.0f / 1.3f);  // the larger of the two scales
    EXPECT_FLOAT_EQ(v.recipFocal, 1.3f / 640.0f);
    EXPECT_FLOAT_EQ(v.centreX, 100.0f + 319.5f);
    EXPECT_FLOAT_EQ(v.centreY, 50.0f + 239.5f);
    EXPECT_FLOAT_EQ(v.halfWidth, 319.5f);
    // A portrait viewport takes its focal length from the height.
    CardView p = MakeView(300, 600);
    EXPECT_FLOAT_EQ(p.focal, 600.0f / 1.3f);
    // Without the 3D card the centre row is half a pixel lower.
    gD3DActive = 0;
    CardView s = MakeView(640, 480);
    EXPECT_FLOAT_EQ(s.centreY, 240.5f);
    gD3DActive = 1;
    // Side planes open by atan(2 / zoom) on a landscape viewport, near at 8, far at the far distance.
    const float a = std::atan(2.0f / 1.3f);
    EXPECT_NEAR(v.planes[2].normal[0], std::sin(a), 1e-6);
    EXPECT_NEAR(v.planes[3].normal[0], -std::sin(a), 1e-6);
    EXPECT_NEAR(v.planes[2].slope, std::tan(a), 1e-5);
    EXPECT_FLOAT_EQ(v.planes[0].offset, 8.0f);
    EXPECT_FLOAT_EQ(v.planes[1].offset, -gViewFarDistance);
    // Zooming in narrows the view.
    Card_ViewSetZoom(&v, 2.6f);
    EXPECT_FLOAT_EQ(v.focal, 640.0f / 2.6f);
}

TEST(View, ProjectingTheAxisGivesTheCentreAtAnyDepth) {
    CardView v = MakeView(640, 480);
    for (float z : {1.0f, 37.5f, 100000.0f, -3.0f}) {
        const float p[3] = {0.0f, 0.0f, z};
        float x, y, d;
        Card_ProjectVertex(&v, p, &x, &y, &d);
        EXPECT_FLOAT_EQ(x, v.centreX);
        EXPECT_FLOAT_EQ(y, v.centreY);
        EXPECT_FLOAT_EQ(d, z);
    }
    // Up in camera space is up on the screen (smaller y).
    const float up[3] = {10.0f, 10.0f, 100.0f};
    float x, y;
    Card_ProjectPoint(&v, up, &x, &y);
    EXPECT_FLOAT_EQ(x, v.centreX + 0.1f * v.focal);
    EXPECT_FLOAT_EQ(y, v.centreY - 0.1f * v.focal);
}

TEST(View, CameraTransforms) {
    const float at[3] = {100.0f, 200.0f, 300.0f};
    CardView v = MakeView(640, 480, 0, 0, at);
    const float world[3] = {101.0f, 195.0f, 310.0f};
    float c[3];
    Card_WorldToCamera(&v, world, c);  // angles 0: only the position is taken off
    EXPECT_FLOAT_EQ(c[0], 1.0f);
    EXPECT_FLOAT_EQ(c[1], -5.0f);
    EXPECT_FLOAT_EQ(c[2], 10.0f);

    v.angles[1] = 256.0f;  // a quarter turn about y
    Card_ViewBuildMatrix(&v);
    const float east[3] = {101.0f, 200.0f, 300.0f};
    Card_WorldToCamera(&v, east, c);
    EXPECT_NEAR(c[0], 0.0f, 1e-6);
    EXPECT_NEAR(c[2], 1.0f, 1e-6) << "heading 256 looks along +x";
    for (int r = 0; r < 3; ++r)
        for (int k = 0; k < 3; ++k) EXPECT_FLOAT_EQ(v.transposed[r * 3 + k], v.matrix[k * 3 + r]);

    // The inner-loop routines agree with the view's own transform and projection.
    v.angles[0] = 40.0f;
    v.angles[2] = 13.0f;
    Card_ViewBuildMatrix(&v);
    gAsmTransform = {v.centreY, v.matrix, v.position, v.centreX, v.focal};
    const float p[3] = {150.0f, 260.0f, 900.0f};
    float viaView[3], viaAsm[3], rotated[3], sx, sy, sz;
    Card_WorldToCamera(&v, p, viaView);
    ASM_TRANSFORM_VEC(p, viaAsm);
    for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(viaAsm[i], viaView[i]);
    const float d[3] = {p[0] - at[0], p[1] - at[1], p[2] - at[2]};
    ASM_ROTATE_VEC(d, rotated, v.transposed);
    for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(rotated[i], viaView[i]);
    Card_ProjectVertex(&v, viaView, &sx, &sy, &sz);
    float projected[3];
    ASM_TRANSFORM_PROJ_VEC(p, projected);
    EXPECT_NEAR(projected[0], sx, 1e-3);
    EXPECT_NEAR(projected[1], sy, 1e-3);
    EXPECT_FLOAT_EQ(projected[2], sz);
    EXPECT_FLOAT_EQ(gAsmLastRecipZ, 1.0f / sz);
}

// A view looks along its heading: the point ahead at that heading lies on the optical axis in
// front of the camera, and a positive pitch looks down.
TEST(View, HeadingAndPitchPointTheCamera) {
    TrigTables();
    CardView v;
    const float eye[3] = {5000.0f, 300.0f, 7000.0f};
    Card_InitView(&v, nullptr, eye, 640, 480, 0, 0);
    for (float heading : {0.0f, 100.0f, 256.0f, 512.0f, 768.0f, 1000.0f}) {
        v.angles[0] = 0.0f;
        v.angles[1] = heading;
        Card_ViewBuildMatrix(&v);
        float ahead[3], c[3];
        PointAtHeading(eye, ahead, heading, 1000.0f, 0.0f);
        Card_WorldToCamera(&v, ahead, c);
        EXPECT_NEAR(c[0], 0.0f, 0.05f) << heading;
        EXPECT_NEAR(c[1], 0.0f, 0.05f) << heading;
        EXPECT_NEAR(c[2], 1000.0f, 0.05f) << heading;
        v.angles[0] = 100.0f;  // pitched down: a point below ahead comes up to the axis
        Card_ViewBuildMatrix(&v);
        const float below[3] = {ahead[0], ahead[1] - 1000.0f, ahead[2]};
        float level[3];
        Card_WorldToCamera(&v, below, c);
        Card_WorldToCamera(&v, ahead, level);
        EXPECT_GT(c[1], -1000.0f * 0.9f) << heading;
        EXPECT_GT(level[1], 0.0f) << heading << ": the level point rises above the axis";
    }
}
