// Status lines and floating texts: queue limits, timing, fades and removal.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "creatures/monster_data.h"
#include "render/screen.h"
#include "render/view.h"
#include "shell/frame_clock.h"
#include "shell/status_lines.h"
#include "shell/world_to_screen.h"

namespace {
// Both clock globals come from the same ms, because the tests check ages in milliseconds and a
// rise computed in seconds. The draw call also advances the queues and floating texts, so one call
// is one step of time.
void Frame(int ms) {
    gFrameMs = ms;
    gFrameSec = ms * 0.001f;
    OnScreenText_Draw();
}
}  // namespace

TEST(StatusLines, FadeInHoldFadeOut) {
    struct Case {
        int32_t elapsed;
        int alpha;
    };
    // Each end ramps over 500 ms and the result is truncated: 250 * 255 / 500 = 127.5 gives 127,
    // and 1 ms before the end 0.51 gives 0.
    const Case cases[] = {{0, 0}, {250, 127}, {499, 254}, {500, 255}, {1500, 255}, {1750, 127}, {1999, 0}};
    for (const Case& c : cases) EXPECT_EQ(StatusLine_Alpha(c.elapsed, 2000), c.alpha) << c.elapsed;
    EXPECT_EQ(StatusLine_Alpha(3250, 3500), 127);  // the upper lines' last half second
}

TEST(StatusLines, ALineLastsItsDurationAndTheNextStartsAfterThePause) {
    ASSERT_EQ(StatusText_Add("first"), 1);
    ASSERT_EQ(StatusText_Add("second"), 1);
    // 19 frames reach 1900 ms, one frame short of the 2000 at which the line is removed.
    for (int i = 0; i < 19; ++i) Frame(100);
    EXPECT_EQ(gStatusBottom.count, 2);
    EXPECT_EQ(gStatusBottom.lines[0].elapsed, 1900);
    Frame(100);  // 2000 ms: gone, the pause begins
    ASSERT_EQ(gStatusBottom.count, 1);
    EXPECT_STREQ(gStatusBottom.lines[0].text, "second");
    EXPECT_EQ(gStatusBottom.pause, 200);
    // The pause drops from 200 to 100 and the waiting line does not age yet.
    Frame(100);
    EXPECT_EQ(gStatusBottom.lines[0].elapsed, 0);
    Frame(100);  // 200 ms after the first left
    EXPECT_EQ(gStatusBottom.lines[0].elapsed, 100);
}

TEST(StatusLines, MoreThanTwoQueuedRunAtDoubleSpeed) {
    for (int i = 0; i < 5; ++i) StatusText_Add("line");
    Frame(100);
    // With five lines queued a 100 ms frame counts as 200, so ten frames make up the full 2000.
    EXPECT_EQ(gStatusBottom.lines[0].elapsed, 200);
    for (int i = 0; i < 9; ++i) Frame(100);  // first leaves after 1000 ms
    EXPECT_EQ(gStatusBottom.count, 4);
    // Run until two are left: the third line from then on runs at normal speed.
    while (gStatusBottom.count > 2) Frame(100);
    while (gStatusBottom.pause > 0) Frame(100);  // the frame that ends the pause starts the line
    EXPECT_EQ(gStatusBottom.lines[0].elapsed, 100);
    // The upper queue never hurries.
    for (int i = 0; i < 4; ++i) StatusText_AddLong("up");
    Frame(100);
    EXPECT_EQ(gStatusUpper.lines[0].elapsed, 100);
    EXPECT_EQ(gStatusUpper.lines[0].font, 27);
    EXPECT_EQ(gStatusUpper.lines[0].duration, 3500);
}

