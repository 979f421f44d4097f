// The render-state mirror: frame defaults, presets, blend modes and fog. Presets compare
// with the mirror and write the device only when a value changes, unless they are
// marked as always writing.
#include "render/card_state.h"

#include "render/card_device.h"
#include "render/card_local.h"
#include "render/model_draw.h"

using namespace plat;

// Sets the device's render, texture-stage and sampler states for the different drawing passes and
// keeps a copy of many of them in gCardState. Card_ResetRenderStates fills the copy with frame
// defaults and writes them without comparing, which gives the later comparisons a true starting
// point. The presets then move the device from pass to pass, and several leave states behind for
// the next preset to correct. Stage 1 is written without a copy, so the matching end call has to
// switch it off. Blend factors, fog and the suspended depth test are separate calls used on top of
// the presets.
int32_t gPixelFormat = 0x565;
int32_t gPixel555 = 0;
int32_t gCardPixelFormat = 0x565;
int32_t gAntialias = 0;
// Used on the 0 to 255 alpha scale, not out of 100: it is how far full fog lowers the vertex fog
// value from 255.
int32_t gFogPercent = 0;
float gWorldLightColour[3] = {255.0f, 255.0f, 255.0f};

CardStateMirror gCardState;
// The texture last bound through Card_BindStage0. Presets set it to null to mean "unknown", which
// makes the next real texture be bound again.
GfxTexture* gCardBoundTexture = nullptr;
// How many more frame resets keep multisampling off while antialiasing is on.
int32_t gCardMultisampleHoldOff = 0;
// 1 between Card_BeginMultiTexture and its end; the terrain presets clear it as well.
int32_t gCardMultiTexture = 0;

namespace {

// The resting reference: the presets that write it also turn the alpha test off, so a pass that
// tests must set its own value.
constexpr uint32_t kFrameAlphaRef = 128;
// With GREATEREQUAL, a reference of 1 rejects only alpha 0.
constexpr uint32_t kTerrainLayerRef = 1;
constexpr uint32_t kAlphaTestModeRef = 40;
constexpr uint32_t kEffectRef = 25;

// True from Card_SetZTest(0) until Card_SetZTest(1) or the next frame reset; s_savedZFunc holds
// the comparison to go back to.
bool s_zTestSuspended = false;
uint32_t s_savedZFunc = CMP_ALWAYS;
// The vertex fog value at full fog, worked out in Card_SetFogColour.
int32_t s_fogBaseAlpha = 255;
float s_fogStart16 = 0.0f;
float s_fogK = 0.0f;
int32_t s_msToggle = 0;

GfxDevice* Dev() { return Card_Device(); }

void Write(RenderState s, uint32_t v) {
    // With no device the write is dropped, although the mirror field has already changed; the next
    // Card_ResetRenderStates sends the values again.
    if (GfxDevice* d = Dev()) d->SetRenderState(s, v);
}
void WriteStage(int stage, TextureStageState s, uint32_t v) {
    if (GfxDevice* d = Dev()) d->SetTextureStageState(stage, s, v);
}
void WriteSampler(int stage, SamplerState s, uint32_t v) {
    if (GfxDevice* d = Dev()) d->SetSamplerState(stage, s, v);
}
void SetTex(int stage, GfxTexture* t) {
    if (GfxDevice* d = Dev()) d->SetTexture(stage, t);
}

// Writes a mirrored state when it differs (or always).
void Mirror(uint32_t* field, RenderState s, uint32_t v, bool always = false) {
    // The skip is right only while the field matches the device. Pass always where the state may
    // have been written past the mirror.
    if (!always && *field == v) return;
    *field = v;
    Write(s, v);
}
// Stage 0 alone has mirror fields, which is why other stages go straight through WriteStage and
// WriteSampler.
void MirrorStage0(uint32_t* field, TextureStageState s, uint32_t v, bool always = false) {
    if (!always && *field == v) return;
    *field = v;
    WriteStage(0, s, v);
}
void MirrorSampler0(uint32_t* field, SamplerState s, uint32_t v, bool always = false) {
    if (!always && *field == v) return;
    *field = v;
    WriteSampler(0, s, v);
}

CardStateMirror& M() { return gCardState; }

bool Anisotropic() { return API.card && API.card->caps.anisotropic; }
// Falls back to 1, the value that goes with plain filtering, when there is no card or it lacks the
// feature.
uint32_t MaxAnisotropy() { return Anisotropic() ? static_cast<uint32_t>(API.card->caps.maxAnisotropy) : 1u; }

void Stage0Filters(uint32_t maxAniso, uint32_t filter) {
    MirrorSampler0(&M().maxAnisotropy, SAMP_MAXANISOTROPY, maxAniso);
    MirrorSampler0(&M().magFilter, SAMP_MAGFILTER, filter);
    MirrorSampler0(&M().minFilter, SAMP_MINFILTER, filter);
}

void WorldFilters() {
    if (Anisotropic()) Stage0Filters(MaxAnisotropy(), TEXF_ANISOTROPIC);
    else Stage0Filters(1, TEXF_LINEAR);
}

// Stage 1 (or 2) colour and alpha off, and stage 1's texture unbound.
void StageOff(int stage) {
    // A disabled colour operation ends the texture chain at this stage. Just the two operations
    // are written here; callers that want the texture unbound follow with SetTex(1, nullptr).
    WriteStage(stage, TSS_COLOROP, TOP_DISABLE);
    WriteStage(stage, TSS_ALPHAOP, TOP_DISABLE);
}

// Called once per frame reset, so the hold-off counts frames. A hold-off of 2 gives 0, 0, then 1
// from there on. It does not count down while antialiasing is off.
int MultisampleValue() {
    if (!gAntialias) return 0;
    if (gCardMultisampleHoldOff <= 0) {
        gCardMultisampleHoldOff = 0;
        return 1;
    }
    --gCardMultisampleHoldOff;
    return 0;
}

}  // namespace

