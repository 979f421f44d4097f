/*
 * Drives the camera with hand-made clock values and stub callbacks, so the length of each step and
 * the answers about ground and collision are known. Update works from the time since its previous
 * call, so the tests call it once to set the starting time and again for the step they check. The
 * fall speed lives in a global and not in the camera, so the fixture zeroes it before and after
 * each test.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "engine/gx_camera_movement.h"

namespace {

// Only the seconds are set; the rest of the clock keeps its defaults.
CameraClock At(float seconds) {
    CameraClock clock;
    clock.seconds = seconds;
    return clock;
}

// The callback takes no user data, so its answer and its call count are globals. They persist
// between tests, and a test that uses them must set both first.
int32_t g_collideResult = 0;
int g_collideCalls = 0;
// A nonzero answer lets the body go on falling and zero means it has landed. The goal position is
// left as it was passed in.
int32_t Collide(const CGeVector3&, CGeVector3*, float radius, float height, float) {
    EXPECT_FLOAT_EQ(radius, kCameraBodyRadius);
    EXPECT_FLOAT_EQ(height, kCameraBodyHeight);
    ++g_collideCalls;
    return g_collideResult;
}
// A collision that drops the body far below the world.
int32_t FallThrough(const CGeVector3&, CGeVector3* to, float, float, float) {
    to->y = -100000;
    return 1;
}
// A slope along x, so the ground height shows where it was asked for: x = 37.5 gives 18.75.
float Ground(const CGeVector3& point, float width) {
    EXPECT_FLOAT_EQ(width, 0.36576f);
    return point.x * 0.5f;
}

class CameraTest : public ::testing::Test {
protected:
    void SetUp() override { g_CameraVerticalSpeed = 0; }
    void TearDown() override { g_CameraVerticalSpeed = 0; }
    CCameraMovement camera;
};

}  // namespace

TEST_F(CameraTest, StartsAboveTheGroundBehindTheOrigin) {
    EXPECT_FLOAT_EQ(camera.Position().y, 1.7f * 839.895f);
    EXPECT_FLOAT_EQ(camera.Position().z, -5 * 839.895f);
    EXPECT_FLOAT_EQ(camera.eyeHeight, kCameraEyeHeight);
}

TEST_F(CameraTest, FirstUpdateOnlyRecordsTheTimeAndRepeatsChangeNothing) {
    camera.moveRequest = 1;
    camera.moveSpeed = 100;
    camera.moveDirection.Set(1, 0, 0);
    camera.Update(At(2.0f));
    EXPECT_EQ(camera.lastTime, 2.0f);
    EXPECT_EQ(camera.Position().x, 0.0f);
    // A step of zero and a step back in time are both ignored. The ramp staying at 0 shows that
    // they do not count as time held either.
    camera.Update(At(2.0f));
    camera.Update(At(1.0f));
    EXPECT_EQ(camera.Position().x, 0.0f);
    EXPECT_EQ(camera.moveRampTime, 0.0f);
}

TEST_F(CameraTest, MovementRampsUpOverOneAndAHalfSeconds) {
    camera.groundCallback = Ground;
    camera.moveRequest = 1;
    camera.moveSpeed = 100;
    camera.moveDirection.Set(1, 0, 0);
    camera.Update(At(1.0f));
    camera.Update(At(1.75f));  // ramp 0.75 x 2/3 = 0.5
    // 0.75 s at speed 100 and half ramp gives 37.5 units. The ground there is 18.75 high, and the
    // eye height is added on top of it.
    EXPECT_NEAR(camera.Position().x, 0.75f * 100 * 0.5f, 1e-3f);
    EXPECT_NEAR(camera.Position().y, camera.Position().x * 0.5f + kCameraEyeHeight, 1e-2f);
    const float before = camera.Position().x;
    // The ramp is now 1.5 x 2/3 = 1, so the same 0.75 s covers 75 units, twice as far as before.
    camera.Update(At(2.5f));  // 1.5 s held: full speed
    EXPECT_NEAR(camera.Position().x - before, 0.75f * 100, 1e-3f);
    camera.moveRequest = 0;  // let go: no step, the ramp starts over
    camera.Update(At(3.0f));
    EXPECT_NEAR(camera.Position().x - before, 75.0f, 1e-3f);
    EXPECT_EQ(camera.moveRampTime, 0.0f);
}

TEST_F(CameraTest, GravityWhileTheBodyFalls) {
    camera.collisionCallback = Collide;
    camera.walk = 1;
    g_collideResult = 1;
    g_collideCalls = 0;
    g_CameraVerticalSpeed = -1;  // already falling: the walk runs without a step
    camera.Update(At(1.0f));
    camera.Update(At(2.0f));
    // Each second adds 839.895 x 9.8, about 8231, to the downward speed: -1 becomes about -8232
    // and then about -16463.
    EXPECT_NEAR(g_CameraVerticalSpeed, -1 - 839.895f * 9.8f, 1e-1f);
    camera.Update(At(3.0f));
    EXPECT_NEAR(g_CameraVerticalSpeed, -1 - 2 * 839.895f * 9.8f, 1e-1f);
    g_collideResult = 0;  // landed
    camera.Update(At(4.0f));
    EXPECT_EQ(g_CameraVerticalSpeed, 0.0f);
    // The first of the four updates only records the time, so the callback runs three times.
    EXPECT_EQ(g_collideCalls, 3);
}

TEST_F(CameraTest, GoalIsLiftedToTheLowestHeight) {
    camera.collisionCallback = FallThrough;
    camera.walk = 1;
    g_CameraVerticalSpeed = -1;
    camera.Update(At(1.0f));
    camera.Update(At(1.5f));
    // The callback moved the body to -100000, but its height is held at -0.5 x 839.895, about
    // -420, before the eye height is added.
    EXPECT_FLOAT_EQ(camera.Position().y, -0.5f * 839.895f + kCameraEyeHeight);
}

TEST_F(CameraTest, LookAtTurnsTheFrameUnlessDegenerate) {
    // The target differs from the camera in x alone, so forward is exactly +x, and up (0, 1, 0) x
    // forward gives right = (0, 0, -1).
    camera.LookAt(CGeVector3{10, camera.Position().y, camera.Position().z}, nullptr);
    EXPECT_NEAR(camera.frame.m[2][0], 1.0f, 1e-6f);   // forward along +x
    EXPECT_NEAR(camera.frame.m[0][2], -1.0f, 1e-6f);  // right = up x forward
    EXPECT_NEAR(camera.frame.m[1][1], 1.0f, 1e-6f);
    const CGMatrix before = camera.frame;
    camera.LookAt(camera.Position(), nullptr);  // its own position
    const CGeVector3 up{0, 1, 0};
    // Looking straight up along the up vector makes up x forward zero, so no right vector can be
    // formed. As with the camera's own position above, the frame must stay the same bit for bit.
    camera.LookAt(CGeVector3{camera.Position().x, camera.Position().y + 5, camera.Position().z}, &up);
    EXPECT_EQ(std::memcmp(before.m, camera.frame.m, sizeof before.m), 0);
}

TEST_F(CameraTest, TurnRampRestartsWhenTurningStops) {
    camera.yawSpeed = 1;
    camera.Update(At(1.0f));
    camera.Update(At(1.25f));
    // The ramp grows by twice the elapsed time: 0.25 s gives 0.5, and another 0.5 s adds 1.0 to
    // reach 1.5. The excess is stored as it is and cut to 1 only by the following update.
    EXPECT_FLOAT_EQ(camera.turnRamp, 0.5f);
    camera.Update(At(1.75f));
    EXPECT_FLOAT_EQ(camera.turnRamp, 1.5f);  // kept as reached, then held at 1
    camera.Update(At(2.0f));
    EXPECT_FLOAT_EQ(camera.turnRamp, 1.0f);
    camera.yawSpeed = 0;
    camera.Update(At(2.5f));
    EXPECT_EQ(camera.turnRamp, 0.0f);
}

TEST_F(CameraTest, OrbitKeepsItsDistanceAlongForward) {
    camera.orbit = 1;
    camera.orbitCentre.Set(0, 0, 0);
    camera.yawSpeed = 1;
    // The orbit centre is the origin, so the length of the position is the orbit radius.
    const float r = std::sqrt(camera.Position().LengthSquared());
    camera.Update(At(1.0f));
    camera.Update(At(1.5f));
    const CGeVector3 p = camera.Position();
    EXPECT_NEAR(std::sqrt(p.LengthSquared()), r, 1e-2f);
    const CGeVector3 f = camera.frame.Row(2);
    // Position divided by radius is the unit direction from the centre to the camera. It equals
    // forward, so the camera looks away from the centre.
    EXPECT_NEAR(p.x / r, f.x, 1e-4f);
    EXPECT_NEAR(p.z / r, f.z, 1e-4f);
}

TEST_F(CameraTest, ChaseKeepsTheTargetBehindTheLookAtNode) {
    auto* target = new CGxGNode();
    auto* look = new CGxGNode();
    target->local.SetRow(3, CGeVector3{0, 0, -100});
    look->local.SetRow(3, CGeVector3{0, 0, 0});
    // The camera's reference pointers hold the nodes, so the raw pointers stay usable for the
    // checks below.
    camera.targetNode = TRefPtr<CGxGNode>(target);
    camera.lookAtNode = TRefPtr<CGxGNode>(look);
    camera.moveRequest = 1;
    camera.moveSpeed = 10;
    camera.Update(At(1.0f));
    camera.Update(At(2.5f));  // ramp reached: 15 units farther
    // 1.5 s at speed 10 with the ramp at 1 moves the target 15 units away from the look-at node,
    // from -100 to -115.
    EXPECT_NEAR(target->local.m[3][2], -115.0f, 1e-3f);
    EXPECT_EQ(target->flags, 0xFFFFFFFFu);
    // The camera stands at the target's distance from the raised look-at point, facing it.
    CGeVector3 lookPoint{0, kCameraEyeHeight, 0};
    CGeVector3 d;
    CGeVector3::Subtract(&d, camera.Position(), lookPoint);
    EXPECT_NEAR(std::sqrt(d.LengthSquared()), 115.0f, 1e-2f);
    d.Normalize();
    // d points from the look-at point to the camera, so a camera facing that point has the
    // opposite direction as forward.
    EXPECT_NEAR(camera.frame.m[2][0], -d.x, 1e-4f);
    EXPECT_NEAR(camera.frame.m[2][1], -d.y, 1e-4f);
    EXPECT_NEAR(camera.frame.m[2][2], -d.z, 1e-4f);
}

// Both calls return the same object, so anything a test changes in it stays changed for later
// tests.
TEST(CameraSingleton, MadeOnFirstUse) { EXPECT_EQ(CCameraMovement::Instance(), CCameraMovement::Instance()); }
