// The bloom and toon passes of a level frame: the world goes into the scene texture, and
// full-screen quads carry it through the effects to the back buffer.
#include "render/bloom.h"

#include "platform/gfx/gfx.h"
#include "render/card_device.h"
#include "render/card_state.h"
#include "render/screen_effects.h"
#include "render/screen_effects_local.h"

using namespace plat;

namespace {

constexpr uint32_t kClearColour = 0xFF000000;  // opaque black
constexpr float kQuadDepth = 0.5f;             // z and rhw of the 2D quad
constexpr uint32_t kQuadColour = 0xFFFFFFFF;

GfxDevice* Dev() { return gScreenFx.device == Card_Device() ? Card_Device() : nullptr; }

void ClearAndBegin(GfxDevice* d) {
    d->Clear(0, nullptr, CLEAR_TARGET | CLEAR_ZBUFFER, kClearColour, 0.0f, 0);
    d->BeginScene();
}

// The stages the passes read their picture on (the effects' second read is on stage 1).
constexpr int kPassStages = 2;

// Stage 0 modulates its texture by the current colour; opaque 2D states, point filtering.
void PassStates() {
    Card_SetSingleTexture();
    Card_Set2DAlphaTest(0, 0);
}

// The screen picture does not repeat: the effects' taps beyond its edges read its edge
// pixels, not the opposite side's (which outlined the top row of the picture in black where
// the ground at its bottom met the sky at its top). The card draws with tiling textures
// otherwise, so the passes give it back.
void SetPassAddressing(GfxDevice* d, uint32_t mode) {
    for (int stage = 0; stage < kPassStages; ++stage) {
        d->SetSamplerState(stage, SAMP_ADDRESSU, mode);
        d->SetSamplerState(stage, SAMP_ADDRESSV, mode);
    }
}

void SetFloats(GfxEffect* fx, const char* name, float a, float b) {
    const float v[2] = {a, b};
    fx->SetValue(name, v, sizeof v);
}

// Draws the quad once per pass of the effect, or once through the stages without it; then
// unbinds the pass's textures so no target is read while it is drawn into.
void DrawScreenQuad(GfxDevice* d, GfxEffect* fx) {
    ScreenQuadVertex quad[4];
    ScreenQuad_Build(ScreenEffects_Width(), ScreenEffects_Height(), quad);
    d->SetFVF(kScreenQuadFvf);
    SetPassAddressing(d, TADDRESS_CLAMP);
    uint32_t passes = 1;
    if (fx) fx->Begin(&passes);
    for (uint32_t p = 0; p < passes; ++p) {
        if (fx) fx->BeginPass(p);
        d->DrawPrimitiveUP(PT_TRIANGLESTRIP, 2, quad, sizeof(ScreenQuadVertex));
        if (fx) fx->EndPass();
    }
    if (fx) fx->End();
    SetPassAddressing(d, TADDRESS_WRAP);
    d->SetTexture(0, nullptr);
    d->SetTexture(1, nullptr);
    gCardBoundTexture = nullptr;
}

}  // namespace

void ScreenQuad_Build(int w, int h, ScreenQuadVertex out[4]) {
    const float W = static_cast<float>(w), H = static_cast<float>(h);
    const float du = W > 0 ? 1.0f / (2.0f * W) : 0.0f, dv = H > 0 ? 1.0f / (2.0f * H) : 0.0f;
    const float xy[4][2] = {{0, 0}, {W, 0}, {0, H}, {W, H}};
    const float uv[4][2] = {{du, dv}, {1.0f - du, 0.0f}, {0.0f, 1.0f - dv}, {1.0f - du, 1.0f - dv}};
    for (int i = 0; i < 4; ++i)
        out[i] = {xy[i][0], xy[i][1], kQuadDepth, kQuadDepth, kQuadColour, kQuadColour, uv[i][0], uv[i][1]};
}

void Bloom_BeginScene() {
    GfxDevice* d = Dev();
    if (!gScreenFx.bloomOn || !d || !gScreenFx.surface[0]) return;
    d->SetRenderTarget(0, gScreenFx.surface[0]);
}

void Bloom_EndScene() {
    GfxDevice* d = Dev();
    if (!gScreenFx.bloomOn || !d) return;
    d->EndScene();
}

void Bloom_Apply() {
    GfxDevice* d = Dev();
    if (!gScreenFx.bloomOn || !d || !gScreenFx.savedBackBuffer) return;
    const bool toon = gScreenFx.toonOn && gScreenFx.surface[1];
    d->SetRenderTarget(0, toon ? gScreenFx.surface[1] : gScreenFx.savedBackBuffer);
    ClearAndBegin(d);
    Bloom_Pass(gScreenFx.target[0], 1);
    if (toon) {
        d->EndScene();
        d->SetRenderTarget(0, gScreenFx.savedBackBuffer);
        ClearAndBegin(d);
        Toon_Pass(gScreenFx.target[1], gToonEffectSwitch != 0);
    }
}

void Bloom_Pass(GfxTexture* texture, int useEffect) {
    GfxDevice* d = Dev();
    if (!gScreenFx.bloomOn || !d) return;
    PassStates();
    d->SetTexture(0, texture);
    d->SetTexture(1, texture);
    GfxEffect* fx = useEffect ? gScreenFx.bloomEffect : nullptr;
    if (fx) {
        fx->SetValue("tex1", texture, sizeof texture);
        fx->SetValue("tex2", texture, sizeof texture);
        fx->SetValue("CurrentEye", &kBloomEye, sizeof kBloomEye);
        fx->SetValue("CurrentBrightness", &kBloomBrightness, sizeof kBloomBrightness);
        // The pixel size itself, as the effect expects it (not its reciprocal).
        SetFloats(fx, "rcpres", static_cast<float>(ScreenEffects_Width()), static_cast<float>(ScreenEffects_Height()));
    }
    DrawScreenQuad(d, fx);
}

void Toon_Pass(GfxTexture* texture, int useEffect) {
    GfxDevice* d = Dev();
    if (!gScreenFx.toonOn || !d) return;
    PassStates();
    d->SetTexture(0, texture);
    GfxEffect* fx = useEffect ? gScreenFx.toonEffect : nullptr;
    if (fx) {
        const float w = static_cast<float>(ScreenEffects_Width()), h = static_cast<float>(ScreenEffects_Height());
        SetFloats(fx, "EdgeOffset", kToonEdgePixels / w, kToonEdgePixels / h);
        SetFloats(fx, "KuwaOffset", kToonKuwaPixels / w, kToonKuwaPixels / h);
    }
    DrawScreenQuad(d, fx);
}