void Card_BindStage0(GfxTexture* texture) {
    // Null doubles as "unknown", so after a preset has cleared the record a real texture is always
    // written, while a null one is skipped.
    if (gCardBoundTexture == texture) return;
    gCardBoundTexture = texture;
    SetTex(0, texture);
}

// Sets the mirror first and then writes the states with no comparison, so device and mirror agree
// whatever the last frame left. Fog colour, start and end get no default here; their current
// mirror values are sent again.
void Card_ResetRenderStates() {
    SetZEMModelMaterial();
    CardStateMirror& m = M();
    m.alphaBlendEnable = 0;
    m.alphaTestEnable = 0;
    m.alphaRef = kFrameAlphaRef;
    m.alphaFunc = CMP_GREATEREQUAL;
    m.zEnable = ZB_TRUE;
    m.zWriteEnable = 1;
    // Everything passes the depth test until a preset such as Card_SetWorldStates selects
    // GREATEREQUAL.
    m.zFunc = CMP_ALWAYS;
    m.magFilter = m.minFilter = Anisotropic() ? TEXF_ANISOTROPIC : TEXF_LINEAR;
    m.cullMode = CULL_CCW;
    m.shadeMode = SHADE_GOURAUD;
    // These factors multiply the target by the source colour. They have no effect until something
    // enables blending.
    m.srcBlend = BLEND_ZERO;
    m.destBlend = BLEND_SRCCOLOR;
    m.fogEnable = 1;
    m.fogVertexMode = FOG_LINEAR;
    m.rangeFogEnable = 0;
    m.colorOp = TOP_MODULATE;
    m.colorArg1 = TA_TEXTURE;
    m.colorArg2 = TA_CURRENT;
    m.fillMode = FILL_SOLID;
    m.ditherEnable = 1;
    m.specularEnable = 0;
    m.alphaOp = TOP_MODULATE;
    m.alphaArg1 = TA_TEXTURE;
    m.alphaArg2 = TA_DIFFUSE;
    m.clipping = 1;
    m.lighting = 0;
    m.maxAnisotropy = MaxAnisotropy();
    // A depth test suspended in the last frame must not make Card_BeginTranslucent skip its
    // comparison in this one.
    s_zTestSuspended = false;
    s_savedZFunc = CMP_ALWAYS;
    // Evaluated a single time, because each call uses up one step of the hold-off.
    m.multisampleAntialias = static_cast<uint32_t>(MultisampleValue());

    Write(RS_ALPHABLENDENABLE, m.alphaBlendEnable);
    Write(RS_ALPHATESTENABLE, m.alphaTestEnable);
    Write(RS_ALPHAREF, m.alphaRef);
    Write(RS_ALPHAFUNC, m.alphaFunc);
    Write(RS_ZENABLE, m.zEnable);
    Write(RS_ZWRITEENABLE, m.zWriteEnable);
    Write(RS_ZFUNC, m.zFunc);
    WriteSampler(0, SAMP_MAXANISOTROPY, m.maxAnisotropy);
    WriteSampler(0, SAMP_MAGFILTER, m.magFilter);
    WriteSampler(0, SAMP_MINFILTER, m.minFilter);
    Write(RS_CULLMODE, m.cullMode);
    Write(RS_SHADEMODE, m.shadeMode);
    Write(RS_SRCBLEND, m.srcBlend);
    Write(RS_DESTBLEND, m.destBlend);
    Write(RS_FOGENABLE, m.fogEnable);
    Write(RS_FOGCOLOR, m.fogColor);
    Write(RS_FOGSTART, Gfx_FloatBits(m.fogStart));
    Write(RS_FOGEND, Gfx_FloatBits(m.fogEnd));
    // Table fog is off because the fog value comes with each vertex, in the specular alpha.
    Write(RS_FOGTABLEMODE, FOG_NONE);
    Write(RS_FOGVERTEXMODE, m.fogVertexMode);
    Write(RS_RANGEFOGENABLE, m.rangeFogEnable);
    WriteStage(0, TSS_COLOROP, m.colorOp);
    WriteStage(0, TSS_COLORARG1, m.colorArg1);
    WriteStage(0, TSS_COLORARG2, m.colorArg2);
    Write(RS_FILLMODE, m.fillMode);
    Write(RS_DITHERENABLE, m.ditherEnable);
    Write(RS_SPECULARENABLE, m.specularEnable);
    Write(RS_MULTISAMPLEANTIALIAS, m.multisampleAntialias);
    WriteStage(0, TSS_ALPHAOP, m.alphaOp);
    WriteStage(0, TSS_ALPHAARG1, m.alphaArg1);
    WriteStage(0, TSS_ALPHAARG2, m.alphaArg2);
    Write(RS_CLIPPING, m.clipping);
    Write(RS_LIGHTING, m.lighting);
}

int Card_EnableMultisampleToggle(int flag) {
    // The old setting is returned so that a caller can put it back. A request to turn the toggle
    // on is stored as 0 when antialiasing is off or the card lacks the capability.
    int previous = s_msToggle;
    s_msToggle = (gAntialias && flag && API.card && API.card->caps.multisampleToggle) ? 1 : 0;
    return previous;
}

// ---------------------------------------------------------------- blend and texture factor

