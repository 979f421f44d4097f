// State shared by the screen-effect files (creation and release in screen_effects.cpp, the
// passes in bloom.cpp).
#pragma once

#include <cstdint>

#include "platform/gfx/gfx.h"

constexpr const char* kBloomEffectFile = "Shaders/CEL_shader.fx";
constexpr const char* kToonEffectFile = "Shaders/IP_cartoon.fx";
constexpr int kBloomMinPixelShader = 2;   // pixel-shader major version the bloom needs
constexpr int kToonMinPixelShader = 3;    // and the toon
constexpr float kBloomEye = 0.98f;        // "CurrentEye"
constexpr float kBloomBrightness = 1.6f;  // "CurrentBrightness"
constexpr float kToonEdgePixels = 5.0f;   // "EdgeOffset" in pixels
constexpr float kToonKuwaPixels = 0.5f;   // "KuwaOffset" in pixels

struct ScreenEffects {
    int32_t bloomOn = 0;
    plat::GfxEffect* bloomEffect = nullptr;
    int32_t bloomTechnique = 0;  // 1 once the effect's one technique is chosen
    int32_t toonOn = 0;
    plat::GfxEffect* toonEffect = nullptr;
    int32_t toonTechnique = 0;
    plat::GfxTexture* target[2] = {};  // 0: the 3D scene; 1: the bloom result when toon is on
    plat::GfxSurface* surface[2] = {};
    plat::GfxSurface* savedBackBuffer = nullptr;
    plat::GfxDevice* device = nullptr;  // the device the effects and targets belong to
};
extern ScreenEffects gScreenFx;

// The full-screen quad: pre-transformed, diffuse and specular white, one texture set.
constexpr uint32_t kScreenQuadFvf = 0x1C4;
struct ScreenQuadVertex {
    float x, y, z, rhw;
    uint32_t diffuse, specular;
    float u, v;
};
static_assert(sizeof(ScreenQuadVertex) == 32, "the quad's vertex stride");
// The quad over a w x h screen (texture coordinates inset by half a texel at vertices 0
// and 3 only).
void ScreenQuad_Build(int w, int h, ScreenQuadVertex out[4]);
// The picked screen size the effects work at.
int ScreenEffects_Width();
int ScreenEffects_Height();
