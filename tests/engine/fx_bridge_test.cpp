#include "engine/fx_bridge.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <vector>

#include "engine/ge_lightning_fx.h"

namespace {

const float kPosition[3] = {0, 0, 0};
const float kForward[3] = {0, 0, 1};
const float kUp[3] = {0, 1, 0};
const float kRight[3] = {1, 0, 0};

void FrameView(float seconds) {
    cpp_fx_SetFrameView(seconds, kPosition, kForward, kUp, kRight, 1.2f, 0.0f, 65536.0f, 1280.0f, 1024.0f);
}

// The record a lightning spell sends (its blue-violet kind).
LightningParams SpellRecord() {
    return LightningParams{"Lightning_A.tga",
                           {0, 32, 1000},
                           {3000, 0, 1500},
                           {32, 0, 160, 255},
                           {16, 0, 96, 128},
                           {0, 0, 0, 0},
                           {32, 0, 160, 255},
                           1.0f,
                           0.2f,
                           0.3f,
                           2.0f,
                           0.1f,
                           1.5f,
                           0.5f,
                           0.19f};
}

}  // namespace

TEST(FxBridge, FreedIndicesComeBackLastInFirstOutAndDieOnlyThen) {
    LightningParams p = SpellRecord();
    EXPECT_EQ(cpp_fx_AddEffect(0, 0, &p), 0);
    EXPECT_EQ(cpp_fx_AddEffect(0, 0, &p), 1);
    EXPECT_EQ(cpp_fx_AddEffect(0, 0, &p), 2);
    EXPECT_EQ(GeEffect_LiveCount(), 3);
    cpp_fx_RemoveEffect(0);
    cpp_fx_RemoveEffect(2);
    cpp_fx_RemoveEffect(2);              // already empty: nothing
    EXPECT_EQ(GeEffect_LiveCount(), 3);  // removed effects wait for their index to be reused
    EXPECT_EQ(cpp_fx_IsEffectDone(0), 1);
    EXPECT_EQ(cpp_fx_GetEffectInfo(2), nullptr);

    EXPECT_EQ(cpp_fx_AddEffect(0, 0, &p), 2);  // last freed first
    EXPECT_EQ(GeEffect_LiveCount(), 3);        // the old object died as the new one took its place
    EXPECT_EQ(cpp_fx_AddEffect(0, 0, &p), 0);
    EXPECT_EQ(cpp_fx_AddEffect(0, 0, &p), 3);  // the free stack is empty: the list grows
    EXPECT_EQ(GeEffect_LiveCount(), 4);
    EXPECT_EQ(cpp_fx_IsEffectDone(2), 0);

    EXPECT_EQ(cpp_fx_AddEffect(1, 0, &p), -1);  // only flag 0 makes an effect
    EXPECT_EQ(GeEffect_LiveCount(), 4);
    EXPECT_EQ(cpp_fx_AddEffect(0, 0, &p), 4);
}

TEST(FxBridge, IndicesThatNameNoEffectAreRefused) {
    LightningParams p = SpellRecord();
    ASSERT_EQ(cpp_fx_AddEffect(0, 0, &p), 0);
    ASSERT_EQ(cpp_fx_AddEffect(0, 0, &p), 1);
    cpp_fx_RemoveEffect(1);
    FrameView(1.0f);
    cpp_fx_UpdateEffect(0);
    for (int32_t index : {-1, -100, 1, 2, 1000, INT32_MAX, INT32_MIN}) {
        LightningEndpoints ends = {{1, 2, 3}, {4, 5, 6}};
        cpp_fx_SetEffectParams(index, 1, &ends);
        cpp_fx_UpdateEffect(index);
        EXPECT_EQ(cpp_fx_GetEffectInfo(index), nullptr) << index;
        uint32_t words = 77, stride = 0, format = 0;
        uint32_t buffer[16] = {};
        EXPECT_EQ(cpp_fx_GetTriangleGeometryFVF(index, 0, buffer, &words, &stride, &format), 0) << index;
        EXPECT_EQ(words, 0u);
        EXPECT_EQ(cpp_fx_IsEffectDone(index), 1) << index;
        cpp_fx_RemoveEffect(index);
    }
    // The live effect saw none of it.
    uint32_t words = 0, stride = 0, format = 0;
    cpp_fx_GetTriangleGeometryFVF(0, 0, nullptr, &words, &stride, &format);
    EXPECT_EQ(words, 864u);
    EXPECT_EQ(cpp_fx_AddEffect(0, 0, &p), 1);  // the one freed index, not a refused one
    EXPECT_EQ(cpp_fx_AddEffect(0, 0, &p), 2);
}

