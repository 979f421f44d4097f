/*
 * Holds the shell's angle, vector, matrix and grid helpers to worked values. A full turn is 1024
 * units, heading 0 points along +z and 256 along +x, and a pitch that looks up is negative. Many
 * cases feed huge or non-finite numbers, which must give a defined result without a long loop. The
 * last test needs terrain in global state and removes it afterwards.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "shell/game_math.h"
#include "shell/spoke.h"
#include "shell/spoke_state.h"
#include "tests/world/terrain_fixture.h"
#include "world/bsp.h"
#include "world/terrain_map.h"

TEST(TrigTables, UseTheShortTurnStep) {
    TrigTables();
    // The table step is 6.28/1024, not an exact 2π/1024, so entry 256 is sin(1.57), just below 1.
    // A more exact π would make it 1 and fail the next check.
    EXPECT_NEAR(gSinTable[256], std::sin(1.57), 1e-7);
    EXPECT_LT(gSinTable[256], 1.0f);
    EXPECT_NEAR(gCosTable[1023], std::cos(1023 * 6.28 / 1024), 1e-6);
    EXPECT_EQ(gSinTable[0], 0.0f);
}

TEST(AngleDiff, WrapsIntoHalfTurn) {
    // The result is a - b wrapped by whole turns: 10 - 1000 = -990, plus 1024 is 34. Both -512 and
    // 512 are left as they are, so the sign at exactly half a turn depends on the argument order.
    struct Case {
        int a, b, want;
    } cases[] = {
        {10, 1000, 34}, {1000, 10, -34}, {0, 512, -512}, {512, 0, 512}, {2048 + 5, 3, 2}, {-1, 0, -1},
    };
    for (const auto& c : cases) EXPECT_EQ(AngleDiff(c.a, c.b), c.want) << c.a << " " << c.b;
}

TEST(AngleNormalize, AnyAngleWrapsIntoOneTurnAtOnce) {
    const float inf = std::numeric_limits<float>::infinity();
    // 5 + 1024 * 8192 still fits a float exactly, so its remainder must be exactly 5. Angles that
    // are not finite become 0.
    struct Case {
        float angle, want;
    } cases[] = {{2053, 5},
                 {-1, 1023},
                 {-1024, 0},
                 {5.0f + 1024.0f * 8192.0f, 5},
                 {inf, 0},
                 {-inf, 0},
                 {std::numeric_limits<float>::quiet_NaN(), 0}};
    for (const Case& c : cases) EXPECT_EQ(AngleNormalize(c.angle), c.want) << c.angle;
    // Floats this large lie much further apart than 1024, so subtracting one turn at a time would
    // never change them. Only the range of the result is checked.
    for (float huge : {1.0e20f, -3.0e38f}) {
        const float a = AngleNormalize(huge);
        EXPECT_TRUE(a >= 0 && a < 1024) << huge;
    }
}

TEST(CellIndex, TruncatesAndRefusesWhatNoGridHolds) {
    const float inf = std::numeric_limits<float>::infinity();
    // The quotient is cut towards zero, so -100 lands in cell 0 rather than -1. Index 65535 is the
    // last one accepted; 65536 and above, infinities and NaN give -1, because converting a float
    // that does not fit an int is undefined in C++.
    struct Case {
        float v;
        int want;
    } cases[] = {{0, 0},
                 {4095, 0},
                 {4096, 1},
                 {-100, 0},
                 {-4096, -1},
                 {4096.0f * 65535, 65535},
                 {4096.0f * 65536, -1},
                 {1.0e30f, -1},
                 {inf, -1},
                 {-inf, -1},
                 {std::numeric_limits<float>::quiet_NaN(), -1}};
    for (const Case& c : cases) EXPECT_EQ(CellIndex(c.v, 4096.0f), c.want) << c.v;
}

TEST(AngleFromDelta, CompassPoints) {
    // The delta is x, then z: +x alone is a quarter turn, 256, and equal x and z give 128. A zero
    // delta has no direction and gives 0.
    struct Case {
        int x, z, want;
    } cases[] = {
        {0, 100, 0}, {100, 0, 256}, {0, -100, 512}, {-100, 0, 768}, {0, 0, 0}, {100, 100, 128},
    };
    for (const auto& c : cases) EXPECT_EQ(AngleFromDelta(0, 0, c.x, c.z), c.want) << c.x << "," << c.z;
}

TEST(FloatAngles, HeadingsAndPitches) {
    const float o[3] = {0, 0, 0};
    const float east[3] = {100, 0, 0}, north[3] = {0, 0, 100}, up[3] = {0, 100, 0}, down[3] = {0, -100, 0};
    EXPECT_NEAR(HeadingTo(o, north), 0.0f, 1e-3);
    EXPECT_NEAR(HeadingTo(o, east), 256.0f, 1e-3);
    EXPECT_NEAR(HeadingOfVector(east), 256.0f, 1e-3);
    EXPECT_EQ(PitchTo(o, up), -256.0f);
    EXPECT_EQ(PitchTo(o, down), 256.0f);
    EXPECT_NEAR(PitchTo(o, north), 0.0f, 1e-3);
    // Straight up is -256 from PitchTo, but here it is 896, which is -128 wrapped into one turn.
    EXPECT_NEAR(PitchOfVector(up), 896.0f, 1e-3);
    EXPECT_NEAR(AngleNormalize(-10.0f), 1014.0f, 1e-4);
    EXPECT_NEAR(AngleDifference(10.0f, 1000.0f), 34.0f, 1e-4);
    // HeadingOfVector agrees with HeadingTo in every quadrant.
    for (float a = 0; a < 1024; a += 37) {
        // The factor is 2π/1024, turning units into radians. The height of 0.3 must not affect the
        // heading.
        float v[3] = {std::sin(a * 0.0061359231f), 0.3f, std::cos(a * 0.0061359231f)};
        EXPECT_NEAR(HeadingOfVector(v), HeadingTo(o, v), 0.01) << a;
    }
    float angles[3];
    AnglesTo(o, up, angles);
    EXPECT_EQ(angles[0], -128.0f);  // looking up is negative, clamped within 248
    EXPECT_EQ(angles[2], 0.0f);
}

TEST(Points, OnLinesAndHeadings) {
    const float a[3] = {0, 0, 0}, b[3] = {0, 0, 1000};
    float out[3];
    // The 100 is counted from b back towards a, giving z 900. PointAwayFrom counts from a, on the
    // side away from b, giving z -100.
    PointTowards(a, b, out, 100);
    EXPECT_NEAR(out[2], 900, 1e-3);
    PointAwayFrom(a, b, out, 100);
    EXPECT_NEAR(out[2], -100, 1e-3);
    PointAtHeading(a, out, 256, 10, 0);
    EXPECT_NEAR(out[0], 10, 1e-4);
    EXPECT_NEAR(out[2], 0, 1e-4);
    PointBeside(a, b, out, 1);
    EXPECT_NEAR(out[0], 1024, 1e-2);
}

TEST(Vectors, Basics) {
    float zero[3] = {0, 0, 0};
    // A zero vector has no length to divide by and must stay zero rather than become NaN.
    Vec3_NormalizeSafe(zero);
    EXPECT_EQ(zero[0], 0.0f);
    const float tiny[3] = {0.001f, 0, 0};
    // Equality has a tolerance: a difference of 0.001 still counts as equal.
    EXPECT_TRUE(Vec3_Equal(zero, tiny));
    const float x[3] = {1, 0, 0}, y[3] = {0, 1, 0};
    float c[3];
    Vec3_Cross(x, y, c);
    EXPECT_EQ(c[2], 1.0f);
    // Four floats are needed, as the length goes into the last: x - y is (1, -1, 0), of length √2.
    float sl[4];
    Vec3_SubLength(sl, x, y);
    EXPECT_NEAR(sl[3], std::sqrt(2.0f), 1e-6);
}

TEST(Matrices, RotationsAndComposition) {
    float m[9];
    const float none[3] = {0, 0, 0};
    Mat3_FromAngles(m, none);
    // Indices 0, 4 and 8 are the diagonal of the 3x3 matrix.
    for (int i = 0; i < 9; ++i) EXPECT_EQ(m[i], i % 4 == 0 ? 1.0f : 0.0f);

    Mat3_Identity(m);
    Mat3_RotateY(m, 256);
    float v[3] = {0, 0, 1};
    Vec3_Transform(v, m);
    EXPECT_NEAR(v[0], 1, 1e-6);
    EXPECT_NEAR(v[2], 0, 1e-6);

    // Multiply applies the new rotation after the old one: Y by 256 twice turns +z to -z.
    Mat3_RotateY(m, 256 + 1024);
    float w[3] = {0, 0, 1};
    Vec3_Transform(w, m);
    EXPECT_NEAR(w[2], -1, 1e-6);

    // Any angle a file or a peer gives turns at once: far past a turn as its remainder, one
    // that is not finite not at all.
    struct Case {
        // The first two angles are both 256 plus whole turns, so +z must turn to +x. An angle that
        // is not finite leaves the matrix as it was, and +z stays +z.
        float angle, x, z;
    } cases[] = {{256.0f + 1024.0f * 8192.0f, 1, 0},
                 {-768.0f - 1024.0f * 4096.0f, 1, 0},
                 {3.0e38f, 1, 0},
                 {-3.0e38f, 1, 0},
                 {std::numeric_limits<float>::infinity(), 0, 1},
                 {-std::numeric_limits<float>::infinity(), 0, 1},
                 {std::numeric_limits<float>::quiet_NaN(), 0, 1}};
    for (const Case& c : cases) {
        float r[9], p[3] = {0, 0, 1};
        Mat3_Identity(r);
        Mat3_RotateY(r, c.angle);
        Vec3_Transform(p, r);
        // At this size the remainder hangs on how the literal was rounded, so finite output is
        // enough. NaN makes both comparisons false and goes on to the exact checks.
        if (c.angle > 1e38f || c.angle < -1e38f) {
            EXPECT_TRUE(std::isfinite(p[0]) && std::isfinite(p[2])) << c.angle;
            continue;
        }
        EXPECT_NEAR(p[0], c.x, 1e-5) << c.angle;
        EXPECT_NEAR(p[2], c.z, 1e-5) << c.angle;
    }

    float t[9];
    Mat3_Transpose(m, t);
    EXPECT_EQ(t[2], m[6]);

    const float eye[3] = {0, 0, 0}, target[3] = {0, 0, 5};
    Mat3_LookAt(eye, target, m);
    // The third row, m[6] to m[8], holds the viewing direction, here +z.
    EXPECT_NEAR(m[6], 0, 1e-6);
    EXPECT_NEAR(m[8], 1, 1e-6);
    EXPECT_NEAR(m[0], -1, 1e-6);  // s = (-f.z, 0, f.x)
}

TEST(DropPointToFloor, LandsOnTheFloorWithOffset) {
    // Flat terrain at height 0 round the point.
    gSpokeNumber = 0;
    const float x = 8.5f * 131072, z = 11.5f * 131072;
    float p[3] = {x, 500, z};
    vxtest::LoadTerrain(vxtest::FlatTerrain(), p);
    // The point starts at 500 and ends at ground height 0 plus the offset 32; x and z must come
    // back unchanged to the bit.
    DropPointToFloor(gWorldGrid, p, 32);
    EXPECT_EQ(p[0], x);
    EXPECT_EQ(p[1], 32);
    EXPECT_EQ(p[2], z);
    // The terrain and its flag are global and would otherwise outlast this test.
    Terrain_Free();
    gSpokeHasTerrain = 0;
}
