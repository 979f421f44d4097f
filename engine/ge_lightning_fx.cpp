/*
 * Turns two end points, timing and colours into a pair of vertex strips that follow a Hermite
 * curve. SetParams fills the gradient, width profile and envelope; each Update then moves the
 * clock, picks or slides the curve's tangents and has BuildRibbons write both strips. Render and
 * GetTriangleGeometry only read the strips, so they show what the last Update left. The elapsed
 * time is shared by growth, scrolling, envelope and SetTiming, and setting parameters does not
 * restart it.
 */
#include "engine/ge_lightning_fx.h"

#include <cmath>
#include <cstring>

#include "platform/gfx/gfx.h"

namespace {

constexpr float kShapeUnit = 839.895020f;               // world units of the effect's design unit
constexpr float kShapeBias[3] = {12.0f, 20.0f, 55.0f};  // start tangent lean, in design units
constexpr float kTinyPhase = 1.1920929e-7f;             // shorter phases get no envelope key
// About half the largest float, so adding the fade phases to it in SetTiming stays finite.
constexpr float kEndlessHold = 1.70141173e38f;          // a negative hold
constexpr float kTipFraction = 0.0025f;                 // the tapered tips stick out this much of the bolt
constexpr float kGrowStart = 0.2f;                      // a growing bolt starts at this fraction
constexpr float kEndTangentShare = 0.9f;
// Keys must ascend, because the lookup stops at the first key not below the position.
constexpr GeFloatKey kWidthKeys[kLightningWidthKeys] = {
    {0.0f, 61.44f}, {0.2f, 307.2f}, {0.5f, 204.8f}, {0.8f, 614.4f}, {1.0f, 122.88f}};

// Texture coordinates: v of each ribbon's two edges and its tips.
constexpr float kCoreTipV = 0.25f, kGlowTipV = 0.75f;
// The core samples the lower half of the texture's v range and the glow the upper half; each tip's
// v lies midway between its ribbon's edges.
constexpr float kCoreEdgeV[2] = {0.0f, 0.5f};
constexpr float kGlowEdgeV[2] = {0.5f, 1.0f};

// Normalises and returns the length; a zero (or non-finite) vector becomes zero, so a
// degenerate bolt collapses to a point instead of producing undefined positions.
float SafeNormalize(CGeVector3* v) {
    float length = std::sqrt(v->LengthSquared());
    // Written as a negated comparison so that a NaN length is caught too.
    if (!(length > 0.0f) || !std::isfinite(length)) {
        v->Set(0, 0, 0);
        return 0.0f;
    }
    v->Scale(1.0f / length);
    return length;
}

float Length(const CGeVector3& v) { return std::sqrt(v.LengthSquared()); }

CGeVector3 Sub(const CGeVector3& a, const CGeVector3& b) { return CGeVector3{a.x - b.x, a.y - b.y, a.z - b.z}; }
CGeVector3 Add(const CGeVector3& a, const CGeVector3& b) { return CGeVector3{a.x + b.x, a.y + b.y, a.z + b.z}; }
CGeVector3 Mul(const CGeVector3& a, float s) { return CGeVector3{a.x * s, a.y * s, a.z * s}; }

// Packs alpha, red, green, blue from the top byte down: {43, 2, 177} with alpha 255 gives
// 0xFF2B02B1. Alpha must lie in 0..255, as higher bits are shifted out.
uint32_t ColourWord(const uint8_t rgb[4], uint32_t alpha) {
    return alpha << 24 | static_cast<uint32_t>(rgb[0]) << 16 | static_cast<uint32_t>(rgb[1]) << 8 | rgb[2];
}

// Stride and offsets count 32-bit words, not bytes. The vertex must already exist, so the ribbon
// is resized before this is called.
void PutVertex(CDxFVFArray* array, uint32_t vertex, const CGeVector3& p, uint32_t colour, float u, float v) {
    uint32_t* w = &array->vertexData[vertex * array->stride];
    float xyz[3] = {p.x, p.y, p.z};
    std::memcpy(w, xyz, sizeof xyz);
    w[array->diffuseOffset] = colour;
    float uv[2] = {u, v};
    std::memcpy(w + array->texCoords[0].offset, uv, sizeof uv);
}

// What a new effect is set up with.
constexpr LightningParams kDefaultParams = {.texture = "Lightning_A.tga",
                                            .start = {0, 0, 0},
                                            .end = {0, 0, 0},
                                            .startColour = {43, 2, 177, 255},
                                            .endColour = {154, 2, 177, 0},
                                            .unusedColour = {0, 0, 0, 0},
                                            .coreColour = {255, 255, 255, 255},
                                            .widthScale = 1.0f,
                                            .jitterScale = 0.2f,
                                            .fadeIn = 0.3f,
                                            .hold = 5.0f,
                                            .fadeOut = 2.0f,
                                            .scrollScale = 1.0f,
                                            .lengthScale = 1.0f,
                                            .restrikeInterval = 0.19f};

}  // namespace