void Card_SetBlendMode(int mode, int alpha) {
    struct Row {
        uint32_t src, dst, alphaOp, alphaArg2;
    };
    // Indexed by mode. SELECTARG2 ignores the texture's alpha and uses the factor alone, while
    // MODULATE multiplies the two. In mode 1 with alpha 128, a texel of alpha 255 is drawn at
    // about half strength and one of alpha 0 not at all; in mode 0 both are drawn at half.
    static const Row kRows[11] = {
        {BLEND_SRCALPHA, BLEND_INVSRCALPHA, TOP_SELECTARG2, TA_TFACTOR},  // 0
        {BLEND_SRCALPHA, BLEND_INVSRCALPHA, TOP_MODULATE, TA_TFACTOR},    // 1
        {BLEND_SRCALPHA, BLEND_INVSRCALPHA, TOP_MODULATE, TA_TFACTOR},    // 2
        {BLEND_SRCALPHA, BLEND_DESTALPHA, TOP_MODULATE, TA_TFACTOR},      // 3
        {BLEND_SRCALPHA, BLEND_INVSRCALPHA, TOP_SELECTARG2, TA_TFACTOR},  // 4
        {BLEND_SRCALPHA, BLEND_INVSRCALPHA, TOP_MODULATE, TA_TFACTOR},    // 5
        {BLEND_SRCALPHA, BLEND_INVSRCALPHA, TOP_MODULATE, TA_DIFFUSE},    // 6
        {BLEND_SRCALPHA, BLEND_DESTALPHA, TOP_MODULATE, TA_DIFFUSE},      // 7
        {BLEND_DESTCOLOR, BLEND_INVSRCALPHA, TOP_MODULATE, TA_TFACTOR},   // 8
        {BLEND_SRCALPHA, BLEND_DESTALPHA, TOP_MODULATE, TA_TFACTOR},      // 9
        {BLEND_SRCALPHA, BLEND_ONE, TOP_MODULATE, TA_DIFFUSE},            // 10
    };
    // A mode outside 0 to 10 falls back to row 1. Blending itself is not enabled here, so the
    // caller's preset must have done it.
    const Row& r = kRows[mode >= 0 && mode <= 10 ? mode : 1];
    Mirror(&M().srcBlend, RS_SRCBLEND, r.src);
    Mirror(&M().destBlend, RS_DESTBLEND, r.dst);
    MirrorStage0(&M().alphaOp, TSS_ALPHAOP, r.alphaOp);
    MirrorStage0(&M().alphaArg2, TSS_ALPHAARG2, r.alphaArg2);
    // Modes 6, 7 and 10 take their alpha from the vertex diffuse, so this value does not affect
    // them.
    Card_SetTextureAlpha(alpha);
    MirrorStage0(&M().alphaArg1, TSS_ALPHAARG1, TA_TEXTURE);
}

void Card_SetTextureAlpha(int alpha) {
    // The alpha goes into the top byte above white: 128 gives 0x80FFFFFF. It must lie in 0 to 255,
    // since 256 would shift out and leave 0. The factor has no mirror field and is written on each
    // call.
    Write(RS_TEXTUREFACTOR, static_cast<uint32_t>(alpha) << 24 | 0xFFFFFFu);
}

void Card_SetLightmapBlend(int kind) {
    // Kind 1 multiplies what is already drawn by the lightmap, kind 0 blends it by alpha, and
    // other kinds change nothing.
    if (kind == 1) {
        Mirror(&M().shadeMode, RS_SHADEMODE, SHADE_GOURAUD);
        Mirror(&M().srcBlend, RS_SRCBLEND, BLEND_ZERO);
        Mirror(&M().destBlend, RS_DESTBLEND, BLEND_SRCCOLOR);
    } else if (kind == 0) {
        Mirror(&M().shadeMode, RS_SHADEMODE, SHADE_GOURAUD);
        Mirror(&M().srcBlend, RS_SRCBLEND, BLEND_SRCALPHA);
        Mirror(&M().destBlend, RS_DESTBLEND, BLEND_INVSRCALPHA);
    }
}

// ---------------------------------------------------------------- depth

void Card_SetZWrite(int on) { Mirror(&M().zWriteEnable, RS_ZWRITEENABLE, static_cast<uint32_t>(on)); }

// Calls with on 0 and 1 have to alternate, because a second 0 would store ALWAYS as the comparison
// to return to. Any other value keeps the comparison and sets just the depth write.
void Card_SetZTest(int on, int write) {
    uint32_t func = M().zFunc;
    if (on == 0) {
        s_savedZFunc = M().zFunc;
        s_zTestSuspended = true;
        func = CMP_ALWAYS;
    } else if (on == 1) {
        // Without a suspension to undo, turning the test on means the world comparison, where
        // nearer is larger.
        func = s_zTestSuspended ? s_savedZFunc : CMP_GREATEREQUAL;
        s_zTestSuspended = false;
    }
    Mirror(&M().zWriteEnable, RS_ZWRITEENABLE, write ? 1u : 0u);
    Mirror(&M().zFunc, RS_ZFUNC, func);
}

// ---------------------------------------------------------------- fog

int Card_EnableFog(int on) {
    // Returns 0 and changes nothing while the device is inactive.
    if (!gD3DActive) return 0;
    M().fogEnable = static_cast<uint32_t>(on);
    Write(RS_FOGENABLE, static_cast<uint32_t>(on));
    if (on == 1) {
        Write(RS_FOGVERTEXMODE, M().fogVertexMode);
        Write(RS_RANGEFOGENABLE, 1);
    } else if (on == 0) {
        // Only the device gets FOG_NONE. The mirror keeps the real vertex mode, which is what
        // turning fog on sends back.
        Write(RS_FOGVERTEXMODE, FOG_NONE);
        Write(RS_RANGEFOGENABLE, 0);
    }
    return 1;
}

