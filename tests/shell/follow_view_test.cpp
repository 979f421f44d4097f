// The follow view: first- and third-person eyes, the mounted view and the party lights with
// their time-of-day colours.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "creatures/monster_data.h"
#include "creatures/monster_move.h"
#include "creatures/monster_records.h"
#include "creatures/spoke_creature_services.h"
#include "objects/gobj.h"
#include "objects/object_motion.h"
#include "render/cursor.h"
#include "render/light_grid.h"
#include "render/mouse_fields.h"
#include "render/view.h"
#include "shell/camera.h"
#include "shell/config.h"
#include "shell/follow_view.h"
#include "shell/frame_clock.h"
#include "shell/game_math.h"
#include "shell/move_controller.h"
#include "shell/player_input.h"
#include "shell/spoke_state.h"
#include "tests/support/input_feed.h"
#include "tests/world/terrain_fixture.h"
#include "tools/kit/message_pack_files.h"

namespace {

class FollowView : public ::testing::Test {
protected:
    CardView view_;

    void SetUp() override {
        TrigTables();
        std::string error;
        ASSERT_TRUE(kit::WriteMessagePackFiles(".", &error)) << error;  // the heroes' talk packs
        InitPCMonsterSlot(0);
        Monster[0].position[0] = 500.0f;
        Monster[0].position[1] = 100.0f;
        Monster[0].position[2] = 700.0f;
        Monster[0].angles[1] = 0.0f;
        gThirdPerson = 0;
        gSpokeHasTerrain = 0;
        Move_ResetController();
    }
};

}  // namespace

TEST_F(FollowView, PartyLightColoursFollowTheTimeOfDay) {
    const float origin[3] = {0, 0, 0};
    vxtest::LoadTerrain(vxtest::FlatTerrain(), origin);  // the light is cast on this ground
    const struct {
        float daylight;
        float r, g, b;  // the light's colour: the tint halved
    } cases[] = {{0.0f, 40, 45, 95}, {0.5f, 84, 78, 103}};
    for (const auto& c : cases) {
        FreeTempLights();
        gWorldClock.daylight = c.daylight;
        gWorldClock.nightlight = 1.0f - c.daylight;
        View_FollowCreature(&view_, 0);
        ASSERT_EQ(gFrameLightCount, 1) << c.daylight;
        EXPECT_FLOAT_EQ(gFrameLights[0].colour[0], c.r) << c.daylight;
        EXPECT_FLOAT_EQ(gFrameLights[0].colour[1], c.g) << c.daylight;
        EXPECT_FLOAT_EQ(gFrameLights[0].colour[2], c.b) << c.daylight;
        EXPECT_FLOAT_EQ(gFrameLights[0].radius, 768.0f * 12.0f);  // strength doubled outdoors
        EXPECT_EQ(TerrQuad_LightPatchCount(), 1) << "the light lit the ground";
        Terrain_RestoreLightPatches();
        EXPECT_EQ(gPartyLightStrength[0], 0);
    }
    FreeTempLights();
}

TEST_F(FollowView, EveryMemberInUseCarriesALight) {
    InitPCMonsterSlot(3);
    FreeTempLights();
    View_FollowCreature(&view_, 0);
    ASSERT_EQ(gFrameLightCount, 2);
    for (int k = 0; k < 2; ++k) {
        EXPECT_FLOAT_EQ(gFrameLights[k].radius, 6144.0f);  // 384 x 16 indoors
        EXPECT_FLOAT_EQ(gFrameLights[k].colour[0], 255.0f);
        EXPECT_FLOAT_EQ(gFrameLights[k].colour[1], 224.0f);
        EXPECT_FLOAT_EQ(gFrameLights[k].colour[2], 224.0f);
    }
    FreeTempLights();
    Monster[0].inUse = 0;
    Monster[3].inUse = 0;
    View_FollowCreature(&view_, 3);
    EXPECT_EQ(gFrameLightCount, 0);
}

TEST_F(FollowView, FirstPersonEyeBobsAndHidesTheBody) {
    gMoveCtl.stepPhase = 6;  // the bob table's 7
    Monster[0].obj->visible = 1;
    View_FollowCreature(&view_, 0);
    EXPECT_EQ(Monster[0].obj->visible, 0);
    EXPECT_FLOAT_EQ(view_.position[0], 500.0f);
    EXPECT_FLOAT_EQ(view_.position[1], 100.0f + 1536.0f + 7.0f * 6.0f);  // heading 0: cos 1
    // On terrain the eye stays 1536 above the ground under it.
    const float origin[3] = {0, 0, 0};
    vxtest::LoadTerrain(vxtest::FlatTerrain(), origin);  // flat ground at 0
    Monster[0].position[1] = -5000.0f;
    View_FollowCreature(&view_, 0);
    EXPECT_GE(view_.position[1], 1536.0f);
}

