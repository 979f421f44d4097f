/*
 * Checks the managers that stand between the engine and the device's render, texture stage and
 * sampler states. Each keeps a list of defaults read from the device and a list of deltas, the
 * states it has changed, and uses both to skip calls that would change nothing. The fixture
 * creates the context that owns the managers; tests then set single states or apply whole lists
 * and compare the number returned, the recorded device calls and the remaining deltas. Order
 * matters in those comparisons, since a list first restores what it does not name and then sets
 * what it does.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/dx_state_manager.h"
#include "engine/ge_engine_context.h"
#include "engine/ge_log.h"
#include "platform/gfx/gfx.h"
#include "tests/engine/recording_device.h"

namespace {

using namespace plat;

// The state calls the device received since the last clear.
std::vector<std::string> StateCalls() {
    std::vector<std::string> out;
    // The prefix test keeps the setters and drops whatever else was recorded, so the expected
    // lists need only name state changes.
    for (const std::string& line : Gfx_RecordedCalls())
        if (line.rfind("Set", 0) == 0) out.push_back(line);
    return out;
}

std::string Rs(RenderState s, uint32_t v) {
    return std::string("SetRenderState ") + Gfx_RenderStateName(s) + " " + std::to_string(v);
}
std::string Tss(int t, TextureStageState s, uint32_t v) {
    return "SetTextureStageState " + std::to_string(t) + " " + std::to_string(s) + " " + std::to_string(v);
}

std::unique_ptr<CGePairArray> List(std::initializer_list<std::pair<uint32_t, uint32_t>> pairs) {
    auto list = std::make_unique<CGePairArray>(4);
    for (auto [state, value] : pairs) {
        // GePair stores the value first and the state second, the reverse of the pairs the tests
        // write, so the two are swapped here and swapped back in Pairs.
        const GePair p{value, state};
        list->Append(1, &p);
    }
    return list;
}

// (state, value) of a delta list, in order.
std::vector<std::pair<uint32_t, uint32_t>> Pairs(const CGePairArray& a) {
    std::vector<std::pair<uint32_t, uint32_t>> out;
    for (uint32_t i = 0; i < a.count; ++i) out.emplace_back(a[i].key, a[i].value);
    return out;
}

class StateManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Creating the context fills the default lists from the device, so the device must exist
        // first; the calls this makes are cleared next.
        context = GeEngineContext_Create(device.get());
        Gfx_ClearRecordedCalls();
    }
    void TearDown() override { GeEngineContext_Destroy(); }

    RecordingDevice device;
    CGeEngineContext* context = nullptr;
};

}  // namespace

TEST(DxStateManager, NothingHappensWithoutAContext) {
    // Holds only if earlier tests destroyed their context, which the fixture does in TearDown.
    ASSERT_EQ(g_GeEngineContext, nullptr);
    CDxRenderStateManager rs;
    // With a default in place the state is known and the value differs, so the missing context is
    // the only reason left for a result of 0.
    DxDefaults_Set(&rs.defaults, RS_ZENABLE, 1);
    EXPECT_EQ(rs.SetState(RS_ZENABLE, 0, true), 0);
    EXPECT_EQ(rs.ApplyList(*List({{RS_ZENABLE, 0}}), true), 0);
    EXPECT_EQ(rs.deltas.count, 0u);
    CDxTextureStageManager tsm(2);
    EXPECT_EQ(tsm.SetState(0, TSS_COLOROP, 7), 0);
    EXPECT_EQ(tsm.deltas[0].count, 0u);
    CGePairArray empty;
    // -1 means not found; 0 would be a valid position.
    EXPECT_EQ(empty.Find(0), -1);
}

TEST_F(StateManagerTest, DefaultsComeFromTheDevice) {
    // Each render state's default sits at the index equal to its number, which lets the tests
    // write defaults[RS_ZFUNC] instead of searching.
    EXPECT_EQ(context->renderStates.defaults.count, static_cast<uint32_t>(RS_COUNT));
    EXPECT_EQ(context->renderStates.defaults[RS_COLORWRITEENABLE].value, 0xFu);
    EXPECT_EQ(context->renderStates.defaults[RS_COLORWRITEENABLE].key, static_cast<uint32_t>(RS_COLORWRITEENABLE));
    EXPECT_EQ(context->textureStages.stageCount, static_cast<uint32_t>(kGfxStages));
    EXPECT_EQ(context->textureStages.defaults[1].Find(TSS_TEXCOORDINDEX), TSS_TEXCOORDINDEX);
    // A stage reads the texture coordinates of its own number by default, so stage 1 gives 1.
    EXPECT_EQ(context->textureStages.defaults[1][TSS_TEXCOORDINDEX].value, 1u);
    EXPECT_EQ(context->samplers[7].sampler, 7u);
    EXPECT_EQ(context->samplers[7].defaults[SAMP_ADDRESSU].value, TADDRESS_WRAP);
}

TEST_F(StateManagerTest, SetStateCallsTheDeviceOnlyForRealChanges) {
    CDxRenderStateManager& rs = context->renderStates;
    const uint32_t zDefault = rs.defaults[RS_ZFUNC].value;
    // SetState returns the number of device calls made, here 0 because the value is already in
    // force.
    EXPECT_EQ(rs.SetState(RS_ZFUNC, zDefault, false), 0);  // already at its default
    EXPECT_EQ(rs.SetState(RS_ZFUNC, CMP_GREATEREQUAL, false), 1);
    EXPECT_EQ(rs.SetState(RS_ZFUNC, CMP_GREATEREQUAL, false), 0);  // same value again
    EXPECT_EQ(Pairs(rs.deltas), (std::vector<std::pair<uint32_t, uint32_t>>{{RS_ZFUNC, CMP_GREATEREQUAL}}));
    // A second change replaces the entry in the delta list; going back to the default on the next
    // line removes it.
    EXPECT_EQ(rs.SetState(RS_ZFUNC, CMP_LESS, false), 1);
    EXPECT_EQ(rs.SetState(RS_ZFUNC, zDefault, false), 1);  // back to the default
    EXPECT_EQ(rs.deltas.count, 0u);
    EXPECT_EQ(StateCalls(), (std::vector<std::string>{Rs(RS_ZFUNC, CMP_GREATEREQUAL), Rs(RS_ZFUNC, CMP_LESS),
                                                      Rs(RS_ZFUNC, zDefault)}));
    // Forcing does not help: a state without a default entry is ignored.
    EXPECT_EQ(rs.SetState(RS_COUNT + 40, 1, true), 0);  // a state the table does not know
}

TEST_F(StateManagerTest, ApplyListMakesTheMinimalCalls) {
    CDxRenderStateManager& rs = context->renderStates;
    rs.SetState(RS_ALPHABLENDENABLE, 1, false);
    rs.SetState(RS_SRCBLEND, BLEND_SRCALPHA, false);
    rs.SetState(RS_DESTBLEND, BLEND_INVSRCALPHA, false);
    Gfx_ClearRecordedCalls();
    // Keep the blend on, change the destination, add fog; the source blend goes back.
    const auto wantedList = List({{RS_ALPHABLENDENABLE, 1}, {RS_DESTBLEND, BLEND_ONE}, {RS_FOGENABLE, 1}});
    const CGePairArray& wanted = *wantedList;
    // Three calls: the source blend goes back to its default, the destination changes and fog is
    // added. Blending is already on and costs none.
    EXPECT_EQ(rs.ApplyList(wanted, true), 3);
    EXPECT_EQ(StateCalls(), (std::vector<std::string>{Rs(RS_SRCBLEND, rs.defaults[RS_SRCBLEND].value),
                                                      Rs(RS_DESTBLEND, BLEND_ONE), Rs(RS_FOGENABLE, 1)}));
    EXPECT_EQ(Pairs(rs.deltas), (std::vector<std::pair<uint32_t, uint32_t>>{
                                    {RS_ALPHABLENDENABLE, 1}, {RS_DESTBLEND, BLEND_ONE}, {RS_FOGENABLE, 1}}));
    Gfx_ClearRecordedCalls();
    EXPECT_EQ(rs.ApplyList(wanted, true), 0);  // the same list again costs nothing
    EXPECT_TRUE(StateCalls().empty());
    // Without reset the deltas not named stay.
    EXPECT_EQ(rs.ApplyList(*List({{RS_LIGHTING, 0}}), false), 1);
    // The three deltas from the list above plus lighting.
    EXPECT_EQ(rs.deltas.count, 4u);
}

TEST_F(StateManagerTest, LockedStatesAreLeftAloneUnlessForced) {
    CDxRenderStateManager& rs = context->renderStates;
    // These changes come before the lock, so the lock holds a value that is not the default.
    rs.SetState(RS_CULLMODE, CULL_NONE, false);
    rs.SetState(RS_ZWRITEENABLE, 0, false);
    rs.SetState(RS_FOGENABLE, 1, false);
    rs.LockState(RS_CULLMODE);
    rs.LockState(RS_CULLMODE);
    // Locking twice leaves one entry, which is why a single UnlockState is enough further down.
    EXPECT_EQ(rs.locked.count, 1u);
    Gfx_ClearRecordedCalls();
    EXPECT_EQ(rs.SetState(RS_CULLMODE, CULL_CW, false), 0);
    // Reset with an empty list: every unlocked change goes back.
    EXPECT_EQ(rs.ApplyList(CGePairArray(), true), 2);
    EXPECT_EQ(Pairs(rs.deltas), (std::vector<std::pair<uint32_t, uint32_t>>{{RS_CULLMODE, CULL_NONE}}));
    EXPECT_EQ(rs.ApplyList(*List({{RS_CULLMODE, CULL_CCW}}), true), 0);
    // Forced, a locked state is set, and kept in the list even at its default.
    const uint32_t cullDefault = rs.defaults[RS_CULLMODE].value;
    EXPECT_EQ(rs.SetState(RS_CULLMODE, cullDefault, true), 1);
    EXPECT_EQ(Pairs(rs.deltas), (std::vector<std::pair<uint32_t, uint32_t>>{{RS_CULLMODE, cullDefault}}));
    // Forcing gets past the lock but not past the check for an equal value.
    EXPECT_EQ(rs.SetState(RS_CULLMODE, cullDefault, true), 0);
    // A forced state that is not locked is kept at its default too.
    EXPECT_EQ(rs.SetState(RS_LIGHTING, rs.defaults[RS_LIGHTING].value, true), 1);
    EXPECT_EQ(rs.deltas.count, 2u);
    rs.UnlockState(RS_CULLMODE);
    EXPECT_FALSE(rs.IsLocked(RS_CULLMODE));
    // Both deltas equal their defaults by now, but a reset calls the device for each entry it
    // removes without comparing values.
    EXPECT_EQ(rs.ApplyList(CGePairArray(), true), 2);  // both restored (the device calls again)
    EXPECT_EQ(rs.deltas.count, 0u);
}

TEST_F(StateManagerTest, TextureStagesFollowTheSameRules) {
    CDxTextureStageManager& tsm = context->textureStages;
    EXPECT_EQ(tsm.SetState(1, TSS_COLOROP, TOP_MODULATE), 1);
    EXPECT_EQ(tsm.SetState(1, TSS_COLOROP, TOP_MODULATE), 0);
    EXPECT_EQ(tsm.SetState(1, TSS_COLORARG1, TA_TEXTURE), 0);  // the default
    // Two calls: the colour operation is not in the list and returns to disabled, then the alpha
    // operation is set.
    EXPECT_EQ(tsm.ApplyList(1, *List({{TSS_ALPHAOP, TOP_SELECTARG1}}), true), 2);
    EXPECT_EQ(StateCalls(),
              (std::vector<std::string>{Tss(1, TSS_COLOROP, TOP_MODULATE), Tss(1, TSS_COLOROP, TOP_DISABLE),
                                        Tss(1, TSS_ALPHAOP, TOP_SELECTARG1)}));
    Gfx_ClearRecordedCalls();
    // Stages out of range are ignored.
    EXPECT_EQ(tsm.ApplyList(9, *List({{TSS_COLOROP, TOP_ADD}}), true), 0);
    EXPECT_EQ(tsm.SetState(9, TSS_COLOROP, TOP_ADD), 0);
    // kGfxStages is the first index past the last stage, the edge of the range check.
    EXPECT_EQ(tsm.SetState(kGfxStages, TSS_COLOROP, TOP_ADD), 0);
    EXPECT_TRUE(StateCalls().empty());
}

TEST_F(StateManagerTest, FailedTextureStageCallIsLoggedAndCounted) {
    // Static, so the lambda can use it without a capture.
    static std::vector<std::string> lines;
    g_GeLog.SetLineHook([](const char* line) { lines.emplace_back(line); });
    CDxTextureStageManager& tsm = context->textureStages;
    const uint32_t unknown = TSS_COUNT + 2;  // a state the host listed but the device refuses
    // The default entry makes the manager accept the state and pass it on; without it SetState
    // would return 0 and the device would never be asked.
    DxDefaults_Set(&tsm.defaults[0], unknown, 0);
    // The refused call still counts as one and leaves a delta at position 0, so the reset below
    // tries the device again and logs a second error.
    EXPECT_EQ(tsm.SetState(0, unknown, 5), 1);
    EXPECT_EQ(tsm.deltas[0].Find(unknown), 0);
    EXPECT_EQ(tsm.ApplyList(0, CGePairArray(), true), 1);
    // Taken off before the assertion, which leaves the test at once if it fails and would leave
    // the hook in place.
    g_GeLog.SetLineHook(nullptr);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("ERROR: TSM (16 5)"), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find("ERROR: TSM (16 0)"), std::string::npos) << lines[1];
}

TEST_F(StateManagerTest, SelectDiffuseTakesColourAndAlphaFromTheVertex) {
    CDxTextureStageManager& tsm = context->textureStages;
    // A fresh stage 0: colour selects argument 2 (the current colour is the diffuse one
    // there), alpha is modulated.
    tsm.SelectDiffuse(0);
    EXPECT_EQ(StateCalls(),
              (std::vector<std::string>{Tss(0, TSS_COLOROP, TOP_SELECTARG2), Tss(0, TSS_ALPHAOP, TOP_MODULATE)}));
    Gfx_ClearRecordedCalls();
    tsm.SelectDiffuse(0);
    EXPECT_TRUE(StateCalls().empty());  // already so

    // A stage whose arguments were changed gets them back to the diffuse colour, and an
    // alpha already selecting argument 2 keeps it.
    tsm.SetState(1, TSS_COLORARG2, TA_TEXTURE);
    tsm.SetState(1, TSS_ALPHAARG2, TA_TFACTOR);
    tsm.SetState(1, TSS_ALPHAOP, TOP_SELECTARG2);
    Gfx_ClearRecordedCalls();
    tsm.SelectDiffuse(1);
    EXPECT_EQ(StateCalls(),
              (std::vector<std::string>{Tss(1, TSS_COLOROP, TOP_SELECTARG2), Tss(1, TSS_COLORARG2, TA_DIFFUSE),
                                        Tss(1, TSS_ALPHAARG2, TA_DIFFUSE)}));
    tsm.SelectDiffuse(12);  // out of range: nothing
}

TEST_F(StateManagerTest, SamplerListsReachTheirOwnSampler) {
    CDxSamplerStateManager& sampler = context->samplers[1];
    EXPECT_EQ(sampler.SetState(SAMP_ADDRESSU, TADDRESS_CLAMP), 1);
    EXPECT_EQ(sampler.SetState(SAMP_MINFILTER, TEXF_LINEAR), 1);
    Gfx_ClearRecordedCalls();
    sampler.ApplyList(*List({{SAMP_MINFILTER, TEXF_LINEAR}, {SAMP_MAGFILTER, TEXF_LINEAR}}), true);
    // The numbers are sampler, state and value: addressing returns to wrap, then the magnifying
    // filter becomes linear. The minifying filter is already linear and is not sent.
    EXPECT_EQ(StateCalls(), (std::vector<std::string>{"SetSamplerState 1 0 1", "SetSamplerState 1 2 2"}));
    EXPECT_EQ(Pairs(sampler.deltas), (std::vector<std::pair<uint32_t, uint32_t>>{{SAMP_MINFILTER, TEXF_LINEAR},
                                                                                 {SAMP_MAGFILTER, TEXF_LINEAR}}));
    context->ForgetDeltas();
    EXPECT_EQ(sampler.deltas.count, 0u);
}

TEST_F(StateManagerTest, WorldMatrixGoesToTheDevice) {
    CGMatrix m(true);
    // Row 3 of the matrix holds the translation.
    m.m[3][0] = 5.0f;
    m.m[3][2] = -2.0f;
    context->SetWorldMatrix(m);
    EXPECT_EQ(context->world.m[3][0], 5.0f);
    Matrix4 onDevice;
    // Read back from the device, since the context's own copy would match even if nothing had been
    // sent.
    ASSERT_EQ(device->GetTransform(TS_WORLD, &onDevice), GFX_OK);
    EXPECT_EQ(onDevice.m[3][0], 5.0f);
    EXPECT_EQ(onDevice.m[3][2], -2.0f);
}