TEST(StatusLines, FullQueuesRefuseAndLongTextsAreCut) {
    for (int i = 0; i < kStatusQueueLines; ++i) EXPECT_EQ(StatusText_Add("x"), 1);
    EXPECT_EQ(StatusText_Add("y"), 0);
    // Alerts share the bottom queue with ordinary lines, so they are refused once those have
    // filled it.
    EXPECT_EQ(StatusText_AddAlert("y"), 0);
    for (int i = 0; i < kStatusQueueLines; ++i) EXPECT_EQ(StatusText_AddLong("x"), 1);
    EXPECT_EQ(StatusText_AddLong("y"), 0);
    for (int i = 0; i < kFloatTexts; ++i) EXPECT_EQ(FloatText_Add(9, "x", -1), 1);
    EXPECT_EQ(FloatText_Add(9, "x", -1), 0);

    // Empties the queue filled above; otherwise the long text would be refused instead of cut.
    gStatusUpper.count = 0;
    const std::string longText(200, 'a');
    ASSERT_EQ(StatusText_AddLong(longText.c_str()), 1);
    EXPECT_EQ(std::strlen(gStatusUpper.lines[0].text), 79u);
}

TEST(FloatTexts, RowsAreCheckedAndTheFontFollowsTheRow) {
    EXPECT_EQ(FloatText_Add(-1, "x", -1), 0);
    EXPECT_EQ(FloatText_Add(MAX_MONSTER, "x", -1), 0);
    ASSERT_EQ(FloatText_Add(3, "pc", -1), 1);
    ASSERT_EQ(FloatText_Add(20, "foe", -1), 1);
    ASSERT_EQ(FloatText_Add(20, "named", 5), 1);
    // Font -1 picks by row, 29 for row 3 and 28 for row 20, while an explicit 5 is kept.
    EXPECT_EQ(gFloatText[0].font, 29);
    EXPECT_EQ(gFloatText[1].font, 28);
    EXPECT_EQ(gFloatText[2].font, 5);
    EXPECT_EQ(StatusText_AddAlert("alert"), 1);
    EXPECT_EQ(gStatusBottom.lines[0].font, 29);
}

TEST(FloatTexts, RiseFasterWithAgeAndLeaveWithTheirCreature) {
    Monster[30].inUse = 1;
    Monster[31].inUse = 1;
    ASSERT_EQ(FloatText_Add(30, "12", -1), 1);
    ASSERT_EQ(FloatText_Add(31, "miss", -1), 1);
    Frame(100);  // off screen (no screen in the test) yet still ageing
    EXPECT_EQ(gFloatText[0].age, 100);
    EXPECT_FLOAT_EQ(gFloatText[0].rise, 0.0f);
    Frame(100);
    // The step uses the age before this frame: 100 * 0.2 * 0.1 s = 2. The first frame started at
    // age 0 and so added nothing.
    EXPECT_FLOAT_EQ(gFloatText[0].rise, 100 * 0.2f * 0.1f);

    Monster[30].inUse = 0;  // freed: its text goes the same frame
    Frame(100);
    ASSERT_EQ(gFloatTextCount, 1);
    EXPECT_STREQ(gFloatText[0].text, "miss");

    int frames = 0;
    while (gFloatTextCount > 0 && frames < 100) {
        Frame(100);
        ++frames;
    }
    EXPECT_EQ(gFloatTextCount, 0);
    // After n frames the rise is n * (n - 1), which first passes 200 at n = 15 (210). Three frames
    // have already run, so about 12 remain.
    EXPECT_GT(frames, 10);  // about 1.4 s to climb 200
    EXPECT_LT(frames, 20);
}

TEST(WorldToScreen, OffScreenPointsAreClampedAndAPointAtTheCameraIsOutside) {
    gScreenWidth = 640;
    gScreenHeight = 480;
    CardView v;
    Card_InitView(&v, nullptr, nullptr, 640, 480, 0, 0);
    // -7 is off the screen, so the checks below cannot pass on values that were never written.
    int x = -7, y = -7;
    const float ahead[3] = {0.0f, 0.0f, 100.0f};
    EXPECT_EQ(WorldToScreenClamped(&v, ahead, &x, &y, 1), 0);
    EXPECT_EQ(x, 319);
    EXPECT_EQ(y, 239);
    const float farLeft[3] = {-100000.0f, 0.0f, 100.0f};
    EXPECT_EQ(WorldToScreenClamped(&v, farLeft, &x, &y, 1), 1);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 239);
    const float atCamera[3] = {0.0f, 0.0f, 0.0f};
    EXPECT_EQ(WorldToScreenClamped(&v, atCamera, &x, &y, 0), 1);
}
