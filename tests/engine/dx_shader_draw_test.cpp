// The indoor-lighting effect on the OpenGL device: it compiles, draws through render
// properties, and a program the compiler rejects is refused.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/dx_render_properties.h"
#include "engine/dx_shader.h"
#include "engine/dx_shader_manager.h"
#include "engine/ge_engine_context.h"
#include "engine/ge_log.h"
#include "platform/gfx/gfx.h"
#include "tests/engine/gl_test_device.h"
#include "tools/kit/engine_shaders.h"

using namespace plat;

namespace {

// The quad below uses these as its corner coordinates, so it covers the whole target and the
// sampled centre pixel lies inside it.
constexpr int kW = 64, kH = 48;

std::vector<std::string> g_lines;

// Field order and size must match FVF_XYZRHW | FVF_DIFFUSE | FVF_TEX1: four floats, one packed
// colour and two floats, 28 bytes a vertex, which is the stride the draw passes.
struct Vertex {
    float x, y, z, rhw;
    uint32_t diffuse;
    float u, v;
};

}  // namespace

TEST(DxShaderDraw, IndoorLightingDrawsOnTheDevice) {
    GlTestDevice device(kW, kH);
    GfxDevice* dev = device.get();
    ASSERT_NE(dev, nullptr);
    dev->SetRenderState(RS_ZENABLE, 0);
    dev->SetRenderState(RS_CULLMODE, CULL_NONE);
    dev->SetRenderState(RS_LIGHTING, 0);
    dev->Clear(0, nullptr, CLEAR_TARGET, 0xFF000000u, 0.0f, 0);
    GeEngineContext_Create(dev);
    std::string error;
    // The shader files have to be on disk before props.Apply(), which loads the effect from its
    // file.
    ASSERT_TRUE(kit::WriteEngineShaders(".", &error)) << error;
    g_GeLog.SetLineHook([](const char* line) { g_lines.emplace_back(line); });

    {
        // The enclosing braces end the life of props before the shader manager and the context are
        // shut down below.
        CDxRenderProperties props;
        props.shaderId = kShaderIndoorLighting;
        props.techniqueId = 1;
        props.Build();
        props.Apply();  // makes the shader from its file and begins its pass
        CGeShaderBase* shader = ShaderManager_Shader(kShaderIndoorLighting);
        ASSERT_NE(shader, nullptr);
        ASSERT_NE(shader->effect, nullptr) << (g_lines.empty() ? "" : g_lines.back());
        EXPECT_TRUE(shader->active);
        // Three different channel values, C0, 20 and 10, so a swapped or dropped channel shows up
        // in the pixel check.
        const uint32_t red = 0xFFC02010u;
        const Vertex quad[4] = {{0, 0, 0.5f, 1, red, 0, 0},
                                {kW, 0, 0.5f, 1, red, 1, 0},
                                {0, kH, 0.5f, 1, red, 0, 1},
                                {kW, kH, 0.5f, 1, red, 1, 1}};
        dev->SetFVF(FVF_XYZRHW | FVF_DIFFUSE | FVF_TEX1);
        EXPECT_EQ(dev->DrawPrimitiveUP(PT_TRIANGLESTRIP, 2, quad, sizeof(Vertex)), GFX_OK);
        props.Finish();
        ShaderManager_Select(0, 0, nullptr);
        ASSERT_EQ(dev->Present(nullptr, nullptr), GFX_OK);
        std::vector<uint32_t> pixels;
        int w = 0, h = 0;
        ASSERT_TRUE(dev->ReadPresentedFrame(&pixels, &w, &h));
        // No texture, no map amounts: the vertex colour under the effect's own light (0.9 + 0.1).
        const uint32_t c = pixels[static_cast<size_t>(h / 2) * static_cast<size_t>(w) + w / 2] & 0xFFFFFFu;
        // The sampled index is 24 * 64 + 32 = 1568, the centre; a tolerance of 3 per channel
        // leaves room for rounding.
        EXPECT_NEAR(static_cast<int>(c >> 16), 0xC0, 3);
        EXPECT_NEAR(static_cast<int>((c >> 8) & 0xFF), 0x20, 3);
        EXPECT_NEAR(static_cast<int>(c & 0xFF), 0x10, 3);

        // A program the compiler rejects is refused with the compiler's words.
        g_lines.clear();
        auto* broken = static_cast<CDxShaderBase*>(shader);
        // The shader still holds a working effect here, so the null check below shows that a
        // failed compile drops the old one instead of keeping it.
        EXPECT_FALSE(broken->CompileText("#param a 0 vector\n#pixel\nvoid vx_main() { out_color = nonsense; }\n"));
        EXPECT_EQ(broken->effect, nullptr);
        ASSERT_FALSE(g_lines.empty());
        EXPECT_NE(g_lines[0].find("ERROR: Shader(IndoorLighting) - Compile Error:"), std::string::npos);
    }
    g_GeLog.SetLineHook(nullptr);
    ShaderManager_Shutdown();
    if (CFileChangeLibrary* library = CFileChangeLibrary::Existing()) library->Stop();
    GeEngineContext_Destroy();
}
