// The bump-mapped water effect: start-up, the surface texture, the bump map and the states
// and shader constants of a water pass.
#include "render/water_fx.h"

#include <cmath>
#include <cstring>
#include <string>

#include "platform/sys/files.h"
#include "render/card_device.h"
#include "render/card_state.h"
#include "render/image_load.h"
#include "render/model_shaders.h"
#include "shell/byte_io.h"
#include "shell/environment.h"

using namespace plat;

// Sets up and draws water with a bump map that disturbs the surface picture, through vertex and
// pixel programs or, when those are unavailable, fixed texture stages. Water_Init makes the device
// objects and turns off the paths that depend on a missing one. Water_Render then sets the states
// for a pass and, with shaders, records the view and projection; Water_SetShaderConstants combines
// these with a surface's world matrix, and Water_EndPass closes the pass. The objects belong to
// the device stored in s_water, which decides whether they may still be released.
const char* const kWaterArtNames[kWaterArtCount] = {"skywrapE.bmp", "sewerceilingB01.bmp", "poolwater00.bmp",
                                                    "lavawater00.bmp"};
const char* const kWaterShaderFiles[4] = {"Shaders/BumpWaveF.vso", "Shaders/BumpWaveP.pso", "Shaders/BumpWaveFQ.vso",
                                          "Shaders/BumpWavePQ.pso"};

uint8_t gWaterBumpOk = 0;
uint8_t gWaterShadersOn = 0;
GfxTexture* gWaterSurfaceTexture = nullptr;
GfxBuffer* gWaterVertexBuffer = nullptr;