void Card_SetFogRange(float start, float end, float) {
    M().fogStart = start;
    M().fogEnd = end;
    // Render states are 32-bit words, so the floats travel as their bit patterns.
    Write(RS_FOGSTART, Gfx_FloatBits(start));
    Write(RS_FOGEND, Gfx_FloatBits(end));
}

void Card_SetFogColour(uint32_t rgb) {
    // The top byte is forced to 255 whatever the caller passed.
    M().fogColor = 0xFF000000u | (rgb & 0xFFFFFFu);
    Write(RS_FOGCOLOR, M().fogColor);
    // Computed here and not per vertex, so a change to gFogPercent needs another call to this
    // function. A value of 200 gives a base of 55.
    s_fogBaseAlpha = 255 - (gFogPercent & 0xFF);
}

// Nothing is sent to the device; the colour arrives there with the next Card_ResetRenderStates.
void Card_SetFogColourMirror(uint32_t argb) { M().fogColor = argb; }

// Takes the far end first. The start is kept at a sixteenth and the slope as a reciprocal, so an
// end of 1600 and a start of 160 are stored as 10 and 1/90. The two must differ, or the slope
// divides by zero.
void Fog_SetRange(float end, float start) {
    s_fogStart16 = start * 0.0625f;
    s_fogK = 1.0f / (end * 0.0625f - s_fogStart16);
}

float Fog_Factor(float rhw) {
    float d = (1.0f / rhw) * 0.00625f - s_fogStart16;
    // In front of the start distance there is no fog, so the result stays at 1 there.
    if (d < 0) d = 0;
    float f = 1.0f - s_fogK * d;
    // 1 means no fog and 0 full fog; the clamp keeps distances past the end from going negative.
    return f < 0 ? 0 : (f > 1 ? 1 : f);
}

uint32_t Fog_VertexSpecular(float rhw) {
    // With gFogPercent 200 and its base of 55, a factor of 0.5 gives 100 + 55 = 155, or
    // 0x9BFFFFFF. Factor 1 gives 255 and factor 0 gives 55.
    int a = static_cast<int>(Fog_Factor(rhw) * static_cast<float>(gFogPercent)) + s_fogBaseAlpha;
    return static_cast<uint32_t>(a) << 24 | 0xFFFFFFu;
}

// ---------------------------------------------------------------- presets

void Card_SetWorldStates() {
    // The opaque pass: no blending, no alpha test, and depth both tested and written.
    Mirror(&M().alphaBlendEnable, RS_ALPHABLENDENABLE, 0);
    Mirror(&M().alphaTestEnable, RS_ALPHATESTENABLE, 0);
    Mirror(&M().alphaRef, RS_ALPHAREF, kFrameAlphaRef);
    Mirror(&M().alphaFunc, RS_ALPHAFUNC, CMP_GREATEREQUAL);
    Mirror(&M().zWriteEnable, RS_ZWRITEENABLE, 1);
    Mirror(&M().zFunc, RS_ZFUNC, CMP_GREATEREQUAL);
    WorldFilters();
    // Forgetting the bound texture makes the next Card_BindStage0 write it even if it is the same
    // one.
    gCardBoundTexture = nullptr;
}

void Card_BeginTranslucent() {
    // Translucent faces are seen from both sides. The blend factors are not chosen here;
    // Card_SetBlendMode does that.
    Mirror(&M().cullMode, RS_CULLMODE, CULL_NONE);
    Mirror(&M().alphaBlendEnable, RS_ALPHABLENDENABLE, 1);
    Mirror(&M().alphaTestEnable, RS_ALPHATESTENABLE, 1);
    Mirror(&M().alphaRef, RS_ALPHAREF, 1);
    Mirror(&M().alphaFunc, RS_ALPHAFUNC, CMP_GREATEREQUAL);
    // Depth is tested but not written, so nearer opaque surfaces hide these faces while the faces
    // do not hide what is drawn after them.
    Mirror(&M().zWriteEnable, RS_ZWRITEENABLE, 0);
    // Leaves ALWAYS in force when Card_SetZTest(0) has suspended the test.
    if (!s_zTestSuspended) Mirror(&M().zFunc, RS_ZFUNC, CMP_GREATEREQUAL);
    WorldFilters();
    gCardBoundTexture = nullptr;
}

// Undoes the alpha test only. Blending, the missing culling and the disabled depth write stay
// until the next preset changes them.
void Card_EndTranslucent() {
    Mirror(&M().alphaTestEnable, RS_ALPHATESTENABLE, 0, true);
    Mirror(&M().alphaRef, RS_ALPHAREF, kFrameAlphaRef, true);
}

void Card_BeginTranslucentTexture(GfxTexture* texture) {
    Card_BeginTranslucent();
    // Bound directly, so gCardBoundTexture stays null from the call above and the next
    // Card_BindStage0 with a texture writes again.
    SetTex(0, texture);
}

void Card_EndTranslucentTexture() { Card_EndTranslucent(); }

// Turning this off makes drawing opaque but keeps the 2D depth, culling and point-filter settings;
// it does not bring back the world states.
void Card_Set2DPointStates(int on) {
    Mirror(&M().alphaBlendEnable, RS_ALPHABLENDENABLE, on ? 1 : 0);
    Mirror(&M().alphaTestEnable, RS_ALPHATESTENABLE, on ? 1 : 0);
    Mirror(&M().alphaRef, RS_ALPHAREF, on ? 1 : kFrameAlphaRef);
    Mirror(&M().alphaFunc, RS_ALPHAFUNC, CMP_GREATEREQUAL);
    Mirror(&M().zWriteEnable, RS_ZWRITEENABLE, 0);
    Mirror(&M().zFunc, RS_ZFUNC, CMP_ALWAYS);
    Stage0Filters(1, TEXF_POINT);
    Mirror(&M().cullMode, RS_CULLMODE, CULL_NONE);
    gCardBoundTexture = nullptr;
}

