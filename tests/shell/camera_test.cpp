// The follow camera behind the controlled body: the snap after a load, the range and its
// smoothing, the clearances from water and terrain; the follow distance by the wheel and
// the camera keys; the map and view-distance keys.
#include <cmath>

#include "objects/gobj.h"
#include "render/view.h"
#include "screens/hud_pages.h"
#include "screens/screen_services.h"
#include "shell/dev_tune.h"
#include "shell/environment.h"
#include "shell/follow_view.h"
#include "shell/spoke_state.h"
#include "shell/view_projection.h"
#include "tests/shell/player_fixture.h"
#include "tests/world/bsp_fixture.h"
#include "tests/world/terrain_fixture.h"

namespace {

constexpr int kKeyDel = 211, kKeyEnd = 207, kKeySubtract = 74, kKeyDivide = 181, kKeyMultiply = 55;

class FollowCamera : public vxtest::PlayerFixture {
protected:
    CardView view_;

    void SetUp() override {
        vxtest::PlayerFixture::SetUp();
        view_.w = 1280;
        view_.h = 1024;
        View_SetFOV(&view_, 1.3f);
        gThirdPerson = 1;
        gSpokeHasTerrain = 0;
        Body().position[0] = 1000.0f;
        Body().position[2] = 2000.0f;
        Body().angles[1] = 100.0f;
        PC_SetLookAngles(0, 60.0f, 0.0f, 0.0f);
        Camera_ResetForLoad();
    }
    void Follow() { View_FollowCreature(&view_, 0); }
    float LookY() const { return Monster[0].position[1] + kCameraEyeHeight; }
    float RangeToLook() const {
        const float* p = Monster[0].position;
        const float d[3] = {view_.position[0] - p[0], view_.position[1] - LookY(), view_.position[2] - p[2]};
        return std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    }
};

}  // namespace

// Inside the demo building the camera stops in front of the room's walls and under its
// ceiling (the clip hull's margin of 6 local units), whichever way the body faces: from the
// west half of the room the follow distance reaches past the west wall, and the camera's
// rise past the ceiling.
TEST_F(FollowCamera, StaysInsideTheBuildingsRoom) {
    vxtest::WriteDemo(vxtest::DemoFiles(), vxtest::DemoTwd());
    BSPMap* map = vxtest::LoadDemoSpoke();
    ASSERT_NE(map, nullptr);
    gSpokeHasTerrain = 0;
    gTraceSkipModel = -1;
    const vxtest::WorldPoint stand = vxtest::AtLocal(map, 250, 0, -200);
    for (const float heading : {0.0f, 256.0f, 512.0f, 768.0f}) {
        SCOPED_TRACE(heading);
        for (int i = 0; i < 3; ++i) Body().position[i] = stand.v[i];
        Body().angles[1] = heading;
        Camera_ResetForLoad();
        Follow();
        float local[3];
        BSP_WorldToLocal(map, view_.position, local);
        EXPECT_GE(local[0], 106.0f - 0.1f);
        EXPECT_LE(local[0], 594.0f + 0.1f);
        EXPECT_GE(local[2], -494.0f - 0.1f);
        EXPECT_LE(local[2], 94.0f + 0.1f);
        EXPECT_GT(local[1], 98.0f);
        EXPECT_LE(local[1], 186.0f + 0.1f);
        // Looking at the eye point from where it stands.
        EXPECT_NEAR(HeadingTo(view_.position, Body().position), AngleNormalize(heading), 1.0f);
    }
    vxtest::UnloadDemoSpoke();
}

TEST_F(FollowCamera, SnapsBehindTheBodyAfterALoad) {
    gFrameSec = 0.02f;
    gFrameMs = 20;
    Follow();
    EXPECT_EQ(gCameraReset, 0);
    EXPECT_NEAR(RangeToLook(), 4096.0f, 0.5f);
    // Behind the heading, looking at the eye point and down at it.
    EXPECT_NEAR(view_.angles[1], 100.0f, 0.01f);
    const float* p = Body().position;
    EXPECT_NEAR(HeadingTo(view_.position, p), 100.0f, 0.01f);
    EXPECT_NEAR(view_.position[1], LookY() + std::sin(60.0f * 6.2831853f / 1024.0f) * 4096.0f, 0.5f);
    EXPECT_NEAR(view_.angles[0], 60.0f, 0.01f);
    EXPECT_EQ(Body().obj->visible, 1);
}

TEST_F(FollowCamera, RangeSmoothsNearAndJumpsFromFarAway) {
    gFrameSec = 0.02f;
    gFrameMs = 20;
    Follow();
    // 6000 units away from the camera: the range closes by 2 per second, not at once.
    Body().position[2] += 6000.0f;
    Follow();
    const float smoothed = RangeToLook();
    EXPECT_GT(smoothed, 4096.0f + 100.0f);
    EXPECT_LT(smoothed, 4096.0f + 6000.0f);
    // Beyond 16384 units: straight to the range.
    Body().position[2] += 40000.0f;
    Follow();
    EXPECT_NEAR(RangeToLook(), 4096.0f, 1.0f);
}

TEST_F(FollowCamera, NotACreatureLeavesTheViewAlone) {
    GOBJ* prop = GOBJ_New();
    prop->tag = OBJTAG_PROP + 5;
    view_.position[0] = 77.0f;
    Camera_SetMode(0);
    Camera_SetTarget(&view_, prop);
    Camera_Update();
    EXPECT_FLOAT_EQ(view_.position[0], 77.0f);
    Camera_SetMode(1);  // the empty handler
    Camera_SetTarget(&view_, Body().obj);
    Camera_Update();
    EXPECT_FLOAT_EQ(view_.position[0], 77.0f);
    GOBJ_Free(prop);
}

