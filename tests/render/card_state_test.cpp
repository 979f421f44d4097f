// The render-state mirror, presets, blend modes and fog, against the recording device.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "render/card_draw.h"
#include "render/card_state.h"
#include "tests/render/card_fixture.h"

using namespace cardtest;
using namespace plat;

namespace {

// Returns the names of the render states written since the last Gfx_ClearRecordedCalls, in call
// order and with repeats kept. Texture-stage and sampler calls are left out.
std::vector<std::string> RenderStateCalls() {
    std::vector<std::string> out;
    // The prefix with its space is 15 characters long, so the name starts at 15 and runs to the
    // next space: "SetRenderState ALPHAREF 1" gives "ALPHAREF".
    for (const std::string& line : Gfx_RecordedCalls())
        if (line.rfind("SetRenderState ", 0) == 0) out.push_back(line.substr(15, line.find(' ', 15) - 15));
    return out;
}

// Asks the device itself, so a check through this helper shows what really arrived there and not
// what the mirror believes.
uint32_t DeviceState(RenderState s) {
    uint32_t v = 0;
    Card_Device()->GetRenderState(s, &v);
    return v;
}

class CardStateTest : public ::testing::Test {
protected:
    // The reset puts the states at their frame-start values, and the log is cleared last so that a
    // test sees its own calls alone. A failed ASSERT here keeps the test body from running.
    void SetUp() override {
        ASSERT_TRUE(OpenCard(Backend::Recording));
        Card_ResetRenderStates();
        Gfx_ClearRecordedCalls();
    }
};

}  // namespace

TEST_F(CardStateTest, FrameResetWritesEveryStateInItsOrder) {
    // The world preset moves states such as ZFUNC away from their reset values first; clearing the
    // log then drops the preset's own calls, so the list below comes from the reset alone.
    Card_SetWorldStates();
    Gfx_ClearRecordedCalls();
    Card_ResetRenderStates();
    // Every call, even of values the device already holds: render states by name,
    // stage-0 texture-stage states as T<n>, sampler states as S<n>.
    std::vector<std::string> calls;
    for (const std::string& line : Gfx_RecordedCalls()) {
        // The %63s below leaves one byte of this buffer for the terminator.
        char name[64] = {};
        int stage = 0, state = 0;
        unsigned value = 0;
        if (std::sscanf(line.c_str(), "SetRenderState %63s %u", name, &value) == 2) calls.push_back(name);
        else if (std::sscanf(line.c_str(), "SetTextureStageState %d %d", &stage, &state) == 2)
            calls.push_back("T" + std::to_string(state));
        else if (std::sscanf(line.c_str(), "SetSamplerState %d %d", &stage, &state) == 2)
            calls.push_back("S" + std::to_string(state));
    }
    // The whole vector is compared, so a missing, extra, repeated or moved call fails the test.
    EXPECT_EQ(calls, (std::vector<std::string>{
                         "ALPHABLENDENABLE", "ALPHATESTENABLE", "ALPHAREF", "ALPHAFUNC", "ZENABLE", "ZWRITEENABLE",
                         "ZFUNC", "S5", "S2", "S3", "CULLMODE", "SHADEMODE", "SRCBLEND", "DESTBLEND", "FOGENABLE",
                         "FOGCOLOR", "FOGSTART", "FOGEND", "FOGTABLEMODE", "FOGVERTEXMODE", "RANGEFOGENABLE", "T0",
                         "T1", "T2", "FILLMODE", "DITHERENABLE", "SPECULARENABLE", "MULTISAMPLEANTIALIAS", "T3", "T4",
                         "T5", "CLIPPING", "LIGHTING"}));
    // Depth: ALWAYS until a preset switches the world to GREATEREQUAL.
    EXPECT_EQ(DeviceState(RS_ZFUNC), CMP_ALWAYS);
    // ZERO with SRCCOLOR multiplies the picture already there by the source colour; the source
    // adds nothing of its own.
    EXPECT_EQ(DeviceState(RS_SRCBLEND), BLEND_ZERO);
    EXPECT_EQ(DeviceState(RS_DESTBLEND), BLEND_SRCCOLOR);
    EXPECT_EQ(DeviceState(RS_FOGCOLOR), 0xFF000000u);
    Card_SetWorldStates();
    EXPECT_EQ(DeviceState(RS_ZFUNC), CMP_GREATEREQUAL);
}