void Card_SetSingleTexture() {
    // Written without comparing, so the device matches whatever earlier passes did. In stage 0 the
    // current colour is the vertex diffuse, so the result is texture times diffuse.
    MirrorStage0(&M().colorOp, TSS_COLOROP, TOP_MODULATE, true);
    MirrorStage0(&M().colorArg1, TSS_COLORARG1, TA_TEXTURE, true);
    MirrorStage0(&M().colorArg2, TSS_COLORARG2, TA_CURRENT, true);
    StageOff(1);
    SetTex(1, nullptr);
}

namespace {
// Shared by the two 2D presets. With blend 0 the quads are opaque and the alpha test is off;
// otherwise texels of alpha 0 are dropped.
void Common2D(int blend, int linear) {
    Mirror(&M().cullMode, RS_CULLMODE, CULL_NONE);
    Mirror(&M().alphaBlendEnable, RS_ALPHABLENDENABLE, blend ? 1 : 0);
    Mirror(&M().alphaTestEnable, RS_ALPHATESTENABLE, blend ? 1 : 0);
    Mirror(&M().alphaRef, RS_ALPHAREF, blend ? 1 : kFrameAlphaRef);
    Mirror(&M().alphaFunc, RS_ALPHAFUNC, CMP_GREATEREQUAL);
    Mirror(&M().zWriteEnable, RS_ZWRITEENABLE, 0);
    Mirror(&M().zFunc, RS_ZFUNC, CMP_ALWAYS);
    Stage0Filters(1, linear ? TEXF_LINEAR : TEXF_POINT);
}
}  // namespace

void Card_Begin2D(int linear) {
    // Sets the colour stage as well, which Card_Set2DAlphaTest leaves as it finds it.
    MirrorStage0(&M().colorOp, TSS_COLOROP, TOP_MODULATE);
    MirrorStage0(&M().colorArg1, TSS_COLORARG1, TA_TEXTURE);
    MirrorStage0(&M().colorArg2, TSS_COLORARG2, TA_CURRENT);
    Common2D(1, linear);
}

void Card_Set2DAlphaTest(int blend, int linear) { Common2D(blend, linear); }

// Depth stays at ALWAYS without writes, so world drawing needs its own preset afterwards.
void Card_End2D() {
    Mirror(&M().alphaBlendEnable, RS_ALPHABLENDENABLE, 0, true);
    Mirror(&M().alphaTestEnable, RS_ALPHATESTENABLE, 0, true);
    Mirror(&M().alphaRef, RS_ALPHAREF, kFrameAlphaRef, true);
}

void Card_SetFillStates() {
    Mirror(&M().cullMode, RS_CULLMODE, CULL_NONE);
    Mirror(&M().alphaBlendEnable, RS_ALPHABLENDENABLE, 1);
    // No alpha test, so even the faintest fill is blended.
    Mirror(&M().alphaTestEnable, RS_ALPHATESTENABLE, 0);
    Mirror(&M().zWriteEnable, RS_ZWRITEENABLE, 0);
    Mirror(&M().zFunc, RS_ZFUNC, CMP_ALWAYS);
    Stage0Filters(1, TEXF_LINEAR);
    Mirror(&M().srcBlend, RS_SRCBLEND, BLEND_SRCALPHA);
    Mirror(&M().destBlend, RS_DESTBLEND, BLEND_INVSRCALPHA);
    gCardBoundTexture = nullptr;
}

void Card_BeginMaskedStates() {
    // Stage 0 passes the picture's colour through, and stage 1 keeps that colour but takes the
    // alpha from the mask. Vertices need two coordinate sets, as in CardVertex2. The picture's own
    // alpha is discarded: where the mask holds 64, the picture covers about a quarter.
    WriteStage(0, TSS_TEXCOORDINDEX, 0);
    MirrorStage0(&M().colorArg1, TSS_COLORARG1, TA_TEXTURE, true);
    MirrorStage0(&M().colorArg2, TSS_COLORARG2, TA_CURRENT, true);
    MirrorStage0(&M().colorOp, TSS_COLOROP, TOP_SELECTARG1, true);
    MirrorStage0(&M().alphaArg1, TSS_ALPHAARG1, TA_TEXTURE, true);
    MirrorStage0(&M().alphaArg2, TSS_ALPHAARG2, TA_CURRENT, true);
    MirrorStage0(&M().alphaOp, TSS_ALPHAOP, TOP_SELECTARG1, true);
    WriteStage(1, TSS_TEXCOORDINDEX, 1);
    WriteStage(1, TSS_COLORARG1, TA_TEXTURE);
    WriteStage(1, TSS_COLORARG2, TA_CURRENT);
    WriteStage(1, TSS_COLOROP, TOP_SELECTARG2);
    WriteStage(1, TSS_ALPHAARG1, TA_TEXTURE);
    WriteStage(1, TSS_ALPHAARG2, TA_CURRENT);
    WriteStage(1, TSS_ALPHAOP, TOP_SELECTARG1);
    Mirror(&M().alphaBlendEnable, RS_ALPHABLENDENABLE, 1, true);
    Mirror(&M().alphaTestEnable, RS_ALPHATESTENABLE, 0, true);
    Mirror(&M().srcBlend, RS_SRCBLEND, BLEND_SRCALPHA, true);
    Mirror(&M().destBlend, RS_DESTBLEND, BLEND_INVSRCALPHA, true);
    Mirror(&M().zWriteEnable, RS_ZWRITEENABLE, 0, true);
    Mirror(&M().zFunc, RS_ZFUNC, CMP_ALWAYS, true);
}