// With the default width keys, x = 0.1 lies halfway between 0 and 0.2 and gives 61.44 + 245.76 *
// 0.5 = 184.32.
float GeEvaluateFloatKeys(const CGeArray<GeFloatKey>& keys, float x) {
    if (keys.count == 0) return 0.0f;
    for (uint32_t i = 0; i < keys.count; ++i) {
        if (keys[i].key >= x) {
            if (i == 0) return keys[0].value;
            const GeFloatKey& a = keys[i - 1];
            const GeFloatKey& b = keys[i];
            // The earlier key failed the >= test, so a.key < x <= b.key and the divisor cannot be
            // zero, even when two keys are equal.
            float f = (x - a.key) / (b.key - a.key);
            return a.value + (b.value - a.value) * f;
        }
    }
    return keys[keys.count - 1].value;
}

CGeLightningFx::CGeLightningFx() {
    for (int i = 0; i < 2; ++i) {
        settings.slots[i].slot = i;
        std::strncpy(settings.slots[i].name, kLightningTextureName, kEffectTextureNameSize - 1);
    }
    settings.count = 2;
    const GeColourKey initial[2] = {{{43, 2, 177, 255}, 0.0f}, {{154, 2, 177, 0}, 1.0f}};
    gradient.Append(2, initial);
    for (CDxFVFArray& ribbon : ribbons) ribbon.SetFormat(false, true, false, 1);
    curve.interiorCount = kLightningInteriorPoints;
    SetParams(kLightningParamAll, &kDefaultParams);
}

// The record must be the struct that belongs to the type, since its full size is copied. A null
// record or an unknown type changes nothing.
void CGeLightningFx::SetParams(int32_t type, const void* record) {
    if (!record) return;
    switch (type) {
        case kLightningParamAll: {
            LightningParams p;
            std::memcpy(&p, record, sizeof p);
            start.Set(p.start[0], p.start[1], p.start[2]);
            end.Set(p.end[0], p.end[1], p.end[2]);
            LightningColours colours;
            std::memcpy(colours.startColour, p.startColour, 4);
            std::memcpy(colours.endColour, p.endColour, 4);
            std::memcpy(colours.coreColour, p.coreColour, 4);
            // Goes through the colours case so that the gradient is rebuilt in one place.
            SetParams(kLightningParamColours, &colours);
            widthScale = p.widthScale;
            jitterScale = p.jitterScale;
            SetTiming(p.fadeIn, p.hold, p.fadeOut);
            scrollScale = p.scrollScale;
            lengthScale = p.lengthScale;
            restrikeInterval = p.restrikeInterval;
            GeStringCopy(settings.slots[0].name, p.texture, kEffectTextureNameSize);
            RebuildWidthProfile();
            BuildShape();
            break;
        }
        // The curve is not rebuilt here: a later Update takes over the new ends, and the tangent
        // targets keep the old direction until the next strike.
        case kLightningParamEndpoints: {
            LightningEndpoints p;
            std::memcpy(&p, record, sizeof p);
            start.Set(p.start[0], p.start[1], p.start[2]);
            end.Set(p.end[0], p.end[1], p.end[2]);
            RebuildWidthProfile();
            break;
        }
        case kLightningParamColours: {
            LightningColours p;
            std::memcpy(&p, record, sizeof p);
            // Without this the new pair would be appended behind the old keys and the lookup would
            // still find the old ones.
            gradient.Empty();
            GeColourKey keys[2];
            std::memcpy(keys[0].rgba, p.startColour, 4);
            keys[0].key = 0.0f;
            std::memcpy(keys[1].rgba, p.endColour, 4);
            keys[1].key = 1.0f;
            gradient.Append(2, keys);
            std::memcpy(coreColour, p.coreColour, 4);
            break;
        }
        case kLightningParamTiming: {
            LightningTiming p;
            std::memcpy(&p, record, sizeof p);
            SetTiming(p.fadeIn, p.hold, p.fadeOut);
            break;
        }
        default:
            break;
    }
}

