// Bloom and toon screen effects: the effects and render targets, made at start-up and
// again after a device reset, released at shut-down and before a reset.
#include "render/screen_effects.h"

#include "platform/gfx/gfx.h"
#include "render/card_device.h"
#include "render/screen_effects_local.h"
#include "shell/debug_log.h"

using namespace plat;

int32_t gToonEffectSwitch = 1;
ScreenEffects gScreenFx;

namespace {

// True when the objects held were made on the device that is up now (objects of a device
// that is gone are only forgotten).
bool OwnDevice() { return gScreenFx.device && gScreenFx.device == Card_Device(); }

void DropEffect(GfxEffect** effect, int32_t* technique, int32_t* on) {
    *technique = 0;
    if (*effect && OwnDevice()) delete *effect;
    *effect = nullptr;
    *on = 0;
}

// Reads an effect file and picks its technique; `on` becomes 1 only when both work.
void MakeEffect(const char* file, GfxEffect** effect, int32_t* technique, int32_t* on) {
    GfxDevice* d = Card_Device();
    if (!d) return;
    if (*effect) DropEffect(effect, technique, on);
    gScreenFx.device = d;
    if (Gfx_CreateEffectFromFile(d, file, effect, nullptr) != GFX_OK) {
        *effect = nullptr;
        return;
    }
    // The layer's effects hold one technique of one pass.
    *technique = 1;
    *on = 1;
}

template <typename T>
void ReleaseAndClear(T** object) {
    if (*object && OwnDevice()) (*object)->Release();
    *object = nullptr;
}

}  // namespace

int ScreenEffects_Width() { return API.pickedWidth; }
int ScreenEffects_Height() { return API.pickedHeight; }

void Bloom_CreateEffect() {
    gScreenFx.bloomOn = 0;
    if (API.psMajor < kBloomMinPixelShader) {
        DebugLog("Bloom_CreateEffect(): PIXEL SHADER (%d.0) < 2.0 *SKIPPING BLOOM SHADER*", API.psMajor);
        return;
    }
    MakeEffect(kBloomEffectFile, &gScreenFx.bloomEffect, &gScreenFx.bloomTechnique, &gScreenFx.bloomOn);
}

void Toon_CreateEffect() {
    gScreenFx.toonOn = 0;
    if (API.psMajor < kToonMinPixelShader) {
        DebugLog("Toon_CreateEffect(): PIXEL SHADER (%d.0) < 3.0 *SKIPPING TOON SHADER*", API.psMajor);
        return;
    }
    MakeEffect(kToonEffectFile, &gScreenFx.toonEffect, &gScreenFx.toonTechnique, &gScreenFx.toonOn);
}

void Bloom_ReleaseEffect() { DropEffect(&gScreenFx.bloomEffect, &gScreenFx.bloomTechnique, &gScreenFx.bloomOn); }

void Toon_ReleaseEffect() { DropEffect(&gScreenFx.toonEffect, &gScreenFx.toonTechnique, &gScreenFx.toonOn); }

void Bloom_CreateRenderTargets() {
    if (!gScreenFx.bloomOn) return;
    GfxDevice* d = Card_Device();
    if (!d) return;
    Bloom_ReleaseRenderTargets();
    const int w = ScreenEffects_Width(), h = ScreenEffects_Height();
    DebugLog("CREATE RENDERTARGET FORMAT: %d SCREEN W,H: %dx%d", static_cast<int>(API.displayFormat), w, h);
    gScreenFx.device = d;
    bool made = true;
    for (int i = 0; i < (gScreenFx.toonOn ? 2 : 1); ++i) {
        if (d->CreateTexture(w, h, 1, USAGE_RENDERTARGET, API.displayFormat, POOL_DEFAULT, &gScreenFx.target[i]) !=
            GFX_OK) {
            gScreenFx.target[i] = nullptr;
            made = false;
            break;
        }
        gScreenFx.target[i]->GetSurfaceLevel(0, &gScreenFx.surface[i]);
    }
    if (made && d->GetRenderTarget(0, &gScreenFx.savedBackBuffer) != GFX_OK) {
        gScreenFx.savedBackBuffer = nullptr;
        made = false;
    }
    if (!made) {
        // Without its targets the world would be drawn into nothing: draw it straight instead.
        DebugLog("Bloom_CreateRenderTargets(): *** RENDERTARGET FAILURE *** BLOOM OFF");
        Bloom_ReleaseRenderTargets();
        gScreenFx.bloomOn = 0;
    }
}

void Bloom_ReleaseRenderTargets() {
    for (GfxTexture*& t : gScreenFx.target) ReleaseAndClear(&t);
    for (GfxSurface*& s : gScreenFx.surface) ReleaseAndClear(&s);
    ReleaseAndClear(&gScreenFx.savedBackBuffer);
}
