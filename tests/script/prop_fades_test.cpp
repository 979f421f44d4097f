// Prop fades, placement holds and light beams.
#include <gtest/gtest.h>

#include "script/light_beams.h"
#include "script/prop_fades.h"
#include "shell/frame_clock.h"
#include "tests/script/prop_objects.h"

namespace {

using proptest::PropObjects;

class PropFades : public PropObjects {
protected:
    void SetUp() override {
        PropObjects::SetUp();
        // The fade table outlives a test, so it is emptied here; the tests then refer to entries
        // by index from 0.
        PropFades_Reset();
    }
};

TEST_F(PropFades, TheDirectionsSizeDoesNotChangeTheSpeed) {
    GOBJ* slow = Prop(1, 1000, 1000, true);
    GOBJ* fast = Prop(2, 1000, 1000, true);
    // 99 is neither the start nor the limit, so the 0 read below shows that PropFade_Start writes
    // the start value itself.
    slow->model->fadeA = fast->model->fadeA = 99;
    PropFade_Start(1, 5, 0, 255);
    PropFade_Start(2, 100, 0, 255);
    EXPECT_EQ(slow->model->fadeA, 0) << "the start value at once";
    gFrameMs = 1000;
    PropFades_Update();
    EXPECT_EQ(slow->model->fadeA, 0) << "no step on the first frame";
    EXPECT_EQ(fast->model->fadeA, 0);
    // At 64 a second, three seconds reach 192, still short of the limit of 255.
    for (int second = 1; second <= 3; ++second) {
        PropFades_Update();
        EXPECT_EQ(slow->model->fadeA, 64 * second);
        EXPECT_EQ(fast->model->fadeA, 64 * second);
    }
    // Fading out moves as fast, down to its limit.
    PropFade_Start(2, -3, 200, 1);
    ASSERT_EQ(gPropFade[1].kind, PROPFADE_ALPHA);
    PropFades_Update();
    // The restarted fade also spends its first update without a step, so the second one makes 200
    // - 64 = 136.
    PropFades_Update();
    EXPECT_EQ(fast->model->fadeA, 200 - 64);
}

TEST_F(PropFades, AFadeInStopsAtItsLimitAndFreesItsEntry) {
    GOBJ* obj = Prop(3, 1000, 1000, true);
    PropFade_Start(3, 1, 0, 255);
    gFrameMs = 50;
    int frames = 0;
    // The direction drops to 0 on the update that reaches the limit, but the entry stays taken
    // until the next update frees it.
    while (gPropFade[0].direction != 0 && frames < 1000) {
        PropFades_Update();
        ++frames;
    }
    // 255 steps at 64 a second, after the first frame that counts no time.
    EXPECT_EQ(frames, 80);
    EXPECT_EQ(obj->model->fadeA, 255);
    EXPECT_EQ(gPropFade[0].alpha, 255);
    EXPECT_EQ(gPropFade[0].kind, PROPFADE_ALPHA);
    PropFades_Update();
    EXPECT_EQ(gPropFade[0].kind, PROPFADE_FREE);
}

TEST_F(PropFades, AReplacedObjectsFadeEndsWithoutTouchingTheNewcomer) {
    Prop(4, 1000, 1000, true);
    PropFade_Start(4, -1, 255, 1);
    gFrameMs = 100;
    PropFades_Update();
    Free(4);
    GOBJ* newcomer = Prop(4, 1000, 1000, true);
    // Slot 4 is occupied again but by an object with another tag, so the old entry has to end
    // although the slot is not empty.
    newcomer->tag = OBJTAG_ITEM + 4;
    newcomer->model->fadeA = 200;
    for (int i = 0; i < 10; ++i) PropFades_Update();
    EXPECT_EQ(newcomer->model->fadeA, 200);
    EXPECT_EQ(gPropFade[0].kind, PROPFADE_FREE);
}

TEST_F(PropFades, AFullTableDropsTheFadeAndAHoldEndsWithItsTime) {
    GOBJ* obj = Prop(5, 1000, 1000, true);
    // These entries only need to look taken; they are reset before an update could step them.
    for (PropFadeEntry& e : gPropFade) e.kind = PROPFADE_ALPHA;
    obj->model->fadeA = 30;
    PropFade_Start(5, 1, 0, 255);
    EXPECT_EQ(obj->model->fadeA, 30) << "a full table takes nothing";
    PropFades_Reset();
    PropAnim_SetValue(5, 250);
    PropAnim_SetValue(5, 250);
    EXPECT_EQ(gPropFade[1].kind, PROPFADE_FREE) << "the object's hold takes the new time";
    gFrameMs = 100;
    PropFades_Update();
    PropFades_Update();
    // A hold counts its first frame, unlike a fade: 250 - 2 * 100 = 50. The third update uses up
    // the rest and frees the entry.
    EXPECT_EQ(gPropFade[0].time, 50);
    PropFades_Update();
    EXPECT_EQ(gPropFade[0].kind, PROPFADE_FREE);
    PropAnim_SetValue(5, 0);
    for (int i = 0; i < 5; ++i) PropFades_Update();
    EXPECT_EQ(gPropFade[0].kind, PROPFADE_HOLD) << "a time of 0 holds while the object lives";
    Free(5);
    PropFades_Update();
    EXPECT_EQ(gPropFade[0].kind, PROPFADE_FREE);
}

TEST(LightBeams, RemovalTakesTheFirstBeamOfTheKeyAndClosesTheGap) {
    LightBeams_Reset();
    const float a[3] = {0, 0, 0}, b[3] = {100, 0, 0};
    LightBeam_Add(a, b, 0, 7);
    LightBeam_Add(a, b, 1, 8);
    LightBeam_Add(a, b, 1, 7);
    LightBeam_Remove(7);
    ASSERT_EQ(gLightBeamCount, 2);
    EXPECT_EQ(gLightBeam[0].key, 8);
    EXPECT_EQ(gLightBeam[1].key, 7);
    // Style 1 tells the third beam added from the first, which had the same key but style 0.
    EXPECT_EQ(gLightBeam[1].style, 1);
    LightBeam_Remove(99);
    EXPECT_EQ(gLightBeamCount, 2);
    // Two beams are left, so only 30 of these 37 adds fit.
    for (int i = 0; i < kMaxLightBeams + 5; ++i) LightBeam_Add(a, b, 0, i);
    EXPECT_EQ(gLightBeamCount, kMaxLightBeams) << "a 33rd beam is dropped";
}

}  // namespace
