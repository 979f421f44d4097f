// The lightning effect: an unbranched, flickering bolt between two points, drawn as two
// camera-facing ribbons (a bright core and a coloured glow) of textured triangle strips.
// The bolt grows from its start during the fade-in, strikes anew every restrike interval
// (random tangents, morphing smoothly from the last strike) and fades out at the end of
// its time envelope. Geometry is rebuilt on every update; nothing touches a device except
// Render.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/dx_fvf_array.h"
#include "engine/ge_effect.h"
#include "engine/ge_math.h"
#include "engine/ge_random.h"
#include "engine/ge_string.h"

// The texture both slots name until told otherwise.
constexpr const char* kLightningTextureName = "Lightning_A.tga";
constexpr int32_t kLightningInteriorPoints = 22;  // curve points between the two ends
constexpr int kLightningWidthKeys = 5;            // keys of the width profile

// Parameter types of SetParams.
enum LightningParamType : int32_t {
    kLightningParamAll = 0,        // LightningParams
    kLightningParamEndpoints = 1,  // LightningEndpoints
    kLightningParamColours = 2,    // LightningColours
    kLightningParamTiming = 3,     // LightningTiming
};

// Colours are bytes R, G, B, A.
struct LightningParams {
    char texture[kEffectTextureNameSize];
    float start[3];
    float end[3];
    uint8_t startColour[4];   // glow at the start of the bolt
    uint8_t endColour[4];     // glow at its end
    uint8_t unusedColour[4];  // filled by callers, always 0; nothing reads it
    uint8_t coreColour[4];
    float widthScale;
    float jitterScale;
    float fadeIn, hold, fadeOut;  // seconds; a negative hold lasts until timing is set again
    float scrollScale;
    float lengthScale;
    float restrikeInterval;  // seconds
};
static_assert(sizeof(LightningParams) == 328);
static_assert(offsetof(LightningParams, coreColour) == 292);
static_assert(offsetof(LightningParams, widthScale) == 296);

struct LightningEndpoints {
    float start[3];
    float end[3];
};
struct LightningColours {
    uint8_t startColour[4], endColour[4], coreColour[4];
};
struct LightningTiming {
    float fadeIn, hold, fadeOut;
};

struct GeFloatKey {
    float key;
    float value;
};
struct GeColourKey {
    uint8_t rgba[4];
    float key;
};

class CGeLightningFx : public CGeEffectBase {
public:
    CGeVector3 start, end;
    CGeHermiteCurve curve;
    CGeArray<GeColourKey> gradient{2};     // glow colour along the bolt (key 0..1)
    CGeArray<GeFloatKey> widthProfile{2};  // half-width in world units along the bolt
    CGeArray<GeFloatKey> envelope{2};      // intensity over the effect's life (key 0..1)
    uint8_t coreColour[4] = {255, 255, 255, 255};
    float widthScale = 1.0f;
    float totalDuration = 0.0f, fadeIn = 0.0f, hold = 2.0f, fadeOut = 0.0f;
    CDxFVFArray ribbons[2];  // 0 the core, 1 the glow
    float scrollScale = 1.0f, lengthScale = 1.0f, restrikeInterval = 0.19f, jitterScale = 1.0f;
    float elapsed = 0.0f;        // seconds
    float restrikeTimer = 0.0f;  // seconds since the last strike
    uint32_t lastViewClock = 0;  // 0: never updated
    CGeRandom random;
    CGeVector3 previousStartTarget, startTarget, endTarget;  // tangent targets of the strikes

    CGeLightningFx();

    void SetParams(int32_t type, const void* record) override;
    void Update(const GeEffectView& view) override;
    int32_t GetTriangleGeometry(int32_t which, uint32_t* buffer, uint32_t* outWords, uint32_t* outStride,
                                uint32_t* outFormat) override;
    // Sets the blend, alpha-test, depth, stage and sampler states and draws: which < 1 the
    // core, which != 0 the glow (so -1 both). The caller binds the texture.
    void Render(plat::GfxDevice* device, int32_t which) override;
    uint32_t IsDone() override;

    // Fade-in, hold and fade-out: phases already past keep their length, a phase in
    // progress ends no earlier than now; rebuilds the envelope.
    void SetTiming(float newFadeIn, float newHold, float newFadeOut);
    // Values along the profiles (key 0..1).
    float WidthAt(float t) const;
    float IntensityAt(float t) const;
    void GradientAt(float t, uint8_t out[4]) const;

private:
    void RebuildWidthProfile();
    void BuildShape();
    void BuildRibbons(const GeEffectView& view, float length);
};

// Value of a (key, value) list at x: the first key >= x, interpolated linearly from the
// pair before it; the last value past the end, 0 for an empty list.
float GeEvaluateFloatKeys(const CGeArray<GeFloatKey>& keys, float x);