namespace {

constexpr uint32_t kMinVertexShader = 0x0100;  // 1.0
constexpr uint32_t kMinPixelShader = 0x0101;   // 1.1
constexpr float kBumpSpin = 7.0f;              // radians per second of the bump matrix
constexpr float kBumpScale = 0.04f;            // size of the bump matrix
constexpr float kBumpLuminance = 0.8f;
constexpr float kShaderBumpScale = 0.02f;             // the vertex program's rotation (c2, c3)
constexpr float kScrollU = 0.024f, kScrollV = 0.03f;  // c17: bump scroll per second
constexpr float kEyeRowScale = 0.8f;                  // first two rows of c0-c3
constexpr int kBmpInfoWidth = 18;                     // width, then height
constexpr int kBmpInfoBits = 28;                      // bits per pixel, then compression

struct WaterShaderSet {
    GfxShader* vs = nullptr;
    GfxShader* ps = nullptr;
    GfxVertexDecl* decl = nullptr;
};

struct WaterState {
    GfxTexture* bump = nullptr;
    WaterShaderSet set[2];  // 0: A (BSP water models), 1: B (terrain water)
    // Filled by Water_Render on the shader path and read by Water_SetShaderConstants until the
    // next pass.
    Matrix4 view, projection, viewProjection;
    GfxDevice* device = nullptr;  // the device everything here was made on
};
WaterState s_water;

// False once the card device has changed, when the stored pointers belong to a device that is no
// longer current.
bool Ours() { return s_water.device && s_water.device == Card_Device(); }

template <typename T>
void ReleaseAndClear(T** object) {
    // Objects of another device are forgotten without a Release call; for them just the pointer is
    // cleared.
    if (*object && Ours()) (*object)->Release();
    *object = nullptr;
}

// A texture from a file with its full mip chain in the managed pool; null on failure.
GfxTexture* TextureFromFile(const char* file, Format format) {
    GfxDevice* d = Card_Device();
    GfxTexture* t = nullptr;
    if (!d || !file || Gfx_CreateTextureFromFile(d, file, 0, format, POOL_MANAGED, &t) != GFX_OK) return nullptr;
    return t;
}

// The bump image: an 8-bit BMP read whole; null texture when it is missing or unusable.
GfxTexture* MakeBumpMap(GfxDevice* d) {
    DibFile dib;
    DibFile_Read(&dib, kWaterBumpFile);
    GfxTexture* t = nullptr;
    if (dib.buffer) {
        ByteReader r(dib.buffer, dib.size);
        r.seek(kBmpInfoWidth);
        int32_t w = r.i32(), h = r.i32();
        r.seek(kBmpInfoBits);
        int bits = r.u16();
        uint32_t compression = r.u32();
        // Stored rows are padded to a multiple of 4: a width of 5 takes 8 bytes, a width of 8
        // stays 8. A negative width counts as 0 here because the range check comes afterwards.
        const size_t row = (static_cast<size_t>(w > 0 ? w : 0) + 3) & ~static_cast<size_t>(3);
        const size_t offset = static_cast<size_t>(dib.bits - dib.buffer);
        // Goes on with uncompressed 8-bit images whose padded rows fit in the bytes after the
        // pixel offset, because the copy below reads h full rows from there.
        bool usable = r.ok() && bits == 8 && compression == 0 && w > 0 && h > 0 && w <= kImageMaxSide &&
                      h <= kImageMaxSide && row * static_cast<size_t>(h) <= dib.size - offset;
        if (usable && d->CreateTexture(w, h, 1, 0, FMT_V8U8, POOL_MANAGED, &t) == GFX_OK) {
            // Rows are stored bottom-up, each padded to 4 bytes.
            std::vector<uint8_t> pixels(static_cast<size_t>(w) * static_cast<size_t>(h));
            // Turns the image top-down: with h = 4, row 0 comes from stored row 3. The padding is
            // left out.
            for (int y = 0; y < h; ++y)
                std::memcpy(&pixels[static_cast<size_t>(y) * static_cast<size_t>(w)],
                            dib.bits + static_cast<size_t>(h - 1 - y) * row, static_cast<size_t>(w));
            std::vector<uint8_t> texels = Water_BumpTexels(pixels.data(), w, h);
            LockedRect lr;
            if (t->LockRect(0, &lr, nullptr, 0) == GFX_OK) {
                for (int y = 0; y < h; ++y)
                    std::memcpy(static_cast<uint8_t*>(lr.bits) + static_cast<size_t>(y) * static_cast<size_t>(lr.pitch),
                                &texels[static_cast<size_t>(y) * static_cast<size_t>(w) * 2],
                                static_cast<size_t>(w) * 2);
                t->UnlockRect(0);
            }
        } else {
            t = nullptr;
        }
    }
    DibFile_Free(&dib);
    return t;
}

GfxShader* ShaderFromFile(GfxDevice* d, const char* file, bool pixel) {
    std::vector<unsigned char> bytes;
    if (!ReadWholeFile(file, &bytes) || bytes.empty()) return nullptr;
    std::string text(bytes.begin(), bytes.end());
    GfxShader* s = nullptr;
    Result r = pixel ? d->CreatePixelShader(text, &s) : d->CreateVertexShader(text, &s);
    return r == GFX_OK ? s : nullptr;
}

// Shader sets A and B; false when any of the four programs is missing.
bool MakeShaderSets(GfxDevice* d) {
    // The layouts have to match the vertices drawn with them: set A takes 12 + 8 + 8 = 28 bytes,
    // set B 12 + 4 + 8 = 24, which is kWaterVertexBytes.
    const std::vector<VertexElement> decl[2] = {
        {{0, DECL_FLOAT3, DECLUSAGE_POSITION, 0},
         {12, DECL_FLOAT2, DECLUSAGE_TEXCOORD, 0},
         {20, DECL_FLOAT2, DECLUSAGE_TEXCOORD, 1}},
        {{0, DECL_FLOAT3, DECLUSAGE_POSITION, 0},
         {12, DECL_COLOR, DECLUSAGE_COLOR, 0},
         {16, DECL_FLOAT2, DECLUSAGE_TEXCOORD, 0}},
    };
    bool all = true;
    // Goes on after a failure; what was made stays in s_water until Water_Shutdown, which skips
    // the null members.
    for (int i = 0; i < 2; ++i) {
        WaterShaderSet& set = s_water.set[i];
        set.vs = ShaderFromFile(d, kWaterShaderFiles[2 * i], false);
        set.ps = ShaderFromFile(d, kWaterShaderFiles[2 * i + 1], true);
        if (d->CreateVertexDeclaration(decl[i], &set.decl) != GFX_OK) set.decl = nullptr;
        all = all && set.vs && set.ps && set.decl;
    }
    return all;
}

// Mirrored render state: written only when the mirror holds another value (or always).
void MirrorState(uint32_t* field, RenderState state, uint32_t value, bool always) {
    // The comparison relies on other code keeping the mirror in step with the device; the always
    // flag writes the state even when the two agree.
    if (!always && *field == value) return;
    *field = value;
    if (GfxDevice* d = Card_Device()) d->SetRenderState(state, value);
}

void SetBumpStage(GfxDevice* d, int stage, const float m[4]) {
    d->SetTextureStageState(stage, TSS_BUMPENVMAT00, Gfx_FloatBits(m[0]));
    d->SetTextureStageState(stage, TSS_BUMPENVMAT01, Gfx_FloatBits(m[1]));
    d->SetTextureStageState(stage, TSS_BUMPENVMAT10, Gfx_FloatBits(m[2]));
    d->SetTextureStageState(stage, TSS_BUMPENVMAT11, Gfx_FloatBits(m[3]));
    d->SetTextureStageState(stage, TSS_BUMPENVLSCALE, Gfx_FloatBits(kBumpLuminance));
    d->SetTextureStageState(stage, TSS_BUMPENVLOFFSET, Gfx_FloatBits(0.0f));
}

float Fraction(float v) { return v - std::floor(v); }

}  // namespace

