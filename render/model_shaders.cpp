// The model shader programs and their constant registers (see model_shaders.h).
#include "render/model_shaders.h"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/gfx/gfx.h"
#include "platform/sys/files.h"
#include "render/card_device.h"
#include "render/card_state.h"
#include "render/frame_lights.h"
#include "render/model_lights.h"
#include "render/model_manager.h"

// Loads the model shader programs and, for a model about to be drawn, fills their constant
// registers and binds the vertex and pixel pair that suits the number of lights. The programs live
// in one shared set tied to the device that made them: loading comes first, a begin call that
// returns 0 has bound nothing, and the end call unbinds. The order of these names matters, since
// the light count indexes the vertex programs directly and the pixel programs follow them.
const char* const kModelShaderFiles[kModelShaderPrograms] = {
    "Shaders/BasicVertex0.vso", "Shaders/BasicShader.vso", "Shaders/BasicShader2.vso", "Shaders/BasicShader3.vso",
    "Shaders/BasicShader0.pso", "Shaders/BasicShader.pso", "Shaders/BasicShaderM.pso",
};

namespace {

constexpr uint32_t kMinVertexShader = 0x0100;  // 1.0
constexpr uint32_t kMinPixelShader = 0x0101;   // 1.1
constexpr int kVertexPrograms = 4;
// These values index the same program array as the vertex shaders, hence the start at 4.
enum PixelProgram { kPixelNoLight = 4, kPixelOneLight = 5, kPixelSeveral = 6 };
// Each further light takes three registers from here on, clear of the fixed constants in c12 to
// c16.
constexpr int kOtherLightsFirstRegister = 17;

struct ModelShaderSet {
    plat::GfxVertexDecl* decl = nullptr;
    plat::GfxShader* program[kModelShaderPrograms] = {};
    plat::GfxDevice* device = nullptr;  // the device they were made on
    bool made = false;
};
ModelShaderSet s_set;

bool CardCapable() {
    if (!API.card) return false;
    return API.card->caps.vertexShaderVersion >= kMinVertexShader &&
           API.card->caps.pixelShaderVersion >= kMinPixelShader;
}

// The camera position of a view transform made of a rotation and a translation.
void CameraOf(const plat::Matrix4& view, float* out) {
    // Inverts the view by multiplying the negated translation by the transposed rotation, which is
    // the inverse only while the view has no scale. Without rotation, a translation of (0, 0, 5)
    // gives a camera at (0, 0, -5).
    for (int i = 0; i < 3; ++i) {
        float s = 0;
        for (int k = 0; k < 3; ++k) s += view.m[3][k] * view.m[i][k];
        out[i] = -s;
    }
}

// The shader light colours of a slot: ambient and diffuse (w: radius).
void SlotColours(const ModelLightSlot& s, float df, float af, float* ambient, float* diffuse) {
    // Colours on a 0 to 255 scale are divided down to 0 to 1 before the global factors apply.
    // Ordinary lights add no ambient, and the factors df and af affect primary lights only.
    for (int c = 0; c < 3; ++c) {
        diffuse[c] = gModelShaderIntensity * s.colour[c] / 255.0f;
        ambient[c] = 0.0f;
        if (s.kind != MODEL_LIGHT_ORDINARY) {
            ambient[c] = s.weighted[c] / 255.0f * kModelAmbientWeight * gModelShaderAmbient;
            if (s.kind == MODEL_LIGHT_RECENT) ambient[c] += gModelAmbientAdd;
        }
        if (s.kind == MODEL_LIGHT_PRIMARY) {
            diffuse[c] *= df;
            ambient[c] *= af;
        }
    }
    ambient[3] = 0.0f;
    diffuse[3] = s.radius;
}

}  // namespace

// With row vectors the left matrix applies first, so world x view x projection is multiplied in
// that order.
plat::Matrix4 Shader_MatrixMultiply(const plat::Matrix4& a, const plat::Matrix4& b) {
    plat::Matrix4 r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            float s = 0;
            for (int k = 0; k < 4; ++k) s += a.m[i][k] * b.m[k][j];
            r.m[i][j] = s;
        }
    return r;
}

// After transposing, each register holds one column, so a shader gets each output component from a
// single dot product.
void Shader_TransposedRows(const plat::Matrix4& m, float out[4][4]) {
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) out[i][j] = m.m[j][i];
}

void ModelShaders_Load() {
    if (s_set.made || !CardCapable()) return;
    plat::GfxDevice* d = Card_Device();
    if (!d) return;
    // Byte offsets of the 32-byte position, normal and texture vertex; they must match the layout
    // of the model vertex buffers.
    std::vector<plat::VertexElement> elements = {
        {0, plat::DECL_FLOAT3, plat::DECLUSAGE_POSITION, 0},
        {12, plat::DECL_FLOAT3, plat::DECLUSAGE_NORMAL, 0},
        {24, plat::DECL_FLOAT2, plat::DECLUSAGE_TEXCOORD, 0},
    };
    d->CreateVertexDeclaration(elements, &s_set.decl);
    for (int i = 0; i < kModelShaderPrograms; ++i) {
        std::vector<unsigned char> bytes;
        // A missing or empty file leaves its program null and loading goes on; ModelShaders_Ready
        // then reports false.
        if (!plat::ReadWholeFile(kModelShaderFiles[i], &bytes) || bytes.empty()) continue;
        std::string text(bytes.begin(), bytes.end());
        if (i < kVertexPrograms)
            d->CreateVertexShader(text, &s_set.program[i]);
        else
            d->CreatePixelShader(text, &s_set.program[i]);
    }
    s_set.device = d;
    // Set even when some programs failed, so the files are not read again until
    // ModelShaders_Release clears the set.
    s_set.made = true;
}