// Returns depth to the world settings. Stage 0 still selects the plain texture, and the mirror
// records that, so a later preset such as Card_Begin2D sees the difference and restores MODULATE.
void Card_EndMaskedStates() {
    StageOff(1);
    Mirror(&M().alphaBlendEnable, RS_ALPHABLENDENABLE, 0, true);
    Mirror(&M().alphaTestEnable, RS_ALPHATESTENABLE, 0, true);
    Mirror(&M().zWriteEnable, RS_ZWRITEENABLE, 1, true);
    Mirror(&M().zFunc, RS_ZFUNC, CMP_GREATEREQUAL, true);
}

void Card_BeginMultiTexture() {
    // Stage 1 multiplies the result of stage 0 by the second texture, using the second coordinate
    // set, and takes the alpha from the vertex diffuse.
    WriteStage(0, TSS_TEXCOORDINDEX, 0);
    WriteStage(1, TSS_TEXCOORDINDEX, 1);
    WriteStage(1, TSS_COLORARG1, TA_TEXTURE);
    WriteStage(1, TSS_COLORARG2, TA_CURRENT);
    WriteStage(1, TSS_COLOROP, TOP_MODULATE);
    WriteStage(1, TSS_ALPHAARG2, TA_DIFFUSE);
    WriteStage(1, TSS_ALPHAOP, TOP_SELECTARG2);
    WriteSampler(1, SAMP_MAXANISOTROPY, 1);
    WriteSampler(1, SAMP_MAGFILTER, TEXF_LINEAR);
    WriteSampler(1, SAMP_MINFILTER, TEXF_LINEAR);
    // A lightmap fills only the top-left corner of its cache texture: clamped, the texels of a
    // face's edge are not mixed with the unused rest.
    WriteSampler(1, SAMP_ADDRESSU, TADDRESS_CLAMP);
    WriteSampler(1, SAMP_ADDRESSV, TADDRESS_CLAMP);
    Mirror(&M().zWriteEnable, RS_ZWRITEENABLE, 1, true);
    Mirror(&M().alphaBlendEnable, RS_ALPHABLENDENABLE, 0, true);
    gCardMultiTexture = 1;
}

void Card_EndMultiTexture() {
    StageOff(1);
    // The clamp would otherwise stay in force for later users of stage 1.
    WriteSampler(1, SAMP_ADDRESSU, TADDRESS_WRAP);
    WriteSampler(1, SAMP_ADDRESSV, TADDRESS_WRAP);
    SetTex(1, nullptr);
    gCardMultiTexture = 0;
}

namespace {
void TerrainSamplers(int stage) {
    WriteStage(stage, TSS_BUMPENVMAT00, 0);
    // With mip filtering off, just the top texture level is sampled.
    WriteSampler(stage, SAMP_MIPFILTER, TEXF_NONE);
    // The same choice as WorldFilters, but for a given stage.
    if (Anisotropic()) {
        WriteSampler(stage, SAMP_MAXANISOTROPY, MaxAnisotropy());
        WriteSampler(stage, SAMP_MAGFILTER, TEXF_ANISOTROPIC);
        WriteSampler(stage, SAMP_MINFILTER, TEXF_ANISOTROPIC);
    } else {
        WriteSampler(stage, SAMP_MAXANISOTROPY, 1);
        WriteSampler(stage, SAMP_MAGFILTER, TEXF_LINEAR);
        WriteSampler(stage, SAMP_MINFILTER, TEXF_LINEAR);
    }
}
}  // namespace

void Card_BeginTerrainStates() {
    gCardMultiTexture = 0;
    // Sends the mirrored alpha settings again unchanged, so the device is sure to hold them.
    WriteStage(0, TSS_ALPHAARG1, M().alphaArg1);
    WriteStage(0, TSS_ALPHAARG2, M().alphaArg2);
    WriteStage(0, TSS_ALPHAOP, M().alphaOp);
    StageOff(1);
    SetTex(1, nullptr);
    Mirror(&M().alphaBlendEnable, RS_ALPHABLENDENABLE, 0, true);
    Mirror(&M().alphaTestEnable, RS_ALPHATESTENABLE, 0, true);
    Mirror(&M().alphaFunc, RS_ALPHAFUNC, CMP_GREATEREQUAL, true);
    Mirror(&M().alphaRef, RS_ALPHAREF, kFrameAlphaRef, true);
    Mirror(&M().srcBlend, RS_SRCBLEND, BLEND_SRCALPHA, true);
    Mirror(&M().destBlend, RS_DESTBLEND, BLEND_INVSRCALPHA, true);
    Mirror(&M().zWriteEnable, RS_ZWRITEENABLE, 1, true);
    Mirror(&M().zFunc, RS_ZFUNC, CMP_GREATEREQUAL, true);
    Mirror(&M().cullMode, RS_CULLMODE, CULL_CCW, true);
    // Runs after StageOff(1), which would otherwise undo any stage 1 setup made by this call.
    Terrain_SetTextureStages();
    TerrainSamplers(0);
    TerrainSamplers(1);
}