std::vector<uint8_t> Water_BumpTexels(const uint8_t* pixels, int w, int h) {
    std::vector<uint8_t> out;
    if (!pixels || w <= 0 || h <= 0) return out;
    out.resize(static_cast<size_t>(w) * static_cast<size_t>(h) * 2);
    auto at = [&](int x, int y) {
        // Adding w first keeps the remainder positive: x = -1 becomes w - 1. This covers a step of
        // one beyond either edge, which is all the loop asks for.
        x = (x + w) % w;
        y = (y + h) % h;
        return pixels[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)];
    };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            size_t i = (static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 2;
            // The cast keeps the low 8 bits, which the signed format reads as -128 to 127: 10 - 20
            // is stored as 246 and read as -10, while 200 - 0 wraps to -56.
            out[i] = static_cast<uint8_t>(at(x - 1, y) - at(x + 1, y));
            out[i + 1] = static_cast<uint8_t>(at(x, y - 1) - at(x, y + 1));
        }
    return out;
}

// A rotation scaled by 0.04: time 0 gives 0.04 on the diagonal and 0 elsewhere, and a full turn
// takes 2 pi / 7, about 0.9 seconds.
void Water_BumpMatrix(float time, float out[4]) {
    const float a = kBumpSpin * time, c = std::cos(a), s = std::sin(a);
    out[0] = kBumpScale * c;
    out[1] = -kBumpScale * s;
    out[2] = kBumpScale * s;
    out[3] = kBumpScale * c;
}

void Water_Init() {
    // Releases what an earlier call made, so a repeated start does not leak. It must come before
    // s_water.device takes the new device, since the release test compares with the old one.
    Water_Shutdown();
    gWaterBumpOk = 0;
    gWaterShadersOn = 0;
    GfxDevice* d = Card_Device();
    if (!d) return;
    s_water.device = d;
    if (d->CreateVertexBuffer(kWaterVertexCount * kWaterVertexBytes, 0, kWaterTerrainFvf, POOL_MANAGED,
                              &gWaterVertexBuffer) != GFX_OK)
        gWaterVertexBuffer = nullptr;
    // Before any spoke picks its water, the first picture serves.
    const int art = gWaterArt >= 0 && gWaterArt < kWaterArtCount ? gWaterArt : 0;
    const std::string path = std::string("waterart/") + kWaterArtNames[art];
    gWaterSurfaceTexture = TextureFromFile(path.c_str(), FMT_A8R8G8B8);
    if (!gWaterSurfaceTexture) return;
    const Caps& caps = d->caps;
    // Provisional: the steps below clear it again when the bump format, the bump map or a shader
    // program is not available.
    gWaterShadersOn = caps.vertexShaderVersion >= kMinVertexShader && caps.pixelShaderVersion >= kMinPixelShader;
    if (API.card && API.card->d3d &&
        API.card->d3d->CheckDeviceFormat(API.adapterIndex, API.displayFormat, 0, false, FMT_V8U8) == GFX_OK)
        gWaterBumpOk = 1;
    // Both paths sample the bump map, so without its format neither stays on; the surface texture
    // is kept.
    if (!gWaterBumpOk) {
        gWaterShadersOn = 0;
        return;
    }
    s_water.bump = MakeBumpMap(d);
    if (!s_water.bump) {
        gWaterBumpOk = 0;
        gWaterShadersOn = 0;
        return;
    }
    // Just the shader path is lost here; gWaterBumpOk stays set for the fixed-function path.
    if (!MakeShaderSets(d)) gWaterShadersOn = 0;
}