// The phases are settled in order, because each test needs the final length of the ones before it.
// A new fade-in counts from the effect's start, but a hold or fade-out in progress is extended
// from now. With elapsed 1, fadeIn 0.3 and hold 5, a new hold of 2 becomes 1 - 0.3 + 2 = 2.7, so
// it ends 2 seconds from now.
void CGeLightningFx::SetTiming(float newFadeIn, float newHold, float newFadeOut) {
    const float e = elapsed;
    if (newFadeIn < 0) newFadeIn = 0;
    if (fadeIn >= e) fadeIn = newFadeIn > e ? newFadeIn : e;
    if (newHold < 0) newHold = kEndlessHold;
    if (hold + fadeIn >= e) hold = fadeIn > e ? newHold : e - fadeIn + newHold;
    if (newFadeOut < 0) newFadeOut = 0;
    if (hold + fadeIn + fadeOut >= e) fadeOut = hold + fadeIn > e ? newFadeOut : e - fadeIn - hold + newFadeOut;
    totalDuration = hold + fadeIn + fadeOut;

    envelope.Empty();
    // Intensity is already full at time 0, as the fade-in shows as growth in Update and not as
    // brightness. The defaults 0.3, 5 and 2 total 7.3 and give keys at 0, 0.041 and 0.726 with
    // value 1, then 1.0 with value 0.
    GeFloatKey key{0.0f, 1.0f};
    envelope.Append(1, &key);
    if (fadeIn > kTinyPhase) {
        key = {fadeIn / totalDuration, 1.0f};
        envelope.Append(1, &key);
    }
    if (hold > kTinyPhase) {
        key = {(fadeIn + hold) / totalDuration, 1.0f};
        envelope.Append(1, &key);
    }
    if (fadeOut > kTinyPhase) {
        key = {1.0f, 0.0f};
        envelope.Append(1, &key);
    }
}

void CGeLightningFx::RebuildWidthProfile() {
    widthProfile.Empty();
    widthProfile.Append(kLightningWidthKeys, kWidthKeys);
}

// Gives the curve points before any Update has run. The tangents are unit vectors, opposite to
// each other, so they bend a long bolt very little.
void CGeLightningFx::BuildShape() {
    curve.p0 = start;
    curve.p1 = end;
    CGeVector3 lean = Add(Sub(end, start), CGeVector3{kShapeUnit * kShapeBias[0], kShapeUnit * kShapeBias[1],
                                                      kShapeUnit * kShapeBias[2]});
    SafeNormalize(&lean);
    curve.t0 = lean;
    curve.t1 = Mul(lean, -1.0f);
    curve.interiorCount = kLightningInteriorPoints;
    curve.Build();
}

float CGeLightningFx::WidthAt(float t) const { return GeEvaluateFloatKeys(widthProfile, t); }

float CGeLightningFx::IntensityAt(float t) const { return GeEvaluateFloatKeys(envelope, t); }

