/*
 * Checks the manager that keeps shaders in a table indexed by id, with one of them current. Its
 * collaborators are replaced by fakes: a factory that makes logging shaders and a texture library
 * that logs as well. Both write into the same g_calls, so a test can compare the order of calls
 * across shader and library. The manager's state is global, so the fixture installs the fakes
 * before each test and shuts the manager down after it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/dx_render_properties.h"
#include "engine/dx_shader.h"
#include "engine/dx_shader_manager.h"
#include "engine/dx_texture_library.h"
#include "engine/ge_engine_context.h"
#include "tests/engine/recording_device.h"

namespace {

std::vector<std::string> g_calls;
// Counts shaders built, which tells reusing a table entry from making a new shader.
int g_made = 0;

// A shader that writes down what the manager asks of it.
class NotingShader : public CGeShaderBase {
public:
    const char* GetFileName() override { return "noting.fx"; }
    bool LoadFile(const char*) override { return true; }
    bool Poll() override { return true; }
    // Logs the inherited techniqueId, so the entry also shows that the manager stored the
    // technique before calling Begin. The active flag is kept in step by Begin and End.
    void Begin(CGeRenderProperties*) override {
        active = 1;
        g_calls.push_back("Begin " + std::to_string(techniqueId));
    }
    void End() override {
        active = 0;
        g_calls.push_back("End");
    }
    void BeginPass(uint32_t pass, CGeRenderProperties*) override {
        g_calls.push_back("BeginPass " + std::to_string(pass));
    }
    void EndPass() override { g_calls.push_back("EndPass"); }
    // Logs nothing, so a release leaves no entry among the expected calls.
    void Release() override {}
    void SetTexture(uint32_t slot, GeTextureRecord* record) override {
        g_calls.push_back("SetTexture " + std::to_string(slot) + " " + std::to_string(record->id));
    }
    void SetTransforms(CGeRenderProperties*) override { g_calls.push_back("SetTransforms"); }
};

// Two ids are known, and null for the rest stands for a shader that cannot be made. The gap
// between 11 and 40 lets tests see the table grow and then have a free index filled.
CGeShaderBase* MakeNoting(uint32_t id) {
    if (id != 11 && id != 40) return nullptr;
    ++g_made;
    return new NotingShader();
}

// Counts what the manager asks of the texture library.
class NotingLibrary : public CGeTextureLibrary {
public:
    GeTextureRecord* LoadByName(const char*, uint32_t, uint32_t, bool) override { return nullptr; }
    GeTextureRecord* FindById(uint32_t, uint32_t) override { return nullptr; }
    void ReleaseById(uint32_t, uint32_t) override {}
    void UnbindTextures() override { g_calls.push_back("Unbind"); }
    void SetOnStage(GeTextureRecord* record, uint32_t stage, uint32_t) override {
        g_calls.push_back("Stage " + std::to_string(stage) + " " + std::to_string(record->id));
    }
};

class ShaderManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ShaderFactory_SetOverrideForTest(MakeNoting);
        g_GeTextureLibrary = &library;
        g_calls.clear();
        g_made = 0;
    }
    void TearDown() override {
        // The shutdown comes while the fake library is still installed; the factory and library
        // pointers are cleared after it, since the library dies with the fixture.
        ShaderManager_Shutdown();
        ShaderFactory_SetOverrideForTest(nullptr);
        g_GeTextureLibrary = nullptr;
    }
    NotingLibrary library;
};

using Calls = std::vector<std::string>;

}  // namespace

TEST_F(ShaderManagerTest, SameShaderAndTechniqueBeginsOnce) {
    CDxRenderProperties props;
    ShaderManager_Select(11, 3, &props);
    ShaderManager_Select(11, 3, &props);
    // The second Select makes no new Begin. Given properties, it closes the open pass and sends
    // the transforms again, so a new object does not draw with the old one's.
    EXPECT_EQ(g_calls, (Calls{"Begin 3", "EndPass", "SetTransforms"}));
    EXPECT_EQ(g_made, 1);
    EXPECT_EQ(ShaderManager_CurrentId(), 11u);
    // The table is indexed by id, so id 11 needs 11 + 1 = 12 entries.
    EXPECT_EQ(ShaderManager_TableSize(), 12u);
}

TEST_F(ShaderManagerTest, NewTechniqueBeginsAgain) {
    ShaderManager_Select(11, 3, nullptr);
    ShaderManager_Select(11, 5, nullptr);
    // The same shader is ended before it begins with another technique. No transforms are logged
    // because the properties are null.
    EXPECT_EQ(g_calls, (Calls{"Begin 3", "End", "Begin 5"}));
    EXPECT_EQ(ShaderManager_Shader(11)->techniqueId, 5u);
}

TEST_F(ShaderManagerTest, UnknownIdChangesNothing) {
    ShaderManager_Select(11, 1, nullptr);
    ShaderManager_Select(12, 1, nullptr);
    // The failed request does not end the running shader, so drawing can go on with the old one.
    EXPECT_EQ(g_calls, (Calls{"Begin 1"}));
    EXPECT_EQ(ShaderManager_CurrentId(), 11u);
    EXPECT_EQ(ShaderManager_TableSize(), 12u);  // grown only for the shader made
    EXPECT_EQ(ShaderManager_Shader(12), nullptr);
}

TEST_F(ShaderManagerTest, SwitchingShadersEndsTheOldOne) {
    ShaderManager_Select(40, 1, nullptr);
    ShaderManager_Select(11, 2, nullptr);  // inside the table: fills a free index
    // The old shader ends before the new one begins, so two are never active together.
    EXPECT_EQ(g_calls, (Calls{"Begin 1", "End", "Begin 2"}));
    EXPECT_EQ(ShaderManager_TableSize(), 41u);
    EXPECT_NE(ShaderManager_Shader(11), nullptr);
    EXPECT_NE(ShaderManager_Shader(40), nullptr);
}

TEST_F(ShaderManagerTest, SelectingZeroEndsOnce) {
    ShaderManager_Select(11, 1, nullptr);
    ShaderManager_Select(0, 0, nullptr);
    ShaderManager_Select(0, 0, nullptr);
    // The second zero finds no current shader and logs nothing.
    EXPECT_EQ(g_calls, (Calls{"Begin 1", "End"}));
    EXPECT_EQ(ShaderManager_CurrentId(), 0u);
}

TEST_F(ShaderManagerTest, PassesGoToTheCurrentShaderOnly) {
    // With no shader current, pass calls are dropped quietly, so callers need not check first.
    ShaderManager_BeginPass(0, nullptr);
    ShaderManager_EndPass();
    EXPECT_TRUE(g_calls.empty());
    ShaderManager_Select(11, 1, nullptr);
    ShaderManager_BeginPass(0, nullptr);
    ShaderManager_EndPass();
    EXPECT_EQ(g_calls, (Calls{"Begin 1", "BeginPass 0", "EndPass"}));
}

TEST_F(ShaderManagerTest, TextureBindsSkipRepeatsForShadersOnly) {
    GeTextureRecord a, b;
    a.id = 7;
    b.id = 8;
    ShaderManager_Select(11, 1, nullptr);
    g_calls.clear();
    ShaderManager_SetTexture(1, &a, 11);
    ShaderManager_SetTexture(1, &a, 11);
    ShaderManager_SetTexture(1, &b, 11);
    ShaderManager_SetTexture(1, &b, 12);  // no shader with that id
    // Id 0 means the fixed-function stages, where the bind goes to the library. These binds are
    // not filtered, so both identical calls arrive.
    ShaderManager_SetTexture(2, &a, 0);
    ShaderManager_SetTexture(2, &a, 0);
    EXPECT_EQ(g_calls, (Calls{"SetTexture 1 7", "SetTexture 1 8", "Stage 2 7", "Stage 2 7"}));
    // A fixed-stage bind forgets the shader's binding of that stage.
    g_calls.clear();
    ShaderManager_SetTexture(1, &b, 0);
    // This shader already had b on slot 1, so the call would be skipped as a repeat if the
    // fixed-stage bind had not cleared that memory.
    ShaderManager_SetTexture(1, &b, 11);
    EXPECT_EQ(g_calls, (Calls{"Stage 1 8", "SetTexture 1 8"}));
}

TEST_F(ShaderManagerTest, NullTextureEndsTheShader) {
    ShaderManager_Select(11, 1, nullptr);
    ShaderManager_SetTexture(0, nullptr, 11);
    // A null texture unbinds through the library first and then ends the shader, leaving id 0
    // current.
    EXPECT_EQ(g_calls, (Calls{"Begin 1", "Unbind", "End"}));
    EXPECT_EQ(ShaderManager_CurrentId(), 0u);
}

TEST_F(ShaderManagerTest, RenderPropertiesHandTheirShaderItsTextures) {
    RecordingDevice device;
    GeEngineContext_Create(device.get());
    GeTextureRecord record;
    record.id = 3;
    CDxRenderProperties props;
    props.shaderId = 11;
    props.techniqueId = 1121;
    props.stageCount = 2;
    // The record is put in place by hand, so no Build or library load is needed.
    props.stages[0].texture = &record;
    props.stages[1].textureMatrix.m[3][0] = 0.5f;
    props.Apply();
    // Textures are handed over before the pass opens. Stage 1 has no texture and gets no bind, yet
    // its matrix is still copied to the global table.
    EXPECT_EQ(g_calls, (Calls{"Begin 1121", "SetTexture 0 3", "BeginPass 0"}));
    EXPECT_FLOAT_EQ(g_DxTextureMatrices[1].m[3][0], 0.5f);
    // Two stages are in use, so stage 2 is the first one switched off.
    EXPECT_EQ(device->tss[2][plat::TSS_COLOROP], plat::TOP_DISABLE);
    g_calls.clear();
    props.Finish();
    // Finish closes the pass but does not end the shader, so a following object with the same
    // shader and technique needs no new Begin.
    EXPECT_EQ(g_calls, (Calls{"EndPass"}));
    // The context goes before the local device it was created with leaves scope.
    GeEngineContext_Destroy();
    // The matrix table is global and the fixture does not reset it, so the test puts back what it
    // changed.
    g_DxTextureMatrices[1].SetIdentity();
}