void Water_Shutdown() {
    // Must run while the old pointers are still there to compare; afterwards gCardBoundTexture
    // would name a released texture.
    if (gCardBoundTexture && (gCardBoundTexture == gWaterSurfaceTexture || gCardBoundTexture == s_water.bump))
        gCardBoundTexture = nullptr;
    ReleaseAndClear(&gWaterSurfaceTexture);
    ReleaseAndClear(&s_water.bump);
    for (WaterShaderSet& set : s_water.set) {
        ReleaseAndClear(&set.vs);
        ReleaseAndClear(&set.ps);
        ReleaseAndClear(&set.decl);
    }
    ReleaseAndClear(&gWaterVertexBuffer);
    // Cleared last, because Ours would refuse the releases above without it.
    s_water.device = nullptr;
}

// The new texture is loaded before the old one is touched, so a failure changes nothing.
// gWaterShadersOn chooses the file and format, so Water_Init has to run first.
int Water_LoadSurfaceTexture(const char* first, const char* second) {
    GfxTexture* t = gWaterShadersOn ? TextureFromFile(first, FMT_A8R8G8B8) : TextureFromFile(second, FMT_R8G8B8);
    if (!t) return 0;
    if (gCardBoundTexture && gCardBoundTexture == gWaterSurfaceTexture) gCardBoundTexture = nullptr;
    ReleaseAndClear(&gWaterSurfaceTexture);
    gWaterSurfaceTexture = t;
    s_water.device = Card_Device();
    return 1;
}