// Interpolates like GeEvaluateFloatKeys, on four bytes at once; an empty gradient gives
// transparent black.
void CGeLightningFx::GradientAt(float t, uint8_t out[4]) const {
    if (gradient.count == 0) {
        std::memset(out, 0, 4);
        return;
    }
    for (uint32_t i = 0; i < gradient.count; ++i) {
        if (gradient[i].key >= t) {
            if (i == 0) {
                std::memcpy(out, gradient[0].rgba, 4);
                return;
            }
            const GeColourKey& a = gradient[i - 1];
            const GeColourKey& b = gradient[i];
            float f = (t - a.key) / (b.key - a.key);
            // Adding 0.5 rounds to nearest: halfway between red 43 and 154 is 98.5, which is
            // stored as 99.
            for (int c = 0; c < 4; ++c)
                out[c] = static_cast<uint8_t>(static_cast<int>(b.rgba[c] * f + a.rgba[c] * (1.0f - f) + 0.5f));
            return;
        }
    }
    std::memcpy(out, gradient[gradient.count - 1].rgba, 4);
}

void CGeLightningFx::Update(const GeEffectView& view) {
    // Emptied before the time check, so a finished effect leaves nothing for Render to draw.
    for (CDxFVFArray& ribbon : ribbons) {
        ribbon.vertexData.Empty();
        ribbon.indexData.Empty();
    }
    if (elapsed > totalDuration) return;

    float step;
    // There is no earlier clock to subtract on the first update, so no time passes, and the strike
    // timer starts at a random point in its interval.
    if (lastViewClock == 0) {
        step = 0.0f;
        restrikeTimer = random.Draw() * restrikeInterval;
    } else {
        // The view clock counts milliseconds: a difference of 16 gives a step of 0.016 seconds.
        step = static_cast<float>(view.clock - lastViewClock) * 0.001f;
    }

    if (restrikeTimer < restrikeInterval) {
        // Between strikes the start tangent slides from the last strike's toward this one's.
        float f = restrikeTimer / restrikeInterval;
        curve.p0 = start;
        curve.p1 = end;
        curve.t0 = Add(previousStartTarget, Mul(Sub(startTarget, previousStartTarget), f));
        // The end tangent does not slide; it takes the last strike's value at once.
        curve.t1 = endTarget;
        curve.Build();
    } else {
        // The slide had almost reached the old target, so starting the next one from there avoids
        // a jump in the start tangent.
        previousStartTarget = startTarget;
        CGeVector3 d = Sub(end, start);
        // Scales the scatter with the bolt: for a length of 1000 and a jitter of 0.2, k is 400,
        // and a draw of 0.75 shifts its component by 100.
        float k = 2.0f * Length(d) * jitterScale;
        // Separate declarations fix the order of the draws; the first goes to z and the third to
        // x.
        float r1 = random.Draw(), r2 = random.Draw(), r3 = random.Draw();
        startTarget = Add(d, CGeVector3{k * (r3 - 0.5f), k * (r2 - 0.5f), k * (r1 - 0.5f)});
        float r4 = random.Draw(), r5 = random.Draw(), r6 = random.Draw();
        endTarget = Add(Mul(d, kEndTangentShare), CGeVector3{k * (r6 - 0.5f), k * (r5 - 0.5f), k * (r4 - 0.5f)});
        // This branch leaves the curve as it is, so unless the bolt is still growing, this frame
        // draws the previous shape and the new targets show from the next update.
        restrikeTimer = 0.0f;
    }
    // BuildRibbons reads the first and last points without checking the count.
    if (curve.points.count < 2) return;

    CGeVector3 d = Sub(end, start);
    float length = Length(d);
    // A zero fade-in skips growth and the division. Halfway through the fade-in g * g is 0.25, so
    // the tip stands at 0.2 + 0.8 * 0.25 = 0.4 of the way.
    if (fadeIn != 0.0f) {
        float g = elapsed / fadeIn;
        if (g < 1.0f) {
            // Growing: the tip runs from a fifth of the way out to the end point.
            CGeVector3 q = Add(start, Mul(d, kGrowStart));
            CGeVector3 tip = Add(q, Mul(Sub(end, q), g * g));
            // The texture repeat and scroll speed follow the grown length, not the full one.
            length = Length(Sub(tip, start));
            curve.p0 = start;
            curve.p1 = tip;
            // While growing, the start tangent stays at the previous strike's target instead of
            // sliding.
            curve.t0 = previousStartTarget;
            curve.t1 = endTarget;
            curve.Build();
        }
    }
    // Both times advance only after use, so a frame shows the state before its step and the first
    // one is drawn at elapsed 0.
    restrikeTimer += step;
    BuildRibbons(view, length);
    elapsed += step;
    lastViewClock = view.clock;
}

