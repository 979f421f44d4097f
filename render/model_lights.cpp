// The model light slots as the device's fixed-function point lights.
#include "render/model_lights.h"

#include <algorithm>

#include "platform/gfx/gfx.h"
#include "render/card_device.h"
#include "render/card_state.h"
#include "render/frame_lights.h"
#include "render/model_manager.h"
#include "shell/control_pc.h"
#include "shell/debug_log.h"

// Turns the model light slots into point lights on the device for a draw and switches them off
// afterwards. SetZEMModelLights scales a slot's colour into diffuse, ambient and specular parts
// according to its kind, and ModelLights_HighlightFactors adjusts the primary light for the
// instance that gControlPC points at. The two calls belong in pairs, because setting enables the
// slots in use but does not disable the others.
float gModelFFIntensity = kModelFFIntensity;
float gModelFFAmbientScale = kModelFFAmbientScale;
float gModelSpecularFactor = kModelSpecularFactor;
float gModelShaderIntensity = kModelShaderIntensity;
float gModelShaderAmbient = kModelShaderAmbient;
float gModelShaderHighlight = kModelShaderHighlight;

namespace {

constexpr int32_t kCreatureTag = 0x20000000;
constexpr float kLightRangeScale = 1.5f;
constexpr float kNoInstanceAttenuation = 100.0f;  // linear term numerator without an instance

// Compares with the recorded state first, so repeated calls cost no device call. The record must
// therefore match what the device really has.
void SetLighting(uint32_t on) {
    if (gCardState.lighting == on) return;
    gCardState.lighting = on;
    if (plat::GfxDevice* d = Card_Device()) d->SetRenderState(plat::RS_LIGHTING, on);
}

}  // namespace

void ModelLights_HighlightFactors(const ZEMModel* instance, float* diffuse, float* ambient) {
    bool own = instance && instance->ownerTag == kCreatureTag + gControlPC;
    const float* f = own ? kModelHighlightOwn : kModelHighlightOther;
    *diffuse = f[0];
    *ambient = f[1];
}

void SetZEMModelLights(const ZEMModel* instance) {
    SetLighting(1);
    plat::GfxDevice* d = Card_Device();
    if (!d) return;
    float df, af;
    ModelLights_HighlightFactors(instance, &df, &af);
    // The instance's world position (its position is kept in model space: x, -z, y).
    float at[3] = {0, 0, 0};
    if (instance) {
        at[0] = instance->position[0];
        at[1] = instance->position[2];
        at[2] = -instance->position[1];
    }
    int count = std::clamp(gModelLightCount, 0, kModelLightSlots);
    for (int i = 0; i < count; ++i) {
        const ModelLightSlot& s = gModelLights[i];
        plat::Light l{};
        l.type = plat::LIGHT_POINT;
        float dif[3], amb[3] = {0, 0, 0};
        for (int c = 0; c < 3; ++c) dif[c] = gModelFFIntensity * s.colour[c] / 255.0f;
        // Ordinary lights give no ambient. A recent one gets an added amount, and only the primary
        // one is scaled by the highlight factors.
        if (s.kind != MODEL_LIGHT_ORDINARY) {
            for (int c = 0; c < 3; ++c) amb[c] = s.colour[c] / 255.0f * kModelAmbientWeight * gModelFFAmbientScale;
            if (s.kind == MODEL_LIGHT_RECENT)
                for (float& a : amb) a += gModelAmbientAdd;
            if (s.kind == MODEL_LIGHT_PRIMARY) {
                for (float& v : dif) v *= df;
                for (float& a : amb) a *= af;
            }
        }
        l.diffuse = {dif[0], dif[1], dif[2], 0.0f};
        l.ambient = {amb[0], amb[1], amb[2], 0.0f};
        l.specular = {gModelSpecularFactor * dif[0], gModelSpecularFactor * dif[1], gModelSpecularFactor * dif[2],
                      0.0f};
        const float* p = gModelLightPositions[i];
        l.position = {p[0], p[1], p[2]};
        l.direction = {at[0] - p[0], at[1] - p[1], at[2] - p[2]};
        l.range = s.radius * kLightRangeScale;
        if (!instance) {
            l.attenuation0 = 1.0f;
            l.attenuation1 = s.radius != 0.0f ? kNoInstanceAttenuation / s.radius : 0.0f;
        } else if (s.radius != 0.0f) {
            // Brightness is divided by 1 + d / (0.7 r) + d² / (0.07 r²). At a distance equal to
            // the radius that is about 1 + 1.4 + 14.3 = 16.7, so roughly 6 percent remains, and
            // the range ends the light at 1.5 radii.
            l.attenuation0 = 1.0f;
            l.attenuation1 = 1.0f / (0.7f * s.radius);
            l.attenuation2 = 1.0f / (0.07f * s.radius * s.radius);
        }
        bool setFailed = plat::Gfx_Failed(d->SetLight(i, l));
        bool enableFailed = plat::Gfx_Failed(d->LightEnable(i, true));
        // Both calls are made before either result is looked at, so a failed SetLight does not
        // stop the enable. If both fail, the number logged is 2.
        if (setFailed || enableFailed) DebugLog("D3DLIGHT ERROR: %d", enableFailed ? 2 : 1);
    }
}

void DisableZEMModelLights() {
    // Every slot light, not only those of the current count: a light left on by a model
    // with more lights would otherwise light the next one.
    if (plat::GfxDevice* d = Card_Device())
        for (int i = 0; i < kModelLightSlots; ++i) d->LightEnable(i, false);
    SetLighting(0);
}