void Card_EndTerrainStates() {
    // Writes its states without comparing, so later presets can rely on the mirror again after the
    // terrain pass.
    gCardMultiTexture = 0;
    Mirror(&M().alphaBlendEnable, RS_ALPHABLENDENABLE, 0, true);
    MirrorStage0(&M().colorOp, TSS_COLOROP, TOP_MODULATE, true);
    // The arguments are in the other order from Card_SetSingleTexture, but a product is the same
    // either way.
    MirrorStage0(&M().colorArg1, TSS_COLORARG1, TA_DIFFUSE, true);
    MirrorStage0(&M().colorArg2, TSS_COLORARG2, TA_TEXTURE, true);
    MirrorStage0(&M().alphaArg1, TSS_ALPHAARG1, TA_TEXTURE, true);
    MirrorStage0(&M().alphaArg2, TSS_ALPHAARG2, TA_DIFFUSE, true);
    MirrorStage0(&M().alphaOp, TSS_ALPHAOP, TOP_MODULATE, true);
    StageOff(1);
    StageOff(2);
    SetTex(1, nullptr);
    Mirror(&M().alphaTestEnable, RS_ALPHATESTENABLE, 0, true);
    Mirror(&M().alphaFunc, RS_ALPHAFUNC, CMP_GREATEREQUAL, true);
    Mirror(&M().alphaRef, RS_ALPHAREF, kFrameAlphaRef, true);
    Mirror(&M().srcBlend, RS_SRCBLEND, BLEND_SRCALPHA, true);
    Mirror(&M().destBlend, RS_DESTBLEND, BLEND_INVSRCALPHA, true);
    Mirror(&M().zWriteEnable, RS_ZWRITEENABLE, 1, true);
    Mirror(&M().zFunc, RS_ZFUNC, CMP_GREATEREQUAL, true);
    Mirror(&M().cullMode, RS_CULLMODE, CULL_CCW, true);
    WriteStage(0, TSS_BUMPENVMAT00, 0);
    WriteSampler(0, SAMP_MIPFILTER, TEXF_NONE);
}

// On blends a layer over the ground by texture alpha times diffuse alpha, skipping texels of alpha
// 0. Off draws without blending and takes alpha from the texture factor. Reference and comparison
// are left alone when off, since the test is disabled.
void Card_SetTerrainLayerBlend(int on) {
    if (on) {
        Mirror(&M().alphaBlendEnable, RS_ALPHABLENDENABLE, 1, true);
        Mirror(&M().alphaTestEnable, RS_ALPHATESTENABLE, 1, true);
        Mirror(&M().alphaRef, RS_ALPHAREF, kTerrainLayerRef, true);
        Mirror(&M().alphaFunc, RS_ALPHAFUNC, CMP_GREATEREQUAL, true);
        MirrorStage0(&M().alphaOp, TSS_ALPHAOP, TOP_MODULATE, true);
        MirrorStage0(&M().alphaArg1, TSS_ALPHAARG1, TA_TEXTURE, true);
        MirrorStage0(&M().alphaArg2, TSS_ALPHAARG2, TA_DIFFUSE, true);
    } else {
        Mirror(&M().alphaBlendEnable, RS_ALPHABLENDENABLE, 0, true);
        Mirror(&M().alphaTestEnable, RS_ALPHATESTENABLE, 0, true);
        MirrorStage0(&M().alphaOp, TSS_ALPHAOP, TOP_SELECTARG2, true);
        MirrorStage0(&M().alphaArg1, TSS_ALPHAARG1, TA_TEXTURE, true);
        MirrorStage0(&M().alphaArg2, TSS_ALPHAARG2, TA_TFACTOR, true);
    }
    Mirror(&M().srcBlend, RS_SRCBLEND, BLEND_SRCALPHA, true);
    Mirror(&M().destBlend, RS_DESTBLEND, BLEND_INVSRCALPHA, true);
}

// When on, texels below alpha 40 are cut out. With blend also set, the texture factor counts: a
// texel of 60 with a factor of 128 comes to about 30 and is dropped.
void Card_SetAlphaTestMode(int on, int blend) {
    if (on) {
        Mirror(&M().alphaBlendEnable, RS_ALPHABLENDENABLE, blend ? 1 : 0);
        Mirror(&M().alphaTestEnable, RS_ALPHATESTENABLE, 1);
        Mirror(&M().alphaRef, RS_ALPHAREF, kAlphaTestModeRef);
        Mirror(&M().alphaFunc, RS_ALPHAFUNC, CMP_GREATEREQUAL);
        MirrorStage0(&M().alphaOp, TSS_ALPHAOP, TOP_MODULATE);
        MirrorStage0(&M().alphaArg1, TSS_ALPHAARG1, TA_TEXTURE);
        MirrorStage0(&M().alphaArg2, TSS_ALPHAARG2, blend ? TA_TFACTOR : TA_CURRENT);
    } else {
        Mirror(&M().alphaBlendEnable, RS_ALPHABLENDENABLE, blend ? 1 : 0);
        // Off with blend set still tests, against the reference and comparison already in force.
        Mirror(&M().alphaTestEnable, RS_ALPHATESTENABLE, blend ? 1 : 0);
        MirrorStage0(&M().alphaOp, TSS_ALPHAOP, TOP_SELECTARG2);
        MirrorStage0(&M().alphaArg1, TSS_ALPHAARG1, TA_TEXTURE);
        MirrorStage0(&M().alphaArg2, TSS_ALPHAARG2, TA_TFACTOR);
    }
}

void Card_BeginTerrainQuads() {
    // Must come first, because it chooses the world filters that Stage0Filters replaces with
    // linear ones below.
    Card_SetWorldStates();
    Mirror(&M().cullMode, RS_CULLMODE, CULL_CCW);
    MirrorStage0(&M().colorOp, TSS_COLOROP, TOP_MODULATE);
    MirrorStage0(&M().colorArg1, TSS_COLORARG1, TA_TEXTURE);
    MirrorStage0(&M().colorArg2, TSS_COLORARG2, TA_CURRENT);
    Mirror(&M().srcBlend, RS_SRCBLEND, BLEND_SRCALPHA);
    Mirror(&M().destBlend, RS_DESTBLEND, BLEND_INVSRCALPHA);
    Stage0Filters(1, TEXF_LINEAR);
    Mirror(&M().clipping, RS_CLIPPING, 1);
    Card_EnableFog(1);
}

