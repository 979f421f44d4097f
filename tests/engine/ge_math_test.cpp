#include "engine/ge_math.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

float RowLength(const CGMatrix& m, int r) { return std::sqrt(m.Row(r).LengthSquared()); }

}  // namespace

TEST(GeMath, TrigTablesAndTableIndex) {
    CGMatrix m;
    ASSERT_TRUE(g_GeTrigTablesBuilt);
    EXPECT_FLOAT_EQ(g_GeCosTable[0], 1.0f);
    EXPECT_NEAR(g_GeSinTable[4500], 1.0f, 1e-6);    // 90 degrees
    EXPECT_NEAR(g_GeCosTable[9000], -1.0f, 1e-6);   // 180 degrees
    EXPECT_NEAR(g_GeSinTable[13500], -1.0f, 1e-6);  // 270 degrees
    EXPECT_NEAR(g_GeSinTable[28], std::sin(28 * 3.14159265358979 / 9000), 1e-6);
    EXPECT_EQ(GeTrigIndex(0.01f), 28);
    EXPECT_EQ(GeTrigIndex(-0.01f), 28);
    EXPECT_EQ(GeTrigIndex(6.2831855f + 0.01f), 28);  // 2 pi and above wrap
}

TEST(GeMath, TableRotationsTurnTheFrameAboutItsOwnAxes) {
    CGMatrix m;
    m.RotateX(0.01f);
    float c = g_GeCosTable[28], s = g_GeSinTable[28];
    EXPECT_FLOAT_EQ(m.m[1][1], c);
    EXPECT_FLOAT_EQ(m.m[1][2], s);
    CGMatrix n;
    n.RotateX(-0.01f);
    EXPECT_FLOAT_EQ(n.m[1][2], -s);
    n.m[3][0] = 5.0f;
    n.RotateY(1.0f);
    EXPECT_FLOAT_EQ(n.m[3][0], 5.0f);  // the position row is never touched

    CGMatrix x, z;
    for (int i = 0; i < 5000; ++i) {
        x.RotateX(0.3f);
        x.RotateY(0.2f);
        z.RotateZ(0.3f);
    }
    EXPECT_NEAR(RowLength(x, 1), 1.0f, 1e-5);
    EXPECT_NEAR(RowLength(x, 2), 1.0f, 1e-5);
    // RotateZ does not renormalise: the table's rounding accumulates in its new row.
    float driftZ = std::fabs(RowLength(z, 1) - 1.0f);
    EXPECT_GT(driftZ, 10 * std::fabs(RowLength(x, 1) - 1.0f));
    EXPECT_GT(driftZ, 0.0f);
}

TEST(GeMath, MultiplyInverseAndAxisRotation) {
    CGMatrix a, b;
    a.m[3][0] = 2;  // translate x by 2
    b.m[0][0] = 3;  // scale x by 3
    a.Multiply(&b);  // b = b x a: scale, then translate
    EXPECT_FLOAT_EQ(b.m[0][0], 3);
    EXPECT_FLOAT_EQ(b.m[3][0], 2);
    EXPECT_FLOAT_EQ(a.m[0][0], 1);  // the object itself is unchanged

    CGMatrix inv = b;
    inv.Inverse();
    inv.Multiply(&b);  // b x b^-1
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) EXPECT_NEAR(b.m[i][j], i == j ? 1.0f : 0.0f, 1e-6);

    CGMatrix zero(false);
    zero.Zero();
    zero.Inverse();
    for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(zero.m[i][i], 1.0f);

    CGMatrix r;
    r.RotateAxis(CGeVector3{0, 0, 1}, 1.5707964f);
    EXPECT_NEAR(r.m[0][0], 0.0f, 1e-6);
    EXPECT_NEAR(r.m[0][1], 1.0f, 1e-6);  // the x axis turned onto y
}

TEST(GeMath, HermiteCurveBoundsAndNodes) {
    CGeHermiteCurve curve;
    curve.p0.Set(0, 0, 0);
    curve.p1.Set(10, 0, 0);
    curve.Build();
    EXPECT_EQ(curve.points.count, 2u);
    curve.interiorCount = 22;
    curve.Build();
    ASSERT_EQ(curve.points.count, 24u);
    EXPECT_FLOAT_EQ(curve.points[23].x, 10);
    // Zero tangents: the cubic eases from 0 to 10, symmetric about the middle.
    EXPECT_NEAR(curve.points[1].x + curve.points[22].x, 10.0f, 1e-4);

    CGeBounds bounds;
    bounds.AddPoint(1, 2, 3);
    bounds.AddPoint(-1, 4, 3);
    EXPECT_FLOAT_EQ(bounds.minimum[0], -1);
    EXPECT_FLOAT_EQ(bounds.maximum[1], 4);
    EXPECT_FLOAT_EQ(bounds.centre[1], 3);
    EXPECT_NEAR(bounds.radius, std::sqrt(2.0f), 1e-6);

    CGxGNode parent, child;
    parent.local.m[3][1] = 5;
    child.local.m[3][0] = 1;
    child.parent = &parent;
    const CGMatrix& w = child.UpdateWorld();
    EXPECT_FLOAT_EQ(w.m[3][0], 1);
    EXPECT_FLOAT_EQ(w.m[3][1], 5);
    EXPECT_FLOAT_EQ(child.inverseWorld.m[3][1], -5);
}

TEST(GeMath, AxisTicks) {
    CGfxAxis axis;
    axis.spinY = 1.0f;
    axis.distanceSpeed = 100;
    axis.maximumDistance = 50;
    axis.follow = 1;
    axis.Tick(1000);  // the first tick only starts the clock
    EXPECT_FLOAT_EQ(axis.m[0][0], 1);
    axis.Tick(1500);
    CGMatrix once = axis;
    EXPECT_FLOAT_EQ(axis.distance, 50);
    EXPECT_NEAR(axis.m[3][0], 50 * axis.m[2][0], 1e-4);
    axis.Tick(1500);  // the same time again does nothing
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) EXPECT_EQ(axis.m[i][j], once.m[i][j]);

    CGfxAxis clamped;
    clamped.clampX = 1;
    clamped.spinX = 1.0f;
    clamped.limitX = 0.25f;
    clamped.Tick(1);
    clamped.Tick(1001);
    EXPECT_FLOAT_EQ(clamped.angleX, 0.25f);  // cut at the limit

    CViewVec view;
    ViewStep step;
    step.axis = 0;
    step.speed = 1.0f;
    step.limit = 0.5f;
    view.steps.Append(1, &step);
    view.Tick(1);
    view.Tick(1001);  // turns 0.5 (cut at the limit)
    EXPECT_FLOAT_EQ(view.steps[0].accumulated, 0.5f);
    view.Tick(1002);  // nothing left to turn: finished, no wait, next step
    EXPECT_EQ(view.stepIndex, 1);
}