TEST_F(CardStateTest, BlendModesFollowTheirTable) {
    struct Case {
        int mode;
        uint32_t src, dst, alphaOp, alphaArg2;
    } cases[] = {
        {0, BLEND_SRCALPHA, BLEND_INVSRCALPHA, TOP_SELECTARG2, TA_TFACTOR},
        {3, BLEND_SRCALPHA, BLEND_DESTALPHA, TOP_MODULATE, TA_TFACTOR},
        {7, BLEND_SRCALPHA, BLEND_DESTALPHA, TOP_MODULATE, TA_DIFFUSE},
        {8, BLEND_DESTCOLOR, BLEND_INVSRCALPHA, TOP_MODULATE, TA_TFACTOR},
        {10, BLEND_SRCALPHA, BLEND_ONE, TOP_MODULATE, TA_DIFFUSE},
        {11, BLEND_SRCALPHA, BLEND_INVSRCALPHA, TOP_MODULATE, TA_TFACTOR},  // above 10: mode 1
    };
    // The modes run one after another on the same device without a reset, so a mode has to undo
    // what the one before it set. The alpha passed in lands in the top byte of the texture factor
    // over white: 0x40 gives 0x40FFFFFF.
    for (const Case& c : cases) {
        Card_SetBlendMode(c.mode, 0x40);
        uint32_t op = 0, arg2 = 0;
        Card_Device()->GetTextureStageState(0, TSS_ALPHAOP, &op);
        Card_Device()->GetTextureStageState(0, TSS_ALPHAARG2, &arg2);
        EXPECT_EQ(DeviceState(RS_SRCBLEND), c.src) << c.mode;
        EXPECT_EQ(DeviceState(RS_DESTBLEND), c.dst) << c.mode;
        EXPECT_EQ(op, c.alphaOp) << c.mode;
        EXPECT_EQ(arg2, c.alphaArg2) << c.mode;
        EXPECT_EQ(DeviceState(RS_TEXTUREFACTOR), 0x40FFFFFFu);
    }
    // The texture factor is written even when nothing else changes.
    Gfx_ClearRecordedCalls();
    // Mode and alpha repeat the last table case, so the blend states already match. Adding a case
    // after mode 11 would break this check.
    Card_SetBlendMode(11, 0x40);
    EXPECT_EQ(RenderStateCalls(), std::vector<std::string>{"TEXTUREFACTOR"});
}

TEST_F(CardStateTest, SuspendedDepthTestSurvivesTheTranslucentPreset) {
    Card_SetWorldStates();
    // Suspending the test puts ALWAYS on the device. The translucent preset must not bring
    // GREATEREQUAL back by itself; that waits for the call with 1, 1.
    Card_SetZTest(0, 0);
    EXPECT_EQ(DeviceState(RS_ZFUNC), CMP_ALWAYS);
    Card_BeginTranslucent();
    EXPECT_EQ(DeviceState(RS_ZFUNC), CMP_ALWAYS);
    Card_SetZTest(1, 1);
    EXPECT_EQ(DeviceState(RS_ZFUNC), CMP_GREATEREQUAL);
    EXPECT_EQ(DeviceState(RS_ZWRITEENABLE), 1u);
}

TEST_F(CardStateTest, PresetsWriteOnlyWhatChanges) {
    Card_SetWorldStates();
    Gfx_ClearRecordedCalls();
    // The second call asks for values the mirror already holds, so no render state goes to the
    // device.
    Card_SetWorldStates();
    EXPECT_TRUE(RenderStateCalls().empty());
    Card_End2D();  // an "always" preset
    // Coming from the world preset, these three differ or are rewritten; depth, cull and fog
    // states must not show up here.
    EXPECT_EQ(RenderStateCalls(), (std::vector<std::string>{"ALPHABLENDENABLE", "ALPHATESTENABLE", "ALPHAREF"}));
}

TEST_F(CardStateTest, MultisampleHoldOffCountsFrames) {
    // With a hold-off of 3 the first three resets write 0 although antialiasing is on, and the
    // fourth writes 1: a reset uses up one count.
    gAntialias = 1;
    gCardMultisampleHoldOff = 3;
    std::vector<uint32_t> seen;
    for (int frame = 0; frame < 4; ++frame) {
        Card_ResetRenderStates();
        seen.push_back(DeviceState(RS_MULTISAMPLEANTIALIAS));
    }
    EXPECT_EQ(seen, (std::vector<uint32_t>{0, 0, 0, 1}));
    // Both settings are globals that outlive the test, so antialiasing goes back to 0, which also
    // shows that the next reset follows it.
    gAntialias = 0;
    Card_ResetRenderStates();
    EXPECT_EQ(DeviceState(RS_MULTISAMPLEANTIALIAS), 0u);
}

TEST_F(CardStateTest, FogFactorAndVertexSpecular) {
    Fog_SetRange(16000.0f, 1600.0f);  // start 100, end 1000 in sixteenths
    gFogPercent = 200;
    Card_SetFogColour(0x12345678u);
    EXPECT_EQ(DeviceState(RS_FOGCOLOR), 0xFF345678u);  // the high byte is ignored
    // Nearer than the start: factor 1; beyond the end: 0.
    EXPECT_FLOAT_EQ(Fog_Factor(1.0f / 100.0f), 1.0f);
    // The argument is one over the depth, so 1/1e6 means a depth of a million, far past the end.
    EXPECT_FLOAT_EQ(Fog_Factor(1.0f / 1e6f), 0.0f);
    // The factor sits in the top byte over white: 55 is 0x37 at full fog, and 255 is 0xFF where
    // there is no fog.
    EXPECT_EQ(Fog_VertexSpecular(1.0f / 1e6f), 0x37FFFFFFu);  // 255 - 200: full fog of that strength
    EXPECT_EQ(Fog_VertexSpecular(1.0f / 10.0f), 0xFFFFFFFFu);
    EXPECT_EQ(Card_EnableFog(0), 1);
    EXPECT_EQ(DeviceState(RS_FOGVERTEXMODE), FOG_NONE);
    Card_EnableFog(1);
    EXPECT_EQ(DeviceState(RS_FOGVERTEXMODE), FOG_LINEAR);
    EXPECT_EQ(DeviceState(RS_RANGEFOGENABLE), 1u);
    // Fog was switched on just above, so the 0 returned next comes from the cleared flag. The flag
    // is a global and is set again for the tests that follow.
    gD3DActive = 0;
    EXPECT_EQ(Card_EnableFog(0), 0);
    gD3DActive = 1;
}
