/*
 * Checks how a material's settings become device states. Build loads the stages' textures and
 * turns the fields into lists of state and value pairs, one for render states and one per texture
 * stage and sampler; Apply then sends them to the device. The tests set fields, call Build and
 * compare the lists, or call Apply as well and look at the recording device. Context, texture
 * library, shader manager and the two override variables are global, so the fixture sets them up
 * or clears them around each test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/dx_render_properties.h"
#include "engine/dx_shader_manager.h"
#include "engine/dx_texture_library.h"
#include "engine/ge_engine_context.h"
#include "platform/gfx/gfx.h"
#include "tests/engine/recording_device.h"

namespace {

using namespace plat;

// A plain vector lets a whole list be compared at once, including its order and length, so an
// unexpected extra state fails the test too.
std::vector<std::pair<uint32_t, uint32_t>> Pairs(const CGePairArray& a) {
    std::vector<std::pair<uint32_t, uint32_t>> out;
    for (uint32_t i = 0; i < a.count; ++i) out.emplace_back(a[i].key, a[i].value);
    return out;
}

// Finding the prefix at position 0 means the line starts with it. Texture binds pass as well,
// since they are recorded as SetTexture.
std::vector<std::string> StateCalls() {
    std::vector<std::string> out;
    for (const std::string& line : Gfx_RecordedCalls())
        if (line.rfind("Set", 0) == 0) out.push_back(line);
    return out;
}

// A small picture the texture library can load.
void WritePicture(const char* path) { ASSERT_TRUE(Gfx_WritePng(path, std::vector<uint32_t>(16, 0xFF336699u), 4, 4)); }

class RenderPropertiesTest : public EngineContextTest {
protected:
    void TearDown() override {
        // The shader manager goes first, while the context and library still exist; the base class
        // takes those away last.
        ShaderManager_Shutdown();
        // The overrides are globals read while lists are built, so a value left here would change
        // the lists of later tests.
        g_DxFillModeOverride = g_DxLightingOverride = 0;
        EngineContextTest::TearDown();
    }
};

}  // namespace

TEST_F(RenderPropertiesTest, NewObjectBuildsNothingAndAppliesTheBasics) {
    device->SetRenderState(RS_ALPHABLENDENABLE, 1);  // something to switch off
    CDxRenderProperties props;
    props.Build();
    EXPECT_EQ(props.renderStateList.count, 0u);
    EXPECT_EQ(props.stageLists[0].count, 0u);
    EXPECT_EQ(props.samplerLists[0].count, 0u);
    props.Apply();
    // The list is empty, yet Apply still writes the blend switch directly. Without that, blending
    // left on by an earlier draw would carry over.
    EXPECT_EQ(device->rs[RS_ALPHABLENDENABLE], 0u);
    EXPECT_EQ(device->rs[RS_DIFFUSEMATERIALSOURCE], MCS_COLOR1);
    // A disabled colour operation ends the fixed-function chain, so with stage 1 off nothing
    // beyond stage 0 contributes.
    EXPECT_EQ(device->tss[1][TSS_COLOROP], TOP_DISABLE);
}

TEST_F(RenderPropertiesTest, RenderStateListByMode) {
    // A mode of 0 means unset and adds no entry, so each expected list holds just what its case
    // asks for.
    struct Case {
        const char* what;
        uint32_t blend, function, lighting, depth, fill;
        float reference, bias;
        std::vector<std::pair<uint32_t, uint32_t>> expected;
    };
    // The alpha reference is scaled to 255 and cut off, so 0.5 gives 127.5 and then 127, while a
    // negative one ends as 255. Blend mode and blend function are handled apart: the unknown mode
    // 9 switches blending off, but function 1 still lists its two factors. Depth mode 3 tests
    // without writing, 4 writes without testing and 1 just turns the test off.
    const Case cases[] = {
        {"alpha test at half",
         3,
         0,
         0,
         0,
         0,
         0.5f,
         0,
         {{RS_ALPHABLENDENABLE, 0}, {RS_ALPHATESTENABLE, 1}, {RS_ALPHAFUNC, CMP_GREATEREQUAL}, {RS_ALPHAREF, 127}}},
        {"blend and test, negative reference",
         4,
         0,
         0,
         0,
         0,
         -1.0f,
         0,
         {{RS_ALPHABLENDENABLE, 1}, {RS_ALPHATESTENABLE, 1}, {RS_ALPHAFUNC, CMP_GREATEREQUAL}, {RS_ALPHAREF, 255}}},
        {"alpha blended, additive",
         2,
         2,
         0,
         0,
         0,
         0,
         0,
         {{RS_ALPHABLENDENABLE, 1}, {RS_SRCBLEND, BLEND_SRCALPHA}, {RS_DESTBLEND, BLEND_ONE}}},
        {"mode past the known ones",
         9,
         1,
         0,
         0,
         0,
         0,
         0,
         {{RS_ALPHABLENDENABLE, 0}, {RS_SRCBLEND, BLEND_SRCALPHA}, {RS_DESTBLEND, BLEND_INVSRCALPHA}}},
        {"lighting off, depth test only",
         0,
         0,
         2,
         3,
         0,
         0,
         0,
         {{RS_LIGHTING, 0}, {RS_ZENABLE, 1}, {RS_ZWRITEENABLE, 0}}},
        {"write without test, wire frame",
         0,
         0,
         1,
         4,
         2,
         0,
         0,
         {{RS_LIGHTING, 1}, {RS_ZENABLE, 0}, {RS_ZWRITEENABLE, 1}, {RS_FILLMODE, FILL_WIREFRAME}}},
        {"depth bias 0.25, points",
         0,
         0,
         0,
         1,
         3,
         0,
         0.25f,
         {{RS_ZENABLE, 0}, {kDxRsDepthBias, 4}, {RS_FILLMODE, FILL_POINT}}},
    };
    for (const Case& c : cases) {
        CDxRenderProperties props;
        props.blendMode = c.blend;
        props.blendFunction = c.function;
        props.lightingMode = c.lighting;
        props.depthMode = c.depth;
        props.fillMode = c.fill;
        props.alphaReference = c.reference;
        props.depthBias = c.bias;
        props.BuildRenderStateList();
        EXPECT_EQ(Pairs(props.renderStateList), c.expected) << c.what;
    }
}

TEST_F(RenderPropertiesTest, HostOverridesWin) {
    CDxRenderProperties props;
    props.fillMode = 1;
    props.lightingMode = 1;
    // Overrides use the same numbers as the object's own modes: 2 is wire frame for fill and unlit
    // for lighting. Both replace the 1 set on the object.
    g_DxFillModeOverride = 2;
    g_DxLightingOverride = 2;
    props.BuildRenderStateList();
    EXPECT_EQ(Pairs(props.renderStateList),
              (std::vector<std::pair<uint32_t, uint32_t>>{{RS_LIGHTING, 0}, {RS_FILLMODE, FILL_WIREFRAME}}));
    g_DxFillModeOverride = static_cast<uint32_t>(-1);  // a negative override: no fill state at all
    // Building again on the same object starts a fresh list: the fill entry is gone and lighting
    // appears once. The object's own fill mode 1 does not come back either, since any override
    // other than 0 takes its place.
    props.BuildRenderStateList();
    EXPECT_EQ(Pairs(props.renderStateList), (std::vector<std::pair<uint32_t, uint32_t>>{{RS_LIGHTING, 0}}));
}

TEST_F(RenderPropertiesTest, StageListsFollowColourModeWrapAndFilters) {
    // The file must exist before Build, which loads the picture by name.
    WritePicture("wall.png");
    CDxRenderProperties props;
    props.stageCount = 2;
    for (int i = 0; i < 2; ++i) {
        props.stages[i].textureName.Assign("wall.png");
        props.stages[i].colourMode = 3;
    }
    // One bit per axis: 5 is binary 101, so U and W wrap while V, whose bit is clear, clamps.
    props.stages[0].wrapBits = 5;
    // Filter values 2 for magnification and 3 for the mip filter both come out as linear.
    props.stages[0].magFilter = 2;
    props.stages[0].minFilter = 7;  // not a filter: the sampler keeps its default
    props.stages[0].mipFilter = 3;
    props.stages[1].texCoordIndex = 1;
    props.stages[1].textureTransform = 1;
    // The dimension appears as the transform flag on stage 1 alone, because stage 0 has no texture
    // transform switched on.
    props.texCoordDimension = 3;
    props.Build();

    EXPECT_EQ(Pairs(props.samplerLists[0]),
              (std::vector<std::pair<uint32_t, uint32_t>>{{SAMP_ADDRESSU, TADDRESS_WRAP},
                                                          {SAMP_ADDRESSV, TADDRESS_CLAMP},
                                                          {kDxSampAddressW, TADDRESS_WRAP},
                                                          {SAMP_MAGFILTER, TEXF_LINEAR},
                                                          {SAMP_MIPFILTER, TEXF_LINEAR}}));
    // Stage 0 multiplies its texture with the vertex colour. Later stages multiply with the result
    // so far, otherwise the vertex colour would be applied twice.
    const std::vector<std::pair<uint32_t, uint32_t>> modulate0 = {
        {TSS_COLOROP, TOP_MODULATE}, {TSS_COLORARG1, TA_TEXTURE}, {TSS_COLORARG2, TA_DIFFUSE},
        {TSS_ALPHAOP, TOP_MODULATE}, {TSS_ALPHAARG1, TA_TEXTURE}, {TSS_ALPHAARG2, TA_DIFFUSE}};
    EXPECT_EQ(Pairs(props.stageLists[0]), modulate0);
    const std::vector<std::pair<uint32_t, uint32_t>> modulate1 = {
        {TSS_COLOROP, TOP_MODULATE}, {TSS_COLORARG1, TA_TEXTURE},   {TSS_COLORARG2, TA_CURRENT},
        {TSS_ALPHAOP, TOP_MODULATE}, {TSS_ALPHAARG1, TA_TEXTURE},   {TSS_ALPHAARG2, TA_CURRENT},
        {TSS_TEXCOORDINDEX, 1},      {TSS_TEXTURETRANSFORMFLAGS, 3}};
    EXPECT_EQ(Pairs(props.stageLists[1]), modulate1);
    // Both stages hold the one texture of that name.
    ASSERT_NE(props.stages[0].texture, nullptr);
    // Two stages with the same name share one library entry, hence one id and a count of 1.
    EXPECT_EQ(props.stages[0].textureId, props.stages[1].textureId);
    EXPECT_EQ(props.heldTextureIds[0], props.stages[0].textureId);
    EXPECT_EQ(library.Count(), 1u);
}

TEST_F(RenderPropertiesTest, TextureNameCountsOnlyWhileTheIdIsZero) {
    WritePicture("one.png");
    WritePicture("two.png");
    {
        // The inner block ends the object's life before the last count, so the destructor's effect
        // on the library is part of the test.
        CDxRenderProperties props;
        props.stages[0].textureName.Assign("one.png");
        props.Build();
        const uint32_t first = props.stages[0].textureId;
        ASSERT_NE(first, 0u);
        props.stages[0].textureName.Assign("two.png");
        props.Build();
        EXPECT_EQ(props.stages[0].textureId, first);  // the old texture stays
        EXPECT_STREQ(props.stages[0].texture->name.Text(), "one.png");

        // Clearing the id makes the next Build go by the name again, here two.png. heldTextureIds
        // is not touched by this line, so the id of the texture to let go is not lost.
        props.stages[0].textureId = 0;
        props.Build();
        EXPECT_NE(props.stages[0].textureId, first);
        EXPECT_EQ(library.FindById(first, 0), nullptr);  // released when let go
        EXPECT_EQ(library.Count(), 1u);

        props.stages[0].textureId = 0;
        props.stages[0].textureName.Assign("missing.png");
        props.Build();  // fails to load: the stage keeps no texture, its lists come from its settings
        EXPECT_EQ(props.stages[0].textureId, 0u);
        EXPECT_EQ(props.heldTextureIds[0], 0u);
        // The failed load does not keep the previous picture alive: two.png has been released as
        // well.
        EXPECT_EQ(library.Count(), 0u);
        // The three entries are the address modes for U, V and W; no filter was set, so none is
        // listed.
        EXPECT_EQ(props.samplerLists[0].count, 3u);
    }
    EXPECT_EQ(library.Count(), 0u);
}

TEST_F(RenderPropertiesTest, FixedFunctionApplyReachesTheDeviceOnceAndRestoresLater) {
    WritePicture("floor.png");
    CDxRenderProperties props;
    props.stages[0].textureName.Assign("floor.png");
    props.stages[0].colourMode = 2;
    props.stages[0].wrapBits = 3;
    props.blendMode = 3;
    props.alphaReference = 0.5f;
    props.useMaterial = 1;
    // Taking green to 0 while red keeps its default of 1 shows below that the object's own colour
    // reaches the device material.
    props.diffuse[1] = 0;
    props.specularPower = 8;
    props.Build();
    props.Apply();
    EXPECT_NE(device->textures[0], nullptr);
    EXPECT_EQ(device->samp[0][SAMP_ADDRESSU], TADDRESS_WRAP);
    // Colour mode 2 takes the alpha argument from the texture with the replicate flag added,
    // unlike mode 3, which uses the plain texture argument.
    EXPECT_EQ(device->tss[0][TSS_ALPHAARG1], TA_TEXTURE | TA_ALPHAREPLICATE);
    EXPECT_EQ(device->rs[RS_ALPHATESTENABLE], 1u);
    EXPECT_EQ(device->rs[RS_ALPHAREF], 127u);
    EXPECT_EQ(device->rs[RS_DIFFUSEMATERIALSOURCE], MCS_MATERIAL);
    EXPECT_FLOAT_EQ(device->material.diffuse.g, 0.0f);
    EXPECT_FLOAT_EQ(device->material.diffuse.r, 1.0f);
    EXPECT_FLOAT_EQ(device->material.power, 8.0f);

    // Applying again reaches the device only for the direct blend switch, the texture bind
    // and the material source (set outside the list, so the list's reset puts it back first).
    Gfx_ClearRecordedCalls();
    props.Apply();
    // MCS_COLOR1 is 1 and MCS_MATERIAL is 0, so the source goes to its default and back again
    // within one Apply. States that are in the list and already hold their value are not sent a
    // second time.
    EXPECT_EQ(StateCalls(),
              (std::vector<std::string>{"SetRenderState DIFFUSEMATERIALSOURCE 1", "SetRenderState ALPHABLENDENABLE 0",
                                        "SetTexture 0 tex", "SetRenderState DIFFUSEMATERIALSOURCE 0"}));

    // A plain material afterwards puts every state back to its default.
    CDxRenderProperties plain;
    plain.Build();
    plain.Apply();
    // The plain object's list has no alpha test entry. The 0 comes from undoing what the previous
    // object's list had changed, so materials do not leak into each other.
    EXPECT_EQ(device->rs[RS_ALPHATESTENABLE], 0u);
    EXPECT_EQ(device->rs[RS_DIFFUSEMATERIALSOURCE], MCS_COLOR1);
}

TEST_F(RenderPropertiesTest, StageLoopStopsAtTheFirstStageWithoutTexture) {
    WritePicture("a.png");
    CDxRenderProperties props;
    props.stageCount = 3;
    props.stages[0].textureName.Assign("a.png");
    // Stage 2 gets a texture and a colour mode so that it would have something to send; stage 1 is
    // left empty to end the loop before it.
    props.stages[2].textureName.Assign("a.png");
    props.stages[2].colourMode = 1;
    props.Build();
    props.Apply();
    EXPECT_NE(device->textures[0], nullptr);
    EXPECT_EQ(device->textures[2], nullptr);
    EXPECT_NE(device->tss[2][TSS_COLOROP], TOP_SELECTARG2);
}

TEST_F(RenderPropertiesTest, WithoutContextOrLibraryNothingHappens) {
    // The fixture's TearDown destroys the context again, so destroying it twice in a row has to
    // work.
    GeEngineContext_Destroy();
    g_GeTextureLibrary = nullptr;
    CDxRenderProperties props;
    props.stages[0].textureName.Assign("a.png");
    props.blendMode = 2;
    props.Build();
    EXPECT_EQ(props.stages[0].textureId, 0u);
    EXPECT_EQ(props.stageLists[0].count, 0u);  // no library: stage lists untouched
    // The render state list needs neither context nor library. Blend mode 2 without a blend
    // function gives one entry, the blend switch.
    EXPECT_EQ(props.renderStateList.count, 1u);
    props.Apply();
    EXPECT_TRUE(Gfx_RecordedCalls().empty());
}

TEST_F(RenderPropertiesTest, ResetClearsModesOnly) {
    CDxRenderProperties props;
    props.blendMode = 2;
    props.shaderId = 11;
    props.techniqueId = 5;
    props.alphaReference = 0.3f;
    props.mapAmounts[4] = 1;
    props.stageCount = 3;
    EXPECT_EQ(props.Reset(), 0);
    EXPECT_EQ(props.blendMode, 0u);
    EXPECT_EQ(props.shaderId, 0u);
    EXPECT_EQ(props.techniqueId, 0u);
    EXPECT_EQ(props.alphaReference, 0.0f);
    EXPECT_EQ(props.mapAmounts[4], 0.0f);
    // The stage count survives a Reset, so an object that is reset and filled in again has to set
    // it itself if it needs another number of stages.
    EXPECT_EQ(props.stageCount, 3u);
}
