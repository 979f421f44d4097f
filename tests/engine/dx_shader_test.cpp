/*
 * Checks how a shader object loads an effect file, binds its parameters, picks a technique and
 * feeds constants to a device that only records what it is told. The fixture writes the effect
 * into a local folder and creates the engine context first, because loading needs both; Make()
 * then builds a shader the fixture owns. Tests drive it through Begin, BeginPass, EndPass and End,
 * and read the shader's fields, the recorded calls or the captured log lines. Reloading crosses
 * threads: the watcher reports a change, and the shader acts on it at the next Begin or Poll.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/dx_render_properties.h"
#include "engine/dx_shader.h"
#include "engine/ge_engine_context.h"
#include "engine/ge_log.h"
#include "engine/gx_light_library.h"
#include "platform/gfx/gfx.h"
#include "tests/engine/recording_device.h"
#include "tools/kit/engine_shaders.h"

namespace fs = std::filesystem;
using namespace plat;

namespace {

constexpr const char* kPath = "./shaders/indoor_lighting_shader.fx";

std::vector<std::string> g_lines;
void KeepLine(const char* line) { g_lines.emplace_back(line); }
bool Logged(const std::string& text) {
    for (const std::string& line : g_lines)
        if (line.find(text) != std::string::npos) return true;
    return false;
}

// The temporary stream closes at the end of the statement, so the text is on disk when this
// returns; binary mode keeps the line ends as written.
void Write(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// Replaces the file in one step with one whose time is the old one moved by `seconds` (the
// watcher compares whole seconds); made outside the watched folder so no half-made file is seen.
void Rewrite(const fs::path& path, const std::string& text, int seconds) {
    // The new time builds on the file's present one, so repeated calls with 5 give 5, 10 and 15
    // seconds past the first version, and each differs from the one before.
    const auto time = fs::last_write_time(path) + std::chrono::seconds(seconds);
    Write("replacement.tmp", text);
    // The time must be set before the rename; set afterwards, the watcher could see the file with
    // two different times and report twice.
    fs::last_write_time("replacement.tmp", time);
    fs::rename("replacement.tmp", path);
}

// The indoor-lighting shader, telling the test when its watcher saw a change.
class WatchedShader : public CDxIndoorLightingVS {
public:
    void OnFileChanged(const char* path, uint32_t userValue) override {
        std::lock_guard<std::mutex> hold(m_lock);
        // The lock is held until the base class has handled the change. WaitForChanges needs the
        // same lock to return, so once it does, the next Begin or Poll already finds the change
        // noted.
        ++changes;
        m_changed.notify_all();
        CDxIndoorLightingVS::OnFileChanged(path, userValue);
    }
    // Waits (bounded) until the watcher reported n changes in all.
    bool WaitForChanges(int n) {
        std::unique_lock<std::mutex> hold(m_lock);
        // The count is checked before sleeping, so a change reported earlier is not missed. The
        // result is false if 20 seconds pass without reaching n.
        return m_changed.wait_for(hold, std::chrono::seconds(20), [&] { return changes >= n; });
    }

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    int changes = 0;
};

std::string EffectText() { return kit::IndoorLightingEffectText(); }

class ShaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories("shaders");
        Write(kPath, EffectText());
        GeEngineContext_Create(device.get());
        // The captured lines are global and would otherwise carry over from the test before.
        g_lines.clear();
        g_GeLog.SetLineHook(KeepLine);
        // Creating the context talks to the device, so its calls are dropped here to leave a test
        // with its own.
        Gfx_ClearRecordedCalls();
    }
    void TearDown() override {
        g_GeLog.SetLineHook(nullptr);
        // The shader goes while the context and the watcher still exist. The light library is
        // shared by the whole process, so it is emptied to keep one test's lights out of the next.
        shader.reset();
        TLightLibrary::Instance()->Clear();
        if (CFileChangeLibrary* library = CFileChangeLibrary::Existing()) library->Stop();
        GeEngineContext_Destroy();
    }
    template <typename T = CDxIndoorLightingVS>
    T* Make() {
        auto* made = new T();
        // The name is set before loading because compile errors quote it. The fixture owns the
        // result, so the returned pointer is good until the next Make() or TearDown.
        made->name.Assign("IndoorLighting");
        made->LoadFile(made->GetFileName());
        shader.reset(made);
        return made;
    }

    RecordingDevice device;
    std::unique_ptr<CDxVertexShaderBase> shader;
};

}  // namespace

TEST_F(ShaderTest, FactoryMakesTheIndoorLightingShaderFromItsFile) {
    shader.reset(static_cast<CDxVertexShaderBase*>(ShaderFactory_Create(kShaderIndoorLighting)));
    ASSERT_NE(shader, nullptr);
    EXPECT_STREQ(shader->name.Text(), "IndoorLighting");
    ASSERT_NE(shader->effect, nullptr);
    EXPECT_TRUE(g_lines.empty());
    EXPECT_EQ(shader->description.techniques.size(), 27u);
    EXPECT_EQ(shader->techniqueMap.size(), 27u);  // 26 typed techniques and the first under 0
    EXPECT_NE(shader->hWorldViewProjection, 0u);
    EXPECT_NE(shader->hWorldInverse, 0u);
    EXPECT_NE(shader->hEyePosition, 0u);
    EXPECT_NE(shader->hAmbient, 0u);
    EXPECT_NE(shader->hMapAmounts, 0u);
    EXPECT_NE(shader->hLayerEnables, 0u);
    EXPECT_NE(shader->hTextureTransforms[0], 0u);
    // A handle of 0 means the effect declares no such parameter: it has one texture transform and
    // no time.
    EXPECT_EQ(shader->hTextureTransforms[1], 0u);
    EXPECT_EQ(shader->hTime, 0u);
    EXPECT_EQ(shader->textureSlots[0], "inTexture1");
    EXPECT_EQ(shader->textureSlots[2], "inTexture3");
    EXPECT_EQ(ShaderFactory_Create(12), nullptr);
}

TEST_F(ShaderTest, MissingFileLeavesTheShaderWithoutEffect) {
    fs::remove(kPath);
    auto* s = Make();
    EXPECT_EQ(s->effect, nullptr);
    EXPECT_TRUE(Logged("ERROR: Unable to find shader file (./shaders/indoor_lighting_shader.fx)"));
    // Cleared after the failed load, so an empty record proves that Begin and BeginPass made no
    // device call.
    Gfx_ClearRecordedCalls();
    s->Begin(nullptr);
    s->BeginPass(0, nullptr);
    EXPECT_FALSE(s->active);
    EXPECT_TRUE(Gfx_RecordedCalls().empty());
}

TEST_F(ShaderTest, DamagedFilesAreRefused) {
    // One flaw per text. In the third it is the technique number, 12x, which is not a whole
    // number.
    const std::string damaged[] = {
        "#param mWVP\n#pixel\nvoid vx_main() { out_color = vec4(1.0); }\n",            // register missing
        "#param mWVP 20 tensor\n#pixel\nvoid vx_main() { out_color = vec4(1.0); }\n",  // unknown class
        "#technique Technique_1 12x\n#pixel\nvoid vx_main() { out_color = vec4(1.0); }\n",
        "#param mWVP 20 matrix WORLDVIEWPROJECTION\n",  // no program
        EffectText().substr(0, 300),                    // cut short
    };
    for (const std::string& text : damaged) {
        // Cleared each round, so an error from the previous text cannot satisfy the check.
        g_lines.clear();
        Write(kPath, text);
        auto* s = Make();
        EXPECT_EQ(s->effect, nullptr) << text;
        EXPECT_TRUE(Logged("ERROR: Shader(IndoorLighting) - Compile Error:")) << text;
        s->Begin(nullptr);
        EXPECT_FALSE(s->active);
    }
}

TEST_F(ShaderTest, SemanticsBindByClassIgnoringCase) {
    auto* s = Make();
    ASSERT_TRUE(
        s->CompileText("#param a 0 object TEXTURE3\n"
                       "#texture t 0 texture\n"
                       "#texture u 1 Texture0\n"
                       "#texture v 2 texture9\n"
                       "#param m 4 matrix WorldViewProjection\n"
                       "#param n 8 vector worldviewprojection\n"
                       "#param e 9 vector eyeposition\n"
                       "#param q 10 scalar\n"
                       "#pixel\nvoid vx_main() { out_color = vec4(1.0); }\n"));
    // Texture semantics count from 1 and slots from 0, so TEXTURE3 lands in slot 2. A missing
    // number, 0, or 9 with only eight slots binds nothing.
    EXPECT_EQ(s->textureSlots[2], "a");
    for (int slot : {0, 1, 3, 4, 5, 6, 7}) EXPECT_EQ(s->textureSlots[slot], "") << slot;
    // Handles count declarations from 1, textures included: a, t, u, v, m gives 5 for the matrix,
    // and e is the seventh.
    EXPECT_EQ(s->hWorldViewProjection, 5u);  // the matrix, not the vector
    EXPECT_EQ(s->hEyePosition, 7u);
    EXPECT_EQ(s->hWorld, 0u);
    EXPECT_EQ(s->techniqueMap.size(), 1u);  // no technique declared: one, under 0
}

TEST_F(ShaderTest, TechniqueByIdOrTheFirst) {
    auto* s = Make();
    s->techniqueId = 1121;
    s->Begin(nullptr);
    // currentTechnique counts from 1, with 0 for none, hence the step back by one into the list.
    EXPECT_EQ(s->description.techniques[s->currentTechnique - 1].name, "Technique_00001121");
    s->End();
    s->techniqueId = 7;  // no such technique
    s->Begin(nullptr);
    EXPECT_EQ(s->currentTechnique, 1u);
    EXPECT_EQ(s->description.techniques[0].name, "Technique_Default");
    s->End();
}

TEST_F(ShaderTest, BeginAndPassFeedTransformsEyeLightAndMapAmounts) {
    Matrix4 world;
    world.m[3][0] = 5;
    // Set on the device only, so the context's own world matrix has no translation. That is why
    // the eye below stays at 1, 2, 3 although the object is moved by 5.
    device->SetTransform(TS_WORLD, world);
    g_GeEngineContext->eye[0] = 1;
    g_GeEngineContext->eye[1] = 2;
    g_GeEngineContext->eye[2] = 3;
    auto* light = new CGxLight();
    light->position[0] = 10;
    light->colour[1] = 0.5f;
    light->range = 2;
    // The library keeps this very object, so the change of range further down reaches the shader
    // through the raw pointer.
    TLightLibrary::Instance()->Add(TRefPtr<CGxLight>(light));
    CDxRenderProperties props;
    props.mapAmounts[1] = 0.1f;
    props.mapAmounts[17] = 0.2f;
    props.mapAmounts[5] = 0.3f;
    props.mapAmounts[16] = 0.4f;

    auto* s = Make();
    s->Begin(&props);
    s->BeginPass(0, &props);
    EXPECT_TRUE(s->active);
    EXPECT_NE(device->pixelShader, nullptr);
    // Reads the device's constants at the time of the call, so it can be used again after the
    // second Begin.
    auto reg = [&](int r) { return std::vector<float>(device->psConst[r], device->psConst[r] + 4); };
    using V = std::vector<float>;
    EXPECT_EQ(reg(1), (V{1, 1, 1, 0.1f}));  // ambient
    EXPECT_EQ(reg(23), (V{5, 0, 0, 1}));    // world x view x projection, translation row
    EXPECT_EQ(reg(27), (V{-5, 0, 0, 1}));   // world inverse
    EXPECT_EQ(reg(0), (V{1, 2, 3, 1}));     // the eye in the object's axes (context world)
    EXPECT_EQ(reg(2), (V{10, 0, 0, 1}));    // the first light
    // Slots without a light get a position at half the largest float, far from everything, and the
    // largest float itself in register 10.
    EXPECT_EQ(reg(3), (V{1.7014117e38f, 1.7014117e38f, 1.7014117e38f, 1}));
    EXPECT_EQ(reg(6), (V{1, 0.5f, 1, 1}));  // its colour
    // The range of 2 arrives as 0.25, which matches 1 / (2 * 2).
    EXPECT_EQ(reg(10), (V{0.25f, 3.4028235e38f, 3.4028235e38f, 3.4028235e38f}));
    EXPECT_EQ(reg(11), (V{0.1f, 0.2f, 0.3f, 0.4f}));  // map amounts 1, 17, 5, 16
    EXPECT_EQ(reg(12)[0], 0.4f);                      // and 16 again
    EXPECT_EQ(reg(13), (V{1, 1, 1, 1}));              // layer enables
    s->EndPass();
    s->End();
    EXPECT_EQ(device->pixelShader, nullptr);  // the device's own program is back
    EXPECT_FALSE(s->active);

    light->range = 0;
    s->Begin(&props);
    s->BeginPass(0, &props);
    // A range of 0 becomes the largest float rather than a division by zero.
    EXPECT_EQ(reg(10)[0], 3.4028235e38f);
    s->End();
}

TEST_F(ShaderTest, NoLightLeavesTheOmniArraysAlone) {
    auto* s = Make();
    s->Begin(nullptr);
    s->BeginPass(0, nullptr);
    // Registers 2 to 10 hold the light positions, colours and ranges; they still have the zeros
    // the fresh device started with.
    for (int r = 2; r <= 10; ++r) EXPECT_EQ(device->psConst[r][0], 0.0f) << r;
    EXPECT_EQ(device->psConst[11][0], 0.0f);  // no properties: no map amounts
    s->End();
}

TEST_F(ShaderTest, ReloadsWhenItsFileChanges) {
    auto* s = Make<WatchedShader>();
    ASSERT_NE(s->effect, nullptr);
    EXPECT_EQ(s->techniqueMap.count(77), 0u);
    ASSERT_TRUE(CFileChangeLibrary::Instance()->IsRunning());

    // A new version of the effect: one more technique.
    std::string next = EffectText();
    const std::string last = "#technique Technique_00032202 32202\n";
    // The line searched for must exist in the effect text word for word; if it is not found,
    // replace throws and the test fails here.
    next.replace(next.find(last), last.size(), last + "#technique Technique_Extra 77\n");
    Rewrite(kPath, next, 5);
    // The wait only proves that the watcher saw the file. The reload itself runs on this thread,
    // inside Begin or Poll.
    ASSERT_TRUE(s->WaitForChanges(1));
    s->techniqueId = 77;
    s->Begin(nullptr);  // notices the change, reloads, then begins
    EXPECT_TRUE(s->active);
    EXPECT_EQ(s->techniqueMap.count(77), 1u);
    EXPECT_EQ(s->description.techniques[s->currentTechnique - 1].name, "Technique_Extra");
    s->End();

    // A damaged version is refused and the shader falls silent.
    Rewrite(kPath, "#param broken\n#pixel\n", 5);
    ASSERT_TRUE(s->WaitForChanges(2));
    EXPECT_FALSE(s->Poll());
    EXPECT_TRUE(Logged("ERROR: Shader(IndoorLighting) - Compile Error:"));
    s->Begin(nullptr);
    EXPECT_FALSE(s->active);

    // Mended, it comes back.
    Rewrite(kPath, EffectText(), 5);
    ASSERT_TRUE(s->WaitForChanges(3));
    EXPECT_TRUE(s->Poll());
    EXPECT_EQ(s->techniqueMap.count(77), 0u);
    plat::GfxEffect* current = s->effect;
    EXPECT_TRUE(s->Poll());  // one change, one reload
    // An unchanged pointer shows that the second Poll did not build the effect again.
    EXPECT_EQ(s->effect, current);
}

TEST_F(ShaderTest, TechniquesAreChosenByTheCardsShaderModels) {
    auto* s = Make();
    // A #requires line holds for the techniques after it until the next one, and an empty one
    // lifts the demand.
    ASSERT_TRUE(
        s->CompileText("#param a 0 vector\n"
                       "#requires vs_1_1 ps_3_0\n"
                       "#technique Rich 5\n"
                       "#requires vs_1_1 ps_2_0\n"
                       "#technique Plain 6\n"
                       "#requires\n"
                       "#technique Simplest 7\n"
                       "#pixel\nvoid vx_main() { out_color = vec4(1.0); }\n"));
    // Gives the name of the technique Begin settled on, or an empty string if the shader did not
    // become active.
    auto chosen = [&](uint32_t id) {
        s->techniqueId = id;
        s->Begin(nullptr);
        const std::string name = s->active ? s->description.techniques[s->currentTechnique - 1].name : "";
        s->End();
        return name;
    };
    EXPECT_EQ(chosen(5), "Rich");  // this card runs model 3.0
    // The major version sits in the high byte, so 0x0200 is 2.0. The text is compiled again below
    // because the technique map is built during compilation.
    device->caps.pixelShaderVersion = 0x0200;
    EXPECT_FALSE(s->CompileText(nullptr));
    ASSERT_TRUE(
        s->CompileText("#requires ps_3_0\n#technique Rich 5\n#requires ps_2_0\n#technique Plain 6\n"
                       "#pixel\nvoid vx_main() { out_color = vec4(1.0); }\n"));
    // Rich is technique 1 and needs 3.0, so the entry under 0 passes over it to technique 2.
    EXPECT_EQ(s->techniqueMap[0], 2u);  // the first the card can run
    EXPECT_EQ(chosen(5), "Plain");      // a technique beyond the card gives way
    EXPECT_EQ(chosen(6), "Plain");
}

TEST_F(ShaderTest, ACardWithoutTheModelsGetsNoShader) {
    // Model 1.4, set before Make() because loading already sorts out which techniques the card can
    // run. The effect still compiles, but the map's entry under 0 is 0, so Begin has nothing to
    // start.
    device->caps.pixelShaderVersion = 0x0104;
    auto* s = Make();
    ASSERT_NE(s->effect, nullptr);
    EXPECT_EQ(s->techniqueMap[0], 0u);
    Gfx_ClearRecordedCalls();
    s->Begin(nullptr);
    s->BeginPass(0, nullptr);
    EXPECT_FALSE(s->active);
    EXPECT_EQ(device->pixelShader, nullptr);
    EXPECT_TRUE(Logged("ERROR: VS(IndoorLighting): unable to being effect rc(D3DERR_INVALIDCALL)"));
}

TEST(ShaderEffectDescribe, ShaderModelsMustBeWellFormed) {
    // Describing an effect only parses its text, so no device, context or fixture is needed.
    ShaderEffectDesc desc;
    std::string error;
    // ps_2 has no minor number, and gs below is neither a vertex nor a pixel model.
    EXPECT_FALSE(ShaderEffect_Describe("#requires ps_2\n#pixel\n", &desc, &error));
    EXPECT_NE(error.find("shader model ps_2"), std::string::npos);
    EXPECT_FALSE(ShaderEffect_Describe("#requires gs_4_0\n#pixel\n", &desc, &error));
    ASSERT_TRUE(ShaderEffect_Describe("#requires vs_1_1 ps_2_0\n#technique T 3\n#pixel\n", &desc, &error));
    ASSERT_EQ(desc.techniques.size(), 1u);
    EXPECT_EQ(desc.techniques[0].vertexModel, 0x0101u);
    EXPECT_EQ(desc.techniques[0].pixelModel, 0x0200u);
    EXPECT_EQ(desc.techniques[0].type, 3);
}