void CGeLightningFx::BuildRibbons(const GeEffectView& view, float length) {
    const float u = kShapeUnit * length * 0.01312336f;
    const float repeat = (0.6279f * u + 2.3031f) * 1.4f * lengthScale;  // world units per texture repeat
    // Dividing by the repeat turns a speed in world units into texture units, so lengthScale does
    // not alter how fast the pattern moves. The minus sign makes it run from start to end for a
    // positive scrollScale.
    const float scroll = -(32.8614f * std::pow(u, 0.5169f) * scrollScale / repeat) * elapsed;
    const float intensity = IntensityAt(elapsed / totalDuration);

    const uint32_t n = curve.points.count;
    // Two vertices for each curve point plus one tip at either end: 24 points make 50 vertices.
    for (CDxFVFArray& ribbon : ribbons) ribbon.Resize(2 * n + 2, false);
    CDxFVFArray* core = &ribbons[0];
    CDxFVFArray* glow = &ribbons[1];
    // Taken from the full distance even while the bolt grows: a bolt 1000 long gets tips of 2.5.
    const CGeVector3 tip = Mul(Sub(end, start), kTipFraction);
    const CGeVector3 camera = view.camera.Row(3);
    // The fraction is cut off: alpha 255 at intensity 0.5 gives 127.
    const uint32_t coreAlpha = static_cast<uint32_t>(static_cast<int>(coreColour[3] * intensity));

    // Starting from the tip gives the first point a segment with a direction; starting from the
    // point itself would give a zero side and no width there.
    CGeVector3 previous = Sub(curve.points[0], tip);
    // Tips have colour 0, alpha included, so the ribbon fades out towards its ends.
    PutVertex(core, 0, previous, 0, scroll - 0.01f / repeat, kCoreTipV);
    PutVertex(glow, 0, previous, 0, scroll - 0.01f / repeat, kGlowTipV);
    float along = 0.0f, lastU = scroll;
    for (uint32_t i = 0; i < n; ++i) {
        const CGeVector3& p = curve.points[i];
        CGeVector3 segment = Sub(p, previous);
        along += SafeNormalize(&segment);
        lastU = scroll + along / repeat;
        CGeVector3 toCamera = Sub(p, camera);
        SafeNormalize(&toCamera);
        CGeVector3 side;
        // The side is perpendicular to both the segment and the line of sight, which turns the
        // ribbon to the camera. Where the camera looks straight along the bolt the product is zero
        // and the width collapses.
        CGeVector3::Cross(&side, segment, toCamera);
        SafeNormalize(&side);
        // Goes by point number, not by distance, so width and colour are spread evenly over the
        // points however they are spaced.
        const float t = n > 1 ? static_cast<float>(i) / static_cast<float>(n - 1) : 0.0f;
        side.Scale(WidthAt(t) * widthScale);
        uint8_t glowColour[4];
        GradientAt(t, glowColour);
        const uint32_t coreWord = ColourWord(coreColour, coreAlpha);
        const uint32_t glowWord =
            ColourWord(glowColour, static_cast<uint32_t>(static_cast<int>(glowColour[3] * intensity)));
        const CGeVector3 left = Sub(p, side), right = Add(p, side);
        // Left and right alternate behind the tip at index 0, the order a triangle strip needs.
        PutVertex(core, 1 + 2 * i, left, coreWord, lastU, kCoreEdgeV[0]);
        PutVertex(core, 2 + 2 * i, right, coreWord, lastU, kCoreEdgeV[1]);
        PutVertex(glow, 1 + 2 * i, left, glowWord, lastU, kGlowEdgeV[0]);
        PutVertex(glow, 2 + 2 * i, right, glowWord, lastU, kGlowEdgeV[1]);
        previous = p;
    }
    const CGeVector3 last = Add(curve.points[n - 1], tip);
    PutVertex(core, 2 * n + 1, last, 0, lastU + 0.01f / repeat, kCoreTipV);
    PutVertex(glow, 2 * n + 1, last, 0, lastU + 0.01f / repeat, kGlowTipV);
}