TEST_F(FollowCamera, SubmergedStaysUnderTheSurfaceAndAboveTheGround) {
    const float origin[3] = {0, 0, 0};
    vxtest::LoadTerrain(vxtest::FlatTerrain(), origin);  // flat ground at 0
    gFrameSec = 0.02f;
    Body().liquidState = 0x8;
    Body().waterLevel = 3000.0f;
    Body().height = 768.0f;
    Follow();
    EXPECT_EQ(gCameraUnderWater, 1);
    EXPECT_LE(view_.position[1], 3000.0f - kCameraWaterClearance);

    // Looking up from below: the camera would go under the ground, which holds it 32 above.
    Body().liquidState = 0;
    PC_SetLookAngles(0, -200.0f, 0.0f, 0.0f);
    Camera_ResetForLoad();
    Follow();
    EXPECT_EQ(gCameraUnderWater, 0);
    EXPECT_FLOAT_EQ(view_.position[1], kCameraGroundClearance);
}

TEST_F(FollowCamera, LiquidClearanceOnBothSides) {
    gSpokeHasTerrain = 1;
    float camera[3] = {0.0f, 2950.0f, 0.0f};
    const float creature[3] = {0.0f, 0.0f, 0.0f};
    EXPECT_FLOAT_EQ(Camera_LiquidClearance(camera, creature, 1, 3000.0f), -150.0f);
    EXPECT_FLOAT_EQ(camera[1], 2800.0f);
    // Above water with no water under the camera nothing changes.
    EXPECT_FLOAT_EQ(Camera_LiquidClearance(camera, creature, 0, 3000.0f), 0.0f);
    EXPECT_FLOAT_EQ(camera[1], 2800.0f);
}

TEST_F(FollowCamera, WheelMovesTheDistanceTarget) {
    EXPECT_FLOAT_EQ(gCameraDistance, 4096.0f);
    vxtest::FeedInput(plat::ReplayKind::Wheel, 120);
    Frame(100);
    EXPECT_FLOAT_EQ(gCameraDistanceTarget, 4096.0f - 480.0f);
    EXPECT_FLOAT_EQ(gCameraDistance, 4096.0f - 480.0f * 0.5f);  // 5 per second for 0.1 s
    Frames(100, 20);
    EXPECT_NEAR(gCameraDistance, 3616.0f, 0.5f);
    vxtest::FeedInput(plat::ReplayKind::Wheel, 120 * 100);
    Frames(100, 20);
    EXPECT_FLOAT_EQ(gCameraDistanceTarget, kCameraDistanceMin);
    EXPECT_NEAR(gCameraDistance, kCameraDistanceMin, 0.5f);
    vxtest::FeedInput(plat::ReplayKind::Wheel, -120 * 100);
    Frames(100, 20);
    EXPECT_NEAR(gCameraDistance, kCameraDistanceMax, 0.5f);
    EXPECT_LE(gCameraDistance, kCameraDistanceMax);
}

TEST_F(FollowCamera, CameraKeysStepTheDistanceWhileHeld) {
    Key(kKeyDel, true);  // +cam_zoomin
    Frame(50);
    EXPECT_FLOAT_EQ(gCameraDistanceTarget, 4096.0f - 32.0f);
    Frames(50, 40);
    EXPECT_LT(gCameraDistance, 4096.0f - 32.0f * 10);  // closes in smoothly while held
    Key(kKeyDel, false);
    Key(kKeyEnd, true);  // +cam_zoomout
    Frames(50, 2000);
    EXPECT_FLOAT_EQ(gCameraDistance, kCameraDistanceMax);
    Key(kKeyEnd, false);
    Frame(50);
    EXPECT_EQ(gCameraZoomStep, 0);
}

TEST_F(FollowCamera, MapZoomAndViewDistanceKeysStepOncePerPress) {
    Key(kKeySubtract, true);  // +map_zoomin
    Frames(20, 10);
    EXPECT_FLOAT_EQ(gGameMapZoom, 1.25f);
    Key(kKeySubtract, false);
    Frame(20);
    Key(kKeySubtract, true);
    Frame(20);
    EXPECT_FLOAT_EQ(gGameMapZoom, 1.25f * 1.25f);
    Key(kKeySubtract, false);

    struct Case {
        int key;
        float before, after;
    };
    const Case cases[] = {{kKeyDivide, 52, 48}, {kKeyDivide, 48, 48}, {kKeyMultiply, 100, 104}, {kKeyMultiply, 64, 72}};
    for (const Case& c : cases) {
        gViewDistanceCells = c.before;
        Key(c.key, true);
        Frames(20, 5);
        Key(c.key, false);
        Frame(20);
        EXPECT_FLOAT_EQ(gViewDistanceCells, c.after) << c.before;
    }
}

TEST_F(FollowCamera, MenuModeIgnoresTheZoomKeys) {
    Key(kKeyEnd, true);
    for (int i = 0; i < 20; ++i) {
        clock_ += 50;
        FrameClock_Tick();
        Input_UpdateFrame(2);
    }
    EXPECT_FLOAT_EQ(gCameraDistance, 4096.0f);
    EXPECT_EQ(gDevTuneLatch[3], 0);
}