void ModelShaders_Release() {
    if (!s_set.made) return;
    // Resources die with their device; release them only while it is the live one.
    if (s_set.device == Card_Device()) {
        if (s_set.decl) s_set.decl->Release();
        for (plat::GfxShader* p : s_set.program)
            if (p) p->Release();
    }
    // The reset happens even when the device has changed. Without it ModelShaders_Load would
    // return early and the new device would get no programs.
    s_set = ModelShaderSet{};
}

bool ModelShaders_Ready() {
    if (!s_set.made || !s_set.decl || s_set.device != Card_Device()) return false;
    for (plat::GfxShader* p : s_set.program)
        if (!p) return false;
    return true;
}

int ModelShader_Begin(const ZEMModel* instance) {
    if (!CardCapable() || !ModelShaders_Ready()) return 0;
    plat::GfxDevice* d = Card_Device();
    int fade = instance ? std::max(instance->fadeA, instance->fadeB) : 0;
    // The larger of the two fades wins: 0 is opaque, 51 gives an alpha of 0.8 and 255 is fully
    // transparent.
    float alpha = 1.0f - static_cast<float>(fade) / 255.0f;

    plat::Matrix4 world, view, proj;
    d->GetTransform(plat::TS_WORLD, &world);
    d->GetTransform(plat::TS_VIEW, &view);
    d->GetTransform(plat::TS_PROJECTION, &proj);
    float regs[8][4];
    Shader_TransposedRows(world, &regs[0]);
    Shader_TransposedRows(Shader_MatrixMultiply(Shader_MatrixMultiply(world, view), proj), &regs[4]);
    d->SetVertexShaderConstantF(0, &regs[0][0], 8);

    // The count picks the vertex program directly, so kModelLightSlots must not exceed 3; a count
    // of 4 would select a pixel program.
    int count = std::clamp(gModelLightCount, 0, kModelLightSlots);
    int vs = count, ps = count == 0 ? kPixelNoLight : count == 1 ? kPixelOneLight : kPixelSeveral;

    float pixel[2][4] = {{0, 0, 0, alpha}, {0, 0, 0, 0}};
    if (count > 0) {
        float df, af;
        ModelLights_HighlightFactors(instance, &df, &af);
        // The main light is the last slot if that one is primary, otherwise slot 0. With three
        // lights and a primary in slot 2, slot 2 goes to c8 and slots 0 and 1 to c17 and c20.
        int main = gModelLights[count - 1].kind == MODEL_LIGHT_PRIMARY ? count - 1 : 0;
        const ModelLightSlot& m = gModelLights[main];
        float light[3][4];
        const float* p = gModelLightPositions[main];
        light[0][0] = p[0];
        light[0][1] = p[1];
        light[0][2] = p[2];
        light[0][3] = 1.0f;
        SlotColours(m, df, af, light[1], light[2]);
        d->SetVertexShaderConstantF(8, &light[0][0], 3);
        // The main light's ambient goes to the pixel shader as well; only three components are
        // copied, so the alpha in w survives.
        for (int c = 0; c < 3; ++c) pixel[0][c] = light[1][c];
        if (m.kind == MODEL_LIGHT_PRIMARY)
            for (int c = 0; c < 3; ++c) pixel[1][c] = m.weighted[c] / 255.0f * gModelShaderHighlight;
        int reg = kOtherLightsFirstRegister;
        for (int i = 0; i < count; ++i) {
            if (i == main) continue;
            const float* q = gModelLightPositions[i];
            float other[3][4] = {{q[0], q[1], q[2], 1.0f}};
            SlotColours(gModelLights[i], df, af, other[1], other[2]);
            d->SetVertexShaderConstantF(reg, &other[0][0], 3);
            reg += 3;
        }
    }
    // Without lights only the alpha of c0 is read.
    d->SetPixelShaderConstantF(0, &pixel[0][0], 2);

    float fixed[5][4] = {{1, 1, 1, 1}, {0.5f, 0.5f, 0.5f, 0.5f}, {0, 0, 0, 1}, {0, 0, 0, 0}, {0, 0, 0, 0}};
    CameraOf(view, fixed[2]);
    float fogStart = gCardState.fogStart, fogEnd = gCardState.fogEnd;
    fixed[3][0] = fogStart;
    fixed[3][1] = fogEnd;
    // Equal fog distances would divide by zero, so the factor becomes 0. A start of 100 and an end
    // of 300 give 0.005.
    fixed[3][2] = fogEnd != fogStart ? 1.0f / (fogEnd - fogStart) : 0.0f;
    d->SetVertexShaderConstantF(12, &fixed[0][0], 5);

    d->SetVertexDeclaration(s_set.decl);
    d->SetVertexShader(s_set.program[vs]);
    d->SetPixelShader(s_set.program[ps]);
    return 1;
}

// Tests only the card, so the state is also reset after a ModelShader_Begin that returned 0 for
// want of a program.
void ModelShader_End() {
    if (!CardCapable()) return;
    if (plat::GfxDevice* d = Card_Device()) {
        d->SetVertexShader(nullptr);
        d->SetPixelShader(nullptr);
        d->SetRenderState(plat::RS_FOGTABLEMODE, plat::FOG_NONE);
    }
}