int32_t CGeLightningFx::GetTriangleGeometry(int32_t which, uint32_t* buffer, uint32_t* outWords, uint32_t* outStride,
                                            uint32_t* outFormat) {
    // Cleared before the index check, so a wrong index reports 0 words; stride and format are then
    // left untouched. Unlike Render, -1 is not accepted here.
    if (outWords) *outWords = 0;
    if (which != 0 && which != 1) return 0;
    const CDxFVFArray& ribbon = ribbons[which];
    if (outFormat) *outFormat = ribbon.format;
    return ribbon.GetTriangleList(buffer, outWords, outStride);
}

void CGeLightningFx::Render(plat::GfxDevice* device, int32_t which) {
    // Checking the core is enough, because both ribbons are emptied and resized together.
    if (!device || ribbons[0].VertexCount() == 0) return;
    using namespace plat;
    device->SetRenderState(RS_ALPHABLENDENABLE, 1);
    device->SetRenderState(RS_ALPHATESTENABLE, 1);
    device->SetRenderState(RS_ALPHAFUNC, CMP_GREATEREQUAL);
    // Drops pixels whose texture alpha times vertex alpha falls below 25 of 255.
    device->SetRenderState(RS_ALPHAREF, 25);
    device->SetRenderState(RS_SRCBLEND, BLEND_SRCALPHA);
    // Additive blending gives the same sum in whatever order the ribbons are drawn, and with depth
    // writes off they do not hide each other.
    device->SetRenderState(RS_DESTBLEND, BLEND_ONE);
    device->SetRenderState(RS_ZENABLE, ZB_TRUE);
    device->SetRenderState(RS_ZWRITEENABLE, 0);
    // For the core, the texture's alpha mixes between texture colour and vertex colour.
    device->SetTextureStageState(0, TSS_COLOROP, TOP_BLENDTEXTUREALPHA);
    device->SetTextureStageState(0, TSS_COLORARG1, TA_TEXTURE);
    device->SetTextureStageState(0, TSS_COLORARG2, TA_DIFFUSE);
    device->SetTextureStageState(0, TSS_ALPHAOP, TOP_MODULATE);
    device->SetTextureStageState(0, TSS_ALPHAARG1, TA_TEXTURE);
    device->SetTextureStageState(0, TSS_ALPHAARG2, TA_DIFFUSE);
    device->SetTextureStageState(1, TSS_COLOROP, TOP_DISABLE);
    device->SetTextureStageState(1, TSS_ALPHAOP, TOP_DISABLE);
    // Wrapping is needed because u goes negative with the scroll and passes 1 on long bolts.
    device->SetSamplerState(0, SAMP_ADDRESSU, TADDRESS_WRAP);
    device->SetSamplerState(0, SAMP_ADDRESSV, TADDRESS_WRAP);
    device->SetSamplerState(0, SAMP_MAGFILTER, TEXF_LINEAR);
    device->SetSamplerState(0, SAMP_MINFILTER, TEXF_LINEAR);
    if (which < 1) ribbons[0].Draw(device);
    device->SetTextureStageState(0, TSS_COLOROP, TOP_MODULATE);  // the glow takes the texture's colour
    if (which != 0) ribbons[1].Draw(device);
    // Only blending is switched back; the other states stay as set above, so later drawing must
    // set the ones it depends on.
    device->SetRenderState(RS_ALPHABLENDENABLE, 0);
}

// The same test that stops Update. SetTiming keeps the length of phases already past, so new
// timing does not revive a finished bolt.
uint32_t CGeLightningFx::IsDone() { return elapsed > totalDuration ? 1 : 0; }