TEST(FxBridge, ClockMovesOnlyThroughTheFrameViewInWholeMilliseconds) {
    EXPECT_EQ(cpp_fx_View().clock, 0u);
    for (int i = 0; i < 3; ++i) FrameView(0.0167f);
    EXPECT_EQ(cpp_fx_View().clock, 48u);  // 16 ms a frame: the fraction is dropped
    FrameView(1.0f);
    EXPECT_EQ(cpp_fx_View().clock, 1048u);
    EXPECT_FLOAT_EQ(cpp_fx_View().camera.m[3][0], 0.0f);
    EXPECT_FLOAT_EQ(cpp_fx_View().camera.m[2][2], 1.0f);  // row 2: forward
    EXPECT_FLOAT_EQ(cpp_fx_View().camera.m[0][0], 1.0f);  // row 0: right
    EXPECT_FLOAT_EQ(cpp_fx_View().screenWidth, 1280.0f);

    LightningParams p = SpellRecord();
    int32_t fx = cpp_fx_AddEffect(0, 0, &p);
    cpp_fx_UpdateEffect(fx);  // first update: starts the clock of the effect
    cpp_fx_UpdateEffect(fx);
    cpp_fx_UpdateEffect(fx);
    // No time passed without a frame view: a short effect is still far from done.
    LightningTiming brief = {0.0f, 0.001f, 0.0f};
    cpp_fx_SetEffectParams(fx, 3, &brief);
    cpp_fx_UpdateEffect(fx);
    EXPECT_EQ(cpp_fx_IsEffectDone(fx), 0);
    FrameView(0.0167f);
    cpp_fx_UpdateEffect(fx);
    EXPECT_EQ(cpp_fx_IsEffectDone(fx), 1);

    // Values no clock step can be leave the clock alone; null vectors leave the whole view.
    uint32_t before = cpp_fx_View().clock;
    FrameView(NAN);
    FrameView(1e30f);
    cpp_fx_SetFrameView(1.0f, nullptr, kForward, kUp, kRight, 1.2f, 0, 0, 640, 480);
    EXPECT_EQ(cpp_fx_View().clock, before);
    EXPECT_FLOAT_EQ(cpp_fx_View().screenWidth, 1280.0f);
}

TEST(FxBridge, MissingOutPointersAreReportedOnTheDebugChannel) {
    LightningParams p = SpellRecord();
    int32_t fx = cpp_fx_AddEffect(0, 0, &p);
    uint32_t words = 0, stride = 0, format = 0;
    testing::internal::CaptureStderr();
    EXPECT_EQ(cpp_fx_GetTriangleGeometryFVF(fx, 0, nullptr, nullptr, &stride, &format), 0);
    EXPECT_EQ(cpp_fx_GetTriangleGeometryFVF(fx, 0, nullptr, &words, nullptr, &format), 0);
    EXPECT_EQ(cpp_fx_GetTriangleGeometryFVF(-5, 0, nullptr, &words, &stride, nullptr), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Invalid arguments to function cpp_fx_GetTriangleGeometryFVF()\n"
              "Invalid arguments to function cpp_fx_GetTriangleGeometryFVF()\n"
              "Invalid arguments to function cpp_fx_GetTriangleGeometryFVF()\n");
}

TEST(FxBridge, SpellVisualCallingOrderDrawsUntilDone) {
    LightningParams p = SpellRecord();
    int32_t fx = cpp_fx_AddEffect(0, 0, &p);
    ASSERT_EQ(fx, 0);
    // The spell's record: its third colour is the core; 0.3 + 2.0 + 0.1 s in all.
    EffectSettings* settings = cpp_fx_GetEffectInfo(fx);
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(settings->count, 2);
    EXPECT_STREQ(settings->slots[0].name, "Lightning_A.tga");

    std::vector<uint32_t> buffer;
    int frames = 0;
    float endX = 3000;
    while (!cpp_fx_IsEffectDone(fx) && frames < 1000) {
        ++frames;
        endX += 10;  // the target walks away
        LightningEndpoints ends = {{0, 32, 1000}, {endX, 0, 1500}};
        cpp_fx_SetEffectParams(fx, 1, &ends);
        FrameView(1.0f / 30.0f);
        cpp_fx_UpdateEffect(fx);
        settings = cpp_fx_GetEffectInfo(fx);
        for (int32_t part = 0; part < settings->count; ++part) {
            uint32_t words = 0, stride = 0, format = 0;
            if (buffer.empty()) {
                cpp_fx_GetTriangleGeometryFVF(fx, part, nullptr, &words, &stride, &format);
                if (words == 0) continue;
                buffer.assign(words, 0);
            }
            int32_t triangles = cpp_fx_GetTriangleGeometryFVF(fx, part, buffer.data(), &words, &stride, &format,
                                                              static_cast<uint32_t>(buffer.size()));
            ASSERT_EQ(triangles, 48) << frames;
            ASSERT_EQ(stride, 6u);
            ASSERT_EQ(format, 0x142u);
            // Triangle 0 is the strip's first three vertices: the tip, then the first pair.
            float tip[3];
            std::memcpy(tip, buffer.data(), sizeof tip);
            EXPECT_NEAR(tip[0], -0.0025f * endX, 0.01f);
            if (part == 0) {
                EXPECT_EQ(buffer[stride + 3] & 0xFFFFFFu, 0x2000A0u);  // the core colour
            }
        }
    }
    // 33 ms frames: 2.4 s are passed after 73 steps; the first frame only starts the clock.
    EXPECT_EQ(frames, 74);
    cpp_fx_RemoveEffect(fx);
    EXPECT_EQ(cpp_fx_IsEffectDone(fx), 1);
}

TEST(FxBridge, BuffersThatAreTooSmallReceiveNothing) {
    LightningParams p = SpellRecord();
    int32_t fx = cpp_fx_AddEffect(0, 0, &p);
    FrameView(1.0f);
    cpp_fx_UpdateEffect(fx);
    std::vector<uint32_t> small(100, 0xABCDu);
    uint32_t words = 0, stride = 0, format = 0;
    EXPECT_EQ(cpp_fx_GetTriangleGeometryFVF(fx, 1, small.data(), &words, &stride, &format, 100), 0);
    EXPECT_EQ(words, 864u);
    EXPECT_EQ(small[0], 0xABCDu);
    std::vector<uint32_t> enough(864);
    EXPECT_EQ(cpp_fx_GetTriangleGeometryFVF(fx, 1, enough.data(), &words, &stride, &format, 864), 48);
    EXPECT_EQ(cpp_fx_GetTriangleGeometryFVF(fx, 2, enough.data(), &words, &stride, &format), 0);
}