void Water_Render(int variant, float time) {
    GfxDevice* d = Card_Device();
    if (!d) return;
    CardStateMirror& m = gCardState;
    MirrorState(&m.zWriteEnable, RS_ZWRITEENABLE, 1, false);
    MirrorState(&m.cullMode, RS_CULLMODE, CULL_NONE, false);
    MirrorState(&m.lighting, RS_LIGHTING, 0, false);
    MirrorState(&m.specularEnable, RS_SPECULARENABLE, 0, false);
    MirrorState(&m.zFunc, RS_ZFUNC, CMP_GREATER, false);
    MirrorState(&m.fogEnable, RS_FOGENABLE, 1, false);
    MirrorState(&m.alphaBlendEnable, RS_ALPHABLENDENABLE, 1, true);
    MirrorState(&m.alphaTestEnable, RS_ALPHATESTENABLE, 0, true);
    MirrorState(&m.srcBlend, RS_SRCBLEND, BLEND_SRCALPHA, true);
    MirrorState(&m.destBlend, RS_DESTBLEND, BLEND_INVSRCALPHA, true);

    d->SetFVF(variant == 1 ? kWaterTerrainFvf : kWaterModelFvf);
    d->SetTexture(0, s_water.bump);
    d->SetTexture(1, gWaterSurfaceTexture);
    gCardBoundTexture = s_water.bump;

    float bump[4];
    Water_BumpMatrix(time, bump);
    const float a = kBumpSpin * time, c = std::cos(a), s = std::sin(a);
    if (gWaterShadersOn) {
        const WaterShaderSet& set = s_water.set[variant == 1 ? 1 : 0];
        d->SetVertexDeclaration(set.decl);
        d->SetVertexShader(set.vs);
        d->SetPixelShader(set.ps);
        SetBumpStage(d, 1, bump);
        d->SetTextureStageState(1, TSS_TEXTURETRANSFORMFLAGS, 0);
        d->SetTextureStageState(1, TSS_TEXCOORDINDEX, 1);
        const float pixel[4] = {0.5f, 0.5f, 0.5f, 0.75f};
        d->SetPixelShaderConstantF(0, pixel, 1);
        // c2 to c7 hold until Water_SetShaderConstants writes its matrices over them; c8 stays as
        // set here. The rotation is that of the bump matrix at half its size.
        const float low[7][4] = {
            {kShaderBumpScale * c, -kShaderBumpScale * s, 0, 0},  // c2
            {kShaderBumpScale * s, kShaderBumpScale * c, 0, 0},   // c3
            {1, 0, 0, 0},                                         // c4
            {0, 1, 0, 0},                                         // c5
            {0, 0, 1, 0},                                         // c6
            {0.5f, 0.45f, 0.35f, 0},                              // c7
            {0.5f, 0.5f, 0, 0},                                   // c8
        };
        d->SetVertexShaderConstantF(2, &low[0][0], 7);
        const float fogStart = m.fogStart, fogEnd = m.fogEnd;
        // Whole units of scroll are dropped: at 50 seconds 0.024 * 50 = 1.2 becomes 0.2. The fog
        // reciprocal for 100 to 300 is 0.005, and equal ends give 0 in place of a division by
        // zero.
        const float high[4][4] = {
            {Fraction(kScrollU * time), Fraction(kScrollV * time), 0, 0},                   // c17
            {0, 1, 0, 0},                                                                   // c18
            {0.5f, 0.5f, 0.5f, 0},                                                          // c19
            {fogStart, fogEnd, fogEnd != fogStart ? 1.0f / (fogEnd - fogStart) : 0.0f, 0},  // c20
        };
        d->SetVertexShaderConstantF(17, &high[0][0], 4);
        d->SetTexture(2, s_water.bump);
        d->SetTextureStageState(2, TSS_TEXCOORDINDEX, 1);
        d->SetSamplerState(2, SAMP_MAGFILTER, TEXF_LINEAR);
        d->SetSamplerState(2, SAMP_MINFILTER, TEXF_LINEAR);
        // Read back from the device, so the camera transforms have to be set before Water_Render;
        // later changes do not reach the shader constants of this pass.
        d->GetTransform(TS_VIEW, &s_water.view);
        d->GetTransform(TS_PROJECTION, &s_water.projection);
        s_water.viewProjection = Shader_MatrixMultiply(s_water.view, s_water.projection);
        return;
    }
    // Fixed-function path: stage 0 uses the bump map to shift the coordinates at which stage 1
    // samples the surface, so the matrix goes on stage 0 here and on stage 1 with shaders.
    SetBumpStage(d, 0, bump);
    if (m.colorOp != TOP_BUMPENVMAPLUMINANCE) {
        m.colorOp = TOP_BUMPENVMAPLUMINANCE;
        d->SetTextureStageState(0, TSS_COLOROP, TOP_BUMPENVMAPLUMINANCE);
    }
    if (m.colorArg1 != TA_TEXTURE) {
        m.colorArg1 = TA_TEXTURE;
        d->SetTextureStageState(0, TSS_COLORARG1, TA_TEXTURE);
    }
    if (m.colorArg2 != TA_CURRENT) {
        m.colorArg2 = TA_CURRENT;
        d->SetTextureStageState(0, TSS_COLORARG2, TA_CURRENT);
    }
    d->SetTextureStageState(1, TSS_COLORARG1, TA_TEXTURE);
    d->SetTextureStageState(1, TSS_COLOROP, TOP_SELECTARG1);
}

void Water_SetShaderConstants(const Matrix4& world, const float eye[4]) {
    GfxDevice* d = Card_Device();
    if (!gWaterShadersOn || !d) return;
    float wvp[4][4], w[4][4], wv[4][4];
    // Row vectors multiply from the left, so the order is world, view, projection. The transposed
    // rows put one matrix column in each register, ready for a dot product with the vertex.
    Shader_TransposedRows(Shader_MatrixMultiply(world, s_water.viewProjection), wvp);
    Shader_TransposedRows(world, w);
    Shader_TransposedRows(Shader_MatrixMultiply(world, s_water.view), wv);
    // After the transpose rows 0 and 1 yield camera x and y, so these shrink to 0.8 while z is
    // kept: x = 10 becomes 8.
    for (int i = 0; i < 2; ++i)
        for (float& v : wv[i]) v *= kEyeRowScale;
    d->SetVertexShaderConstantF(4, &wvp[0][0], 4);
    d->SetVertexShaderConstantF(9, &w[0][0], 4);
    d->SetVertexShaderConstantF(0, &wv[0][0], 4);
    d->SetVertexShaderConstantF(13, eye, 1);
}

void Water_EndPass() { ModelShader_End(); }
