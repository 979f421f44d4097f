// Prop walks and circles, and the prop proximity sounds.
#include <gtest/gtest.h>

#include "creatures/monster_data.h"
#include "script/prop_sounds.h"
#include "script/prop_walks.h"
#include "shell/audio.h"
#include "shell/frame_clock.h"
#include "shell/sfx_cache.h"
#include "shell/sound_table.h"
#include "tests/script/prop_objects.h"
#include "tools/kit/sound_files.h"

namespace {

using proptest::PropObjects;

// The walk and sound lists are global, so each test starts with them empty and can refer to an
// entry by its index from 0.
class PropWalks : public PropObjects {
protected:
    void SetUp() override {
        PropObjects::SetUp();
        PropWalks_Reset();
        PropSounds_Reset();
    }
};

TEST_F(PropWalks, AWalkReachesItsPointAndEnds) {
    const struct {
        int speed;
        float distance;
        int frames;  // frames of 100 ms until it arrives
    } cases[] = {{100, 300.0f, 30}, {1000, 2.0f, 1}, {70, 20.0f, 3}};
    // At 100 ms a frame a speed of 100 covers 10 units, so 300 units take 30 frames. A speed of
    // 1000 would pass a target 2 units away, so the walk stops on it in one frame. At 70 the steps
    // are 7, 7 and a last one cut to 6.
    gFrameMs = 100;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.speed);
        GOBJ* obj = Prop(5, 1000.0f, 1000.0f);
        const float target[3] = {1000.0f, 0.0f, 1000.0f + c.distance};
        PropWalk_Start(5, c.speed, target);
        int frames = 0;
        while (gPropWalkCount > 0 && frames < 1000) {
            const float before = obj->base[2];
            PropWalks_Update();
            ++frames;
            // The arriving step may be cut short, so only the frames before it must show a full
            // step.
            if (gPropWalkCount > 0) {
                EXPECT_FLOAT_EQ(obj->base[2] - before, c.speed * 0.1f);
            }
        }
        EXPECT_EQ(frames, c.frames);
        EXPECT_FLOAT_EQ(obj->base[2], target[2]);
        // This is the base height of 0 plus the half height of 40 that Prop sets.
        EXPECT_FLOAT_EQ(obj->centre[1], 40.0f) << "the position follows the base";
        EXPECT_GE(obj->gridCell, 0) << "linked in the object grid again";
        Free(5);
    }
}

TEST_F(PropWalks, StartsRetargetAndTheListHasItsLimits) {
    Prop(1, 1000.0f, 1000.0f);
    const float a[3] = {2000, 0, 1000}, b[3] = {3000, 0, 1000};
    PropCircle_Start(1, 10, a, 100, 0);
    PropWalk_Start(1, 10, b);
    ASSERT_EQ(gPropWalkCount, 1) << "the circling entry becomes the walk";
    EXPECT_EQ(gPropWalk[0].kind, PROPWALK_TO_POINT);
    EXPECT_EQ(gPropWalk[0].point[0], 3000.0f);
    EXPECT_EQ(PropWalk_Find(1), 0);
    EXPECT_EQ(PropWalk_Find(2), -1);
    PropWalk_Start(2, 10, b);
    EXPECT_EQ(gPropWalkCount, 1) << "no object in the slot";

    // 127 entries refuse a circle; a walk still fits, the 129th does not.
    gPropWalkCount = kMaxPropWalks - 1;
    // Object 100 fills the entries without matching props 2 and 3, whose walks would otherwise
    // retarget an entry instead of adding one.
    for (int i = 0; i < gPropWalkCount; ++i) gPropWalk[i].object = 100;
    Prop(2, 1000.0f, 1000.0f);
    Prop(3, 1000.0f, 1000.0f);
    PropCircle_Start(2, 10, a, 100, 0);
    EXPECT_EQ(gPropWalkCount, kMaxPropWalks - 1);
    PropWalk_Start(2, 10, a);
    EXPECT_EQ(gPropWalkCount, kMaxPropWalks);
    PropWalk_Start(3, 10, a);
    EXPECT_EQ(PropWalk_Find(3), -1);
}

TEST_F(PropWalks, ACircleStepsRoundItsCentre) {
    GOBJ* obj = Prop(4, 5000.0f, 5000.0f);
    const float centre[3] = {5000.0f, 0.0f, 5000.0f};
    PropCircle_Start(4, 256, centre, 500, 0);
    PropCircle_Start(4, 256, centre, 500, 0);
    EXPECT_EQ(gPropWalkCount, 2) << "an object may circle twice";
    // With one entry left, only one circle moves the prop in the update below.
    gPropWalkCount = 1;
    gFrameMs = 1000;
    // 256 units are a quarter turn from angle 0, which points along +z, so the prop ends 500 units
    // along +x from the centre.
    PropWalks_Update();
    EXPECT_FLOAT_EQ(gPropWalk[0].angle, 256.0f);
    EXPECT_NEAR(obj->base[0], 5500.0f, 0.01f);
    EXPECT_NEAR(obj->base[2], 5000.0f, 0.01f);
    EXPECT_FLOAT_EQ(obj->angles[1], 256.0f);
    EXPECT_FLOAT_EQ(obj->angles[0], 256.0f) << "entry 0 turns with the angle alone";
}