TEST_F(FollowView, MountedViewNeedsAMountableRecord) {
    auto rec = std::make_unique<MonRec>();
    Monster[20].inUse = 1;
    Monster[20].rec = rec.get();
    Monster[20].position[0] = 900.0f;
    Monster[20].position[2] = 900.0f;
    Monster[0].mountIndex = 20;
    View_FollowCreature(&view_, 0);
    EXPECT_FLOAT_EQ(view_.position[1], 100.0f + 1536.0f);  // not mountable: the ordinary eye
    rec->data.recordFlags = MONREC_MOUNTABLE;
    View_FollowCreature(&view_, 0);
    EXPECT_FLOAT_EQ(view_.position[0], 500.0f);  // outdoors the eye is the rider's own point
    EXPECT_FLOAT_EQ(view_.position[1], 100.0f + 768.0f + kStepBobTable[0] * 6.0f);
    Monster[20].rec = nullptr;
}

TEST_F(FollowView, ThirdPersonRunsTheFollowCamera) {
    gThirdPerson = 1;
    Camera_ResetForLoad();
    PC_SetLookAngles(0, 0.0f, 0.0f, 0.0f);
    View_FollowCreature(&view_, 0);
    EXPECT_EQ(Monster[0].obj->visible, 1);
    EXPECT_EQ(gCameraReset, 0);
    EXPECT_NEAR(view_.position[2], 700.0f - 4096.0f, 0.5f);  // behind the heading (+z)
}

// The pointer's travel over the main menu (to the button that starts the game) and during
// the load is no look movement: after the stay begins and some frames pass with no input,
// the camera sits behind the hero and above it at the placed look pitch and the full
// distance, looking down at the eye.
TEST_F(FollowView, MenuPointerTravelLeavesTheCameraBehindAtThePlacedPitch) {
    ASSERT_TRUE(vxtest::StartInputDevices());
    Mouse_ClearFields();
    gCombatMode = 0;
    gMouseSensitivityX = gMouseSensitivityY = 1.0f;
    gMouseInvertX = gMouseInvertY = 0;
    const int32_t frameMs = gFrameMs;
    const float frameSec = gFrameSec;
    gFrameMs = 16;
    gFrameSec = 0.016f;
    // Menu frames, the pointer travelling to the button.
    vxtest::FeedInput(plat::ReplayKind::Move, 641, 356);
    for (int i = 0; i < 3; ++i) {
        Cursor_Animate();
        Mouse_Update(2);
    }
    // The load presents frames too, then the stay begins with the member placed.
    vxtest::FeedInput(plat::ReplayKind::Move, 40, 90);
    Cursor_Animate();
    Mouse_ResetLook();
    PC_SetLookAngles(0, 60.0f, 0.0f, 0.0f);
    gThirdPerson = 1;
    Camera_ResetForLoad();
    View_FollowCreature(&view_, 0);
    Monster[0].liquidFlags |= CMOVE_NOFALL;  // the hero stands where it was placed, over no floor
    for (int frame = 0; frame < 30; ++frame) {
        Cursor_Animate();
        EXPECT_EQ(Mouse_Update(0), 0);
        float still[3] = {0.0f, 0.0f, 0.0f};
        MoveMonsterStep(0, gMouseTurn, still);
        View_FollowCreature(&view_, 0);
    }
    EXPECT_FLOAT_EQ(gPCLookAngles[0][0], 60.0f);
    EXPECT_FLOAT_EQ(Monster[0].angles[1], 0.0f);
    // Behind the heading (+z), 4096 from the eye point at 60/1024 of a turn above it.
    const float pitch = 60.0f * 6.2831853f / 1024.0f;
    const float eyeY = Monster[0].position[1] + kCameraEyeHeight;
    EXPECT_NEAR(view_.position[0], 500.0f, 1.0f);
    EXPECT_NEAR(view_.position[1], eyeY + std::sin(pitch) * 4096.0f, 2.0f);
    EXPECT_NEAR(view_.position[2], 700.0f - std::cos(pitch) * 4096.0f, 2.0f);
    EXPECT_NEAR(view_.angles[0], 60.0f, 0.5f);  // positive: looking down at the hero
    EXPECT_NEAR(view_.angles[1], 0.0f, 0.5f);
    gFrameMs = frameMs;
    gFrameSec = frameSec;
}