void Card_EndTerrainQuads() {
    // Fog, which the begin call turned on, is left on.
    Mirror(&M().cullMode, RS_CULLMODE, CULL_CCW);
    Mirror(&M().alphaBlendEnable, RS_ALPHABLENDENABLE, 0);
    Mirror(&M().alphaTestEnable, RS_ALPHATESTENABLE, 0);
    Mirror(&M().alphaRef, RS_ALPHAREF, kFrameAlphaRef);
    // Sends the blend factors from the mirror without comparing them.
    Write(RS_SRCBLEND, M().srcBlend);
    Write(RS_DESTBLEND, M().destBlend);
    WorldFilters();
}

void Card_SetTwoSided(int on) { Mirror(&M().cullMode, RS_CULLMODE, on ? CULL_NONE : CULL_CCW); }

void Card_SetStage0Filter(int anisotropic, uint32_t filter) {
    // The filter argument counts when anisotropic filtering is not asked for or the card lacks it.
    if (anisotropic && Anisotropic()) Stage0Filters(MaxAnisotropy(), TEXF_ANISOTROPIC);
    else Stage0Filters(1, filter);
}

void Card_SetEffectBlend(int kind) {
    // Kinds 2 and 3 change the colour operation alone, and kind 1 is a complete preset. Other
    // values turn off blending and the alpha test but leave kind 1's culling, filters and
    // depth-write setting in place.
    switch (kind) {
    case 2: MirrorStage0(&M().colorOp, TSS_COLOROP, TOP_BLENDTEXTUREALPHA); break;
    case 3: MirrorStage0(&M().colorOp, TSS_COLOROP, TOP_MODULATE); break;
    case 1:
        Mirror(&M().alphaBlendEnable, RS_ALPHABLENDENABLE, 1);
        Mirror(&M().alphaTestEnable, RS_ALPHATESTENABLE, 1);
        // Texels of alpha 24 are dropped and those of 25 are drawn.
        Mirror(&M().alphaRef, RS_ALPHAREF, kEffectRef);
        Mirror(&M().alphaFunc, RS_ALPHAFUNC, CMP_GREATEREQUAL);
        Mirror(&M().zWriteEnable, RS_ZWRITEENABLE, 0);
        Mirror(&M().zFunc, RS_ZFUNC, CMP_GREATEREQUAL);
        MirrorStage0(&M().colorOp, TSS_COLOROP, TOP_MODULATE);
        MirrorStage0(&M().colorArg1, TSS_COLORARG1, TA_TEXTURE);
        MirrorStage0(&M().colorArg2, TSS_COLORARG2, TA_DIFFUSE);
        // Mode 10 adds the source, scaled by texture alpha times diffuse alpha, to the target. It
        // does not read the factor, so the 255 does not affect the result.
        Card_SetBlendMode(10, 255);
        Stage0Filters(1, TEXF_LINEAR);
        Mirror(&M().cullMode, RS_CULLMODE, CULL_NONE);
        gCardBoundTexture = nullptr;
        break;
    default:
        Mirror(&M().alphaBlendEnable, RS_ALPHABLENDENABLE, 0);
        Mirror(&M().alphaTestEnable, RS_ALPHATESTENABLE, 0);
        Mirror(&M().alphaRef, RS_ALPHAREF, kFrameAlphaRef);
        break;
    }
}

// ---------------------------------------------------------------- single mirrored states

void Card_SetMirroredState(RenderState state, uint32_t value) {
    CardStateMirror& m = M();
    uint32_t* field = nullptr;
    switch (state) {
        case RS_ALPHABLENDENABLE: field = &m.alphaBlendEnable; break;
        case RS_ALPHATESTENABLE: field = &m.alphaTestEnable; break;
        case RS_ALPHAREF: field = &m.alphaRef; break;
        case RS_ALPHAFUNC: field = &m.alphaFunc; break;
        case RS_ZENABLE: field = &m.zEnable; break;
        case RS_ZWRITEENABLE: field = &m.zWriteEnable; break;
        case RS_ZFUNC: field = &m.zFunc; break;
        case RS_CULLMODE: field = &m.cullMode; break;
        case RS_SHADEMODE: field = &m.shadeMode; break;
        case RS_SRCBLEND: field = &m.srcBlend; break;
        case RS_DESTBLEND: field = &m.destBlend; break;
        case RS_FOGENABLE: field = &m.fogEnable; break;
        case RS_LIGHTING: field = &m.lighting; break;
        case RS_SPECULARENABLE: field = &m.specularEnable; break;
        case RS_CLIPPING: field = &m.clipping; break;
        // A state without a case is written on each call and the mirror is not updated. Fog colour
        // and range do have mirror fields, so use their own setters; otherwise the next frame
        // reset sends the old values.
        default: break;
    }
    if (field) Mirror(field, state, value);
    else Write(state, value);
}

void Card_SetMirroredStage0(TextureStageState state, uint32_t value) {
    CardStateMirror& m = M();
    uint32_t* field = nullptr;
    switch (state) {
        case TSS_COLOROP: field = &m.colorOp; break;
        case TSS_COLORARG1: field = &m.colorArg1; break;
        case TSS_COLORARG2: field = &m.colorArg2; break;
        case TSS_ALPHAOP: field = &m.alphaOp; break;
        case TSS_ALPHAARG1: field = &m.alphaArg1; break;
        case TSS_ALPHAARG2: field = &m.alphaArg2; break;
        // The six combiner states above are compared first; others, such as the coordinate index,
        // go straight to stage 0.
        default: break;
    }
    if (field) MirrorStage0(field, state, value);
    else WriteStage(0, state, value);
}
