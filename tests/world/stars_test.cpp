// The star field: the star factor by the time of day, the colour blend between the sky
// colour and a star's grey level, which stars are on the screen, the batches of 32 points,
// the twinkle, and the frame's star call that the realm region and a hidden sky silence.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/gfx/gfx.h"
#include "render/view.h"
#include "shell/camera.h"
#include "shell/environment.h"
#include "shell/frame_clock.h"
#include "shell/spoke.h"
#include "tests/render/card_fixture.h"
#include "world/stars.h"

namespace {

int PointBatches() {
    int n = 0;
    for (const std::string& c : plat::Gfx_RecordedCalls()) n += c.rfind("DrawPrimitiveUP 1 ", 0) == 0;
    return n;
}

int PointsDrawn() {
    int n = 0;
    for (const std::string& c : plat::Gfx_RecordedCalls())
        if (c.rfind("DrawPrimitiveUP 1 ", 0) == 0) n += std::stoi(c.substr(18));
    return n;
}

class Stars : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(cardtest::OpenCard(cardtest::Backend::Recording, 640, 480));
        Reset();
    }
    // The view, the sky colour and the star table as each case starts them.
    void Reset() {
        Card_InitView(&gMainView, nullptr, nullptr, 640, 480, 0, 0);
        Card_ViewSetZoom(&gMainView, gMainView.zoom);
        SetSkyColour(0x204080, 0.8f);
        gFrameMs = 10;
        gStarTwinkleMs = 1000000;                                     // no twinkle unless a test asks for it
        for (auto& p : gStarPos) p[0] = 0, p[1] = 0, p[2] = -1.0e6f;  // behind the camera
        plat::Gfx_ClearRecordedCalls();
    }
    // Places star i where it projects to screen pixel (x, y) of the main view.
    void At(int i, float x, float y) {
        const float focal = gMainView.focal;
        gStarPos[i][0] = x - gMainView.centreX;
        gStarPos[i][1] = gMainView.centreY - y;
        gStarPos[i][2] = focal;
    }
};

}  // namespace

TEST(StarColour, BlendsTheSkyColourTowardsTheStarsLevel) {
    gStarLevel[0] = 100;
    gStarLevel[1] = 250;
    const struct {
        int star, offset;
        float factor;
        uint32_t want;
    } cases[] = {
        {0, 0, 0.0f, 0xFF204080u},   // the sky colour
        {0, 0, 1.0f, 0xFF646464u},   // pure grey t
        {0, 0, 0.5f, 0xFF425272u},   // half-way, truncated
        {1, 26, 1.0f, 0xFFFFFFFFu},  // level + offset held at 255
        {0, -16, 1.0f, 0xFF545454u},
    };
    for (const auto& c : cases) {
        SetSkyColour(0x204080, c.factor);
        EXPECT_EQ(Stars_Colour(c.star, c.offset), c.want) << c.star << " " << c.offset << " " << c.factor;
    }
    EXPECT_EQ(gSkyColourRGB[0], 0x20);
    EXPECT_EQ(gSkyColourRGB[1], 0x40);
    EXPECT_EQ(gSkyColourRGB[2], 0x80);
}

TEST(StarFactor, StarsFadeInAsTheAmbientLightFallsBelowPointEight) {
    const struct {
        int hour;
        float factor;
    } cases[] = {{12, 0.0f}, {8, 0.0f}, {19, 0.1f}, {20, 0.3f}, {0, 0.8f}};
    for (const auto& c : cases) {
        WorldTime_SetSeconds(static_cast<uint32_t>(c.hour * 3600));
        Env_Refresh();
        EXPECT_NEAR(gStarFactor, c.factor, 1e-5f) << c.hour;
    }
}

TEST(StarField, InitPlacesEveryStarOnTheFarSphere) {
    Stars_Init();
    EXPECT_EQ(gStarTwinkleMs, 0);
    for (int i = 0; i < kStarCount; ++i) {
        const double r = std::sqrt(double(gStarPos[i][0]) * gStarPos[i][0] + double(gStarPos[i][1]) * gStarPos[i][1] +
                                   double(gStarPos[i][2]) * gStarPos[i][2]);
        EXPECT_NEAR(r / kStarRadius, 1.0, 1e-5) << i;
        EXPECT_GE(gStarLevel[i], 0);
        EXPECT_LT(gStarLevel[i], 256);
    }
}