TEST_F(PropWalks, ACircleLeavingTheGridKeepsItsAngleFromTheNextEntry) {
    // Entry 0 swings out of the object grid (towards negative x and z) and ends; entry 1
    // moves down into its index and waits for the next frame with its own angle.
    GOBJ* leaving = Prop(4, 1000.0f, 1000.0f);
    Prop(5, 50000.0f, 50000.0f);
    const float corner[3] = {1000.0f, 0.0f, 1000.0f}, far[3] = {50000.0f, 0.0f, 50000.0f};
    // 384 + 256 = 640, five eighths of a turn, which would place the prop at about 1000 - 14142 =
    // -13142 on both x and z.
    PropCircle_Start(4, 256, corner, 20000, 384);
    PropCircle_Start(5, 256, far, 500, 100);
    gFrameMs = 1000;
    PropWalks_Update();
    ASSERT_EQ(gPropWalkCount, 1);
    EXPECT_EQ(gPropWalk[0].object, 5);
    EXPECT_FLOAT_EQ(gPropWalk[0].angle, 100.0f) << "the leaving circle's angle stays its own";
    EXPECT_FLOAT_EQ(leaving->base[0], 1000.0f) << "the leaving prop stays where it stood";
    // The remaining circle now takes its first step, 100 + 256 = 356.
    PropWalks_Update();
    EXPECT_FLOAT_EQ(gPropWalk[0].angle, 356.0f);
}

TEST_F(PropWalks, AFreedObjectLeavesBothLists) {
    Prop(6, 1000.0f, 1000.0f);
    Prop(7, 1000.0f, 1000.0f);
    const float to[3] = {2000, 0, 1000};
    PropWalk_Start(6, 10, to);
    PropWalk_Start(7, 10, to);
    PropSounds_Add(6, 3, 500);
    PropSounds_Add(7, 3, 500);
    PropSounds_Add(7, 3, 0);
    EXPECT_EQ(gPropSoundCount, 2) << "a radius of 0 adds nothing";
    // Free goes through GOBJ_Free, and that alone must clear the object from both lists; no update
    // runs here.
    Free(6);
    ASSERT_EQ(gPropWalkCount, 1);
    EXPECT_EQ(gPropWalk[0].object, 7);
    ASSERT_EQ(gPropSoundCount, 1);
    EXPECT_EQ(gPropSound[0].object, 7);
}

TEST_F(PropWalks, ProximitySoundPlaysInsideItsRadiusOnly) {
    std::string error;
    ASSERT_TRUE(kit::WriteDemoSounds(".", &error)) << error;
    ASSERT_EQ(Audio_Open(0), 0);
    SFXCache_Init();
    LoadSOUNDS();
    const int entry = gMonSound.handle[505];
    Prop(9, 10000.0f, 20000.0f);
    PropSounds_Add(9, 505, 600);
    Monster[0].position[0] = 10000.0f;
    // Sharing x and height leaves z alone to set the distance: 1000, 599, 300, 600 and 500. At
    // exactly the radius the sound is off. The prop's centre, 40 higher, would put the 599 step at
    // 600.3 and out of range, so the distance is not measured to the centre.
    Monster[0].position[1] = 0.0f;
    const struct {
        float z;
        int playing;
    } steps[] = {{21000.0f, 0}, {20599.0f, 1}, {20300.0f, 1}, {20600.0f, 0}, {19500.0f, 1}};
    for (const auto& s : steps) {
        SCOPED_TRACE(s.z);
        Monster[0].position[2] = s.z;
        PropSounds_Update(0);
        ASSERT_EQ(gPropSoundCount, 1);
        EXPECT_EQ(gPropSound[0].playing, s.playing);
        // Sound_IsPlaying gives 0 for a sound that plays and -1 for one that does not.
        EXPECT_EQ(Sound_IsPlaying(entry, gPropSound[0].handle), s.playing ? 0 : -1);
    }
    const SoundEmitter* e = Sound_Emitter(entry, gPropSound[0].handle);
    EXPECT_EQ(e->kind, EMIT_WORLD_OBJECT);
    EXPECT_EQ(e->index, 9);
    EXPECT_EQ(e->offset[1], 40.0f);
    EXPECT_EQ(e->offset[2], 600.0f);
    // The object goes (without the list hearing of it): the entry is dropped at the next update.
    GOBJ* obj = gTerrObj[9];
    gTerrObj[9] = nullptr;
    PropSounds_Update(0);
    EXPECT_EQ(gPropSoundCount, 0);
    // The object goes back into its slot so that TearDown, which skips empty slots, frees it.
    gTerrObj[9] = obj;
    PropSounds_StopAll();
    Audio_Close();
}

}  // namespace