TEST_F(Stars, OnlyStarsOnTheScreenAndInFrontOfTheCameraAreDrawn) {
    const struct {
        float x, y;
        bool drawn;
    } cases[] = {{0, 0, true},     {639, 479, true},   {639.5f, 10, true}, {640, 10, false},
                 {10, 480, false}, {-0.5f, 10, false}, {320, 240, true}};
    for (const auto& c : cases) {
        Reset();
        At(0, c.x, c.y);
        Stars_Draw(&gMainView);
        EXPECT_EQ(PointsDrawn(), c.drawn ? 1 : 0) << c.x << "," << c.y;
    }
    // At camera depth 1 or less a star is not drawn.
    Reset();
    gStarPos[0][0] = 0, gStarPos[0][1] = 0, gStarPos[0][2] = 1.0f;
    Stars_Draw(&gMainView);
    EXPECT_EQ(PointsDrawn(), 0);
}

TEST_F(Stars, VisibleStarsGoInBatchesOfThirtyTwo) {
    const struct { int visible, batches; } cases[] = {{0, 0}, {1, 1}, {32, 1}, {33, 2}, {64, 2}, {65, 3}};
    for (const auto& c : cases) {
        Reset();
        for (int i = 0; i < c.visible; ++i) At(i * 7, static_cast<float>(10 + i), 100);
        Stars_Draw(&gMainView);
        EXPECT_EQ(PointBatches(), c.batches) << c.visible;
        EXPECT_EQ(PointsDrawn(), c.visible);
    }
    // With the factor at 0 nothing is drawn.
    Reset();
    At(0, 100, 100);
    SetSkyColour(0x204080, 0.0f);
    Stars_Draw(&gMainView);
    EXPECT_EQ(PointBatches(), 0);
}

TEST_F(Stars, TheTwinkleCountsDownOncePerVisibleStarAndRecolours) {
    for (int i = 0; i < 4; ++i) {
        At(i, static_cast<float>(100 + i), 100);
        gStarLevel[i] = 128;
        gStarColour[i] = 0;
    }
    gStarTwinkleMs = 25;
    gFrameMs = 10;
    Stars_Draw(&gMainView);
    // 25 -> 15 -> 5, then the third star twinkles (restart at 50), the fourth counts to 40.
    EXPECT_EQ(gStarTwinkleMs, 40);
    EXPECT_EQ(gStarColour[0], 0u);
    EXPECT_EQ(gStarColour[1], 0u);
    EXPECT_NE(gStarColour[2], 0u);
    EXPECT_EQ(gStarColour[3], 0u);
    // The new colour is the blend at an offset of -16..26 in steps of 6.
    bool matched = false;
    for (int r = 0; r < 8; ++r) matched |= gStarColour[2] == Stars_Colour(2, r * 6 - 16);
    EXPECT_TRUE(matched);
}

TEST_F(Stars, TheFrameCallIsSilentUnderACeilingInTheRealmAndWithoutStars) {
    const struct {
        int spoke;
        float x;
        int hidden, starsOn, points;
    } cases[] = {
        {2, 0.0f, 0, 1, 1}, {2, 0.0f, 1, 1, 0}, {2, 0.0f, 0, 0, 0}, {0, 1000.0f, 0, 1, 0}, {0, 500000.0f, 0, 1, 1}};
    for (const auto& c : cases) {
        plat::Gfx_ClearRecordedCalls();
        gSpokeNumber = c.spoke;
        gCameraSkyHidden = c.hidden;
        gSpokeStarsOn = c.starsOn;
        CardView view = gMainView;
        view.position[0] = c.x;
        At(0, 100, 100);
        gStarPos[0][0] += c.x;  // the star keeps its place on the screen
        Sky_UpdateViewerOutside(&view);
        EXPECT_EQ(PointsDrawn(), c.points) << c.spoke << " " << c.hidden << " " << c.starsOn;
    }
    gCameraSkyHidden = 0;
}
