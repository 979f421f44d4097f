// The OpenGL device on the offscreen driver: what the card layer relies on, probed pixel
// by pixel.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "platform/gfx/gfx.h"
#include "platform/gfx/gl_program.h"
#include "platform/sys/sys.h"

using namespace plat;

namespace {

// Width and height differ, so mixing them up shows in the probes.
constexpr int kW = 64, kH = 48;

struct TVertex {  // pre-transformed: x, y, z, rhw, diffuse, specular, u, v
    float x, y, z, rhw;
    uint32_t diffuse, specular;
    float u, v;
};
// Names the fields of TVertex in their order; the two must change together, because the vertices
// are passed as raw bytes with a stride of 32.
constexpr uint32_t kFvfT = FVF_XYZRHW | FVF_DIFFUSE | FVF_SPECULAR | FVF_TEX1;

// Gives every test its own window, system and device in a known state: black picture, depth and
// stencil 0, no lighting, no culling, and a depth test that always passes. A test sets only the
// states it needs to differ, and nothing carries over to the next one.
class GfxDeviceTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A failed ASSERT leaves SetUp at once; gtest then skips the test body but still runs
        // TearDown.
        ASSERT_TRUE(Sys_Init()) << Sys_LastError();
        window = Window_Create("gfx-test", kW, kH, nullptr);
        ASSERT_NE(window, 0u);
        system = new GfxSystem(GfxSystem::OpenGL);
        PresentParams pp;
        pp.backBufferWidth = kW;
        pp.backBufferHeight = kH;
        ASSERT_EQ(system->CreateDevice(0, window, pp, &dev), GFX_OK);
        dev->SetViewport(Viewport{0, 0, kW, kH, 0, 1});
        dev->SetRenderState(RS_LIGHTING, 0);
        dev->SetRenderState(RS_CULLMODE, CULL_NONE);
        // With the depth test always passing, quads show in the order they are drawn, whatever
        // their z.
        dev->SetRenderState(RS_ZFUNC, CMP_ALWAYS);
        dev->SetFVF(kFvfT);
        // Depth is cleared to 0.0 because larger z is nearer here, which makes 0 the far end.
        dev->Clear(0, nullptr, CLEAR_TARGET | CLEAR_ZBUFFER | CLEAR_STENCIL, 0xFF000000u, 0.0f, 0);
    }
    void TearDown() override {
        // Taken down in reverse order of creation; the null checks cover a SetUp that stopped
        // halfway.
        if (dev) dev->Release();
        if (system) system->Release();
        Window_Destroy(window);
    }

    // The picture as 0x00RRGGBB.
    uint32_t Pixel(int x, int y) {
        // GetBackBuffer hands out a reference, which is given back below on every call.
        GfxSurface* bb = nullptr;
        dev->GetBackBuffer(0, &bb);
        LockedRect lr;
        EXPECT_EQ(bb->LockRect(&lr, nullptr, LOCK_READONLY), GFX_OK);
        // The pitch counts bytes, so the row is reached through a byte pointer first, and only
        // then is x counted in 32-bit pixels.
        uint32_t p = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(lr.bits) + y * lr.pitch)[x];
        bb->UnlockRect();
        bb->Release();
        // Drops the top byte, so expected colours are written without alpha.
        return p & 0xFFFFFFu;
    }

    // Draws a rectangle as a strip: top left, top right, bottom left, bottom right, with texture
    // coordinates from 0 to 1. z also serves as rhw, so depth is 1 / z: 0.5 lies at depth 2 and
    // 0.25 at depth 4. The default specular has alpha 255, which means no fog.
    void Quad(float x0, float y0, float x1, float y1, float z, uint32_t diffuse, uint32_t specular = 0xFFFFFFFFu) {
        TVertex v[4] = {{x0, y0, z, z, diffuse, specular, 0, 0},
                        {x1, y0, z, z, diffuse, specular, 1, 0},
                        {x0, y1, z, z, diffuse, specular, 0, 1},
                        {x1, y1, z, z, diffuse, specular, 1, 1}};
        ASSERT_EQ(dev->DrawPrimitiveUP(PT_TRIANGLESTRIP, 2, v, sizeof(TVertex)), GFX_OK);
    }

    // The pointers start out null so that TearDown can tell what was made.
    WindowHandle window = 0;
    GfxSystem* system = nullptr;
    GfxDevice* dev = nullptr;
};

TEST_F(GfxDeviceTest, PretransformedQuadLandsOnExactPixels) {
    // Pixel centres sit on integers: a quad from 10 to 20 covers pixels 10..19.
    Quad(10, 10, 20, 20, 0.5f, 0xFFFFFFFFu);
    struct Probe {
        int x, y;
        uint32_t expected;
    } probes[] = {{10, 10, 0xFFFFFF}, {19, 19, 0xFFFFFF}, {9, 10, 0}, {10, 9, 0}, {20, 15, 0}, {15, 20, 0}};
    for (const Probe& p : probes) EXPECT_EQ(Pixel(p.x, p.y), p.expected) << p.x << "," << p.y;
}

// The road of the screen effects: a picture drawn into a texture target with pre-transformed
// quads, then drawn onto the back buffer as an image over the whole screen and as a small
// image of a part of it, keeps every pixel where the top-left rule puts it. A quad from
// (x0, y0) to (x1, y1) covers pixels x0..x1-1 and y0..y1-1, on the texture as on the back
// buffer: the first and last rows and columns are drawn, and nothing lands one row or
// column low or high. The images map texel centres onto pixel centres, as the card's do.
TEST_F(GfxDeviceTest, APictureDrawnThroughATextureTargetKeepsEveryEdgePixel) {
    // Plain 0x00RRGGBB values, as Pixel returns them; the draws and clears add the opaque alpha.
    constexpr uint32_t kRed = 0xFF0000, kBlue = 0x0000FF, kGreen = 0x00FF00, kWhite = 0xFFFFFF;
    GfxTexture* target = nullptr;
    ASSERT_EQ(dev->CreateTexture(kW, kH, 1, USAGE_RENDERTARGET, FMT_X8R8G8B8, POOL_DEFAULT, &target), GFX_OK);
    GfxSurface* surface = nullptr;
    ASSERT_EQ(target->GetSurfaceLevel(0, &surface), GFX_OK);
    GfxSurface* backBuffer = nullptr;
    ASSERT_EQ(dev->GetBackBuffer(0, &backBuffer), GFX_OK);

    // Into the texture: blue over the whole target (red beneath), a green square.
    ASSERT_EQ(dev->SetRenderTarget(0, surface), GFX_OK);
    // Red at any probe later on would mean that the blue quad missed a row or column of the
    // texture.
    dev->Clear(0, nullptr, CLEAR_TARGET, 0xFF000000u | kRed, 0.0f, 0);
    dev->SetTexture(0, nullptr);
    Quad(0, 0, kW, kH, 0.5f, 0xFF000000u | kBlue);
    Quad(10, 10, 20, 20, 0.5f, 0xFF000000u | kGreen);

    // Onto the back buffer (white beneath): the texture texel for pixel, then its green
    // square alone at (40, 30).
    ASSERT_EQ(dev->SetRenderTarget(0, backBuffer), GFX_OK);
    // White plays the part red had in the texture: it shows wherever an image fails to cover the
    // back buffer.
    dev->Clear(0, nullptr, CLEAR_TARGET, 0xFF000000u | kWhite, 0.0f, 0);
    dev->SetTexture(0, target);
    // Takes the texture colour alone, so the vertex colour can't tint the result.
    dev->SetTextureStageState(0, TSS_COLOROP, TOP_SELECTARG1);
    dev->SetTextureStageState(0, TSS_COLORARG1, TA_TEXTURE);
    // Draws the w by h part of the texture at (sx, sy) to (x, y) at its own size. The coordinates
    // start half a texel in, because pixel centres sit on integers. For sx = 10 and w = 10, u runs
    // from 10.5 / 64 to 20 / 64: the first pixel reads at 10.5, the centre of texel 10, and the
    // tenth at 10.5 + 9 x 0.95 = 19.05, still inside texel 19.
    auto image = [&](float x, float y, float sx, float sy, float w, float h) {
        const float u0 = (sx + 0.5f) / kW, u1 = (sx + w) / kW, v0 = (sy + 0.5f) / kH, v1 = (sy + h) / kH;
        TVertex v[4] = {{x, y, 0.5f, 0.5f, 0xFFFFFFFFu, 0xFFFFFFFFu, u0, v0},
                        {x + w, y, 0.5f, 0.5f, 0xFFFFFFFFu, 0xFFFFFFFFu, u1, v0},
                        {x, y + h, 0.5f, 0.5f, 0xFFFFFFFFu, 0xFFFFFFFFu, u0, v1},
                        {x + w, y + h, 0.5f, 0.5f, 0xFFFFFFFFu, 0xFFFFFFFFu, u1, v1}};
        ASSERT_EQ(dev->DrawPrimitiveUP(PT_TRIANGLESTRIP, 2, v, sizeof(TVertex)), GFX_OK);
    };
    image(0, 0, 0, 0, kW, kH);
    // Drawn second, since it has to lie on top of the full picture.
    image(40, 30, 10, 10, 10, 10);
    dev->SetTexture(0, nullptr);

    // The probes come in pairs around each edge: the last pixel inside has one colour and the
    // first one outside another, so a shift by a single pixel fails.
    struct Probe {
        int x, y;
        uint32_t expected;
    } probes[] = {
        // The whole picture's corners and edges.
        {0, 0, kBlue}, {kW - 1, 0, kBlue}, {0, kH - 1, kBlue}, {kW - 1, kH - 1, kBlue},
        {kW / 2, 0, kBlue}, {0, kH / 2, kBlue}, {kW / 2, kH - 1, kBlue}, {kW - 1, kH / 2, kBlue},
        // The square drawn into the texture: pixels 10..19.
        {10, 10, kGreen}, {19, 10, kGreen}, {10, 19, kGreen}, {19, 19, kGreen},
        {9, 15, kBlue}, {20, 15, kBlue}, {15, 9, kBlue}, {15, 20, kBlue},
        // The square's image at (40, 30): pixels 40..49 and 30..39.
        {40, 30, kGreen}, {49, 30, kGreen}, {40, 39, kGreen}, {49, 39, kGreen},
        {39, 35, kBlue}, {50, 35, kBlue}, {45, 29, kBlue}, {45, 40, kBlue}};
    for (const Probe& p : probes) EXPECT_EQ(Pixel(p.x, p.y), p.expected) << "at " << p.x << "," << p.y;
    backBuffer->Release();
    surface->Release();
    // A count of 0 shows that no reference to the target is left once its surface is released and
    // stage 0 is unbound.
    EXPECT_EQ(target->Release(), 0u);
}

TEST_F(GfxDeviceTest, ReversedDepthKeepsTheNearerSurface) {
    // Greater z wins: 0.5 is depth 2, 0.25 is depth 4 and 0.75 about depth 1.33.
    dev->SetRenderState(RS_ZFUNC, CMP_GREATEREQUAL);
    Quad(0, 0, 32, 32, 0.5f, 0xFFFF0000u);   // depth 2
    Quad(0, 0, 32, 32, 0.25f, 0xFF00FF00u);  // farther: hidden
    EXPECT_EQ(Pixel(5, 5), 0xFF0000u);
    Quad(0, 0, 16, 16, 0.75f, 0xFF0000FFu);  // nearer: drawn
    EXPECT_EQ(Pixel(5, 5), 0x0000FFu);
    // Outside the 16-pixel square the first quad is still there, so the farther one was rejected
    // over its whole area.
    EXPECT_EQ(Pixel(20, 20), 0xFF0000u);
    // A cleared depth of 0.0 is the far value: anything in front passes.
    dev->Clear(0, nullptr, CLEAR_ZBUFFER, 0, 0.0f, 0);
    // At depth 100 this would lose against the 0.5 and 0.75 drawn before; it passes only because
    // the clear put the depth back to 0.0.
    Quad(0, 0, 32, 32, 0.01f, 0xFF00FF00u);
    EXPECT_EQ(Pixel(5, 5), 0x00FF00u);
}

TEST_F(GfxDeviceTest, FogComesFromTheSpecularAlphaOfScreenVertices) {
    dev->SetRenderState(RS_FOGENABLE, 1);
    // Linear fog is set, yet the three quads share one z and differ only in specular alpha, so any
    // difference between them comes from that alpha.
    dev->SetRenderState(RS_FOGVERTEXMODE, FOG_LINEAR);
    dev->SetRenderState(RS_FOGCOLOR, 0xFF0000FFu);
    Quad(0, 0, 10, 10, 0.5f, 0xFFFFFFFFu, 0x00FFFFFFu);  // alpha 0: full fog
    Quad(10, 0, 20, 10, 0.5f, 0xFFFFFFFFu, 0xFFFFFFFFu);  // alpha 255: no fog
    Quad(20, 0, 30, 10, 0.5f, 0xFFFFFFFFu, 0x80FFFFFFu);  // half
    EXPECT_EQ(Pixel(5, 5), 0x0000FFu);
    EXPECT_EQ(Pixel(15, 5), 0xFFFFFFu);
    uint32_t half = Pixel(25, 5);
    // Red is in the white vertex but not in the blue fog, so it is scaled by 128 / 255 and comes
    // out near 128. Blue is full in both and stays at 255 at any mix.
    EXPECT_NEAR(static_cast<int>(half >> 16), 128, 2);
    EXPECT_EQ(half & 0xFF, 0xFFu);
    dev->SetRenderState(RS_FOGENABLE, 0);
    // The same fully fogged vertices again: with fog off their specular alpha has no effect.
    Quad(0, 0, 10, 10, 0.5f, 0xFFFFFFFFu, 0x00FFFFFFu);
    EXPECT_EQ(Pixel(5, 5), 0xFFFFFFu);
}

TEST_F(GfxDeviceTest, NullTextureSamplesOpaqueWhite) {
    // Colour and alpha are both the product of texture and diffuse, so only a texture reading of
    // 1.0 in every channel returns the diffuse colour unchanged.
    dev->SetTexture(0, nullptr);
    dev->SetTextureStageState(0, TSS_COLOROP, TOP_MODULATE);
    dev->SetTextureStageState(0, TSS_COLORARG1, TA_TEXTURE);
    dev->SetTextureStageState(0, TSS_COLORARG2, TA_DIFFUSE);
    dev->SetTextureStageState(0, TSS_ALPHAOP, TOP_MODULATE);
    dev->SetRenderState(RS_ALPHATESTENABLE, 1);
    dev->SetRenderState(RS_ALPHAFUNC, CMP_GREATEREQUAL);
    // Passes alpha 255 only. The diffuse alpha is 255, so a texture alpha below 1.0 would lower
    // the product and discard the quad.
    dev->SetRenderState(RS_ALPHAREF, 255);
    Quad(0, 0, 10, 10, 0.5f, 0xFFC08040u);
    EXPECT_EQ(Pixel(3, 3), 0xC08040u);
}

// Each layer of an array texture on stage 0 shows where the vertices name it, and vertices
// without a layer sample layer 0; bad sizes and layer counts are refused.
TEST_F(GfxDeviceTest, ArrayTextureLayersAreSampledByTheVerticesLayer) {
    // TVertex with a third texture coordinate that names the layer.
    struct LVertex {
        float x, y, z, rhw;
        uint32_t diffuse, specular;
        float u, v, layer;
    };
    // Nine fields of 4 bytes make 36; the draw below passes this size as its stride, so format and
    // struct have to agree.
    EXPECT_EQ(Gfx_FvfStride(kFvfT | FVF_TEX0_LAYER), static_cast<int>(sizeof(LVertex)));
    GfxTexture* bad = nullptr;
    // No layers at all and a width of zero are both refused.
    EXPECT_EQ(dev->CreateTextureArray(4, 4, 0, FMT_A8R8G8B8, POOL_MANAGED, &bad), GFXERR_INVALIDCALL);
    EXPECT_EQ(dev->CreateTextureArray(0, 4, 2, FMT_A8R8G8B8, POOL_MANAGED, &bad), GFXERR_INVALIDCALL);
    GfxTexture* t = nullptr;
    ASSERT_EQ(dev->CreateTextureArray(4, 4, 3, FMT_A8R8G8B8, POOL_MANAGED, &t), GFX_OK);
    EXPECT_TRUE(t->isArray());
    EXPECT_EQ(t->layerCount(), 3);
    EXPECT_EQ(t->levelCount(), 1);
    // Layers are numbered 0 to 2, so 3 is one past the end.
    EXPECT_EQ(t->LockLayerRect(3, nullptr, nullptr, 0), GFXERR_INVALIDCALL);
    const uint32_t colours[3] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu};
    for (int layer = 0; layer < 3; ++layer) {
        LockedRect lr;
        ASSERT_EQ(t->LockLayerRect(layer, &lr, nullptr, 0), GFX_OK);
        // Rows are stepped by the pitch, which may be larger than four texels.
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
                reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(lr.bits) + y * lr.pitch)[x] = colours[layer];
        ASSERT_EQ(t->UnlockLayerRect(layer), GFX_OK);
    }
    dev->SetTexture(0, t);
    dev->SetTextureStageState(0, TSS_COLOROP, TOP_SELECTARG1);
    dev->SetTextureStageState(0, TSS_COLORARG1, TA_TEXTURE);
    // The vertex format changes together with the vertex type; 36-byte vertices read as TVertex
    // would be out of step from the second one on.
    dev->SetFVF(kFvfT | FVF_TEX0_LAYER);
    for (int layer = 0; layer < 3; ++layer) {
        // Layer n lands on pixels 10n to 10n + 9, which puts the probes at x = 5, 15 and 25 in the
        // middle of layers 0, 1 and 2.
        const float x0 = 10.0f * static_cast<float>(layer), x1 = x0 + 10.0f, l = static_cast<float>(layer);
        LVertex v[4] = {{x0, 0, 0.5f, 0.5f, 0xFFFFFFFFu, 0xFFFFFFFFu, 0, 0, l},
                        {x1, 0, 0.5f, 0.5f, 0xFFFFFFFFu, 0xFFFFFFFFu, 1, 0, l},
                        {x0, 10, 0.5f, 0.5f, 0xFFFFFFFFu, 0xFFFFFFFFu, 0, 1, l},
                        {x1, 10, 0.5f, 0.5f, 0xFFFFFFFFu, 0xFFFFFFFFu, 1, 1, l}};
        ASSERT_EQ(dev->DrawPrimitiveUP(PT_TRIANGLESTRIP, 2, v, sizeof(LVertex)), GFX_OK);
    }
    // Back to the plain format with the array texture still bound, so the next quad samples it
    // without naming a layer.
    dev->SetFVF(kFvfT);
    Quad(0, 20, 10, 30, 0.5f, 0xFFFFFFFFu);
    EXPECT_EQ(Pixel(5, 5), 0xFF0000u);
    EXPECT_EQ(Pixel(15, 5), 0x00FF00u);
    EXPECT_EQ(Pixel(25, 5), 0x0000FFu);
    EXPECT_EQ(Pixel(5, 25), 0xFF0000u) << "no layer in the vertices: layer 0";
    dev->SetTexture(0, nullptr);
    EXPECT_EQ(t->Release(), 0u);
}

TEST_F(GfxDeviceTest, BackBufferHasNoAlpha) {
    // DESTALPHA blending reads 1.0: source x SRCALPHA + dest x DESTALPHA = src*0 + dest*1.
    Quad(0, 0, 10, 10, 0.5f, 0xFF204060u);
    // Switched on after the first quad, which therefore lands with its own colour.
    dev->SetRenderState(RS_ALPHABLENDENABLE, 1);
    dev->SetRenderState(RS_SRCBLEND, BLEND_SRCALPHA);
    dev->SetRenderState(RS_DESTBLEND, BLEND_DESTALPHA);
    dev->SetTextureStageState(0, TSS_ALPHAOP, TOP_SELECTARG2);  // alpha from the vertex
    // White with alpha 0 adds nothing, and the old colour is kept in full only if destination
    // alpha reads 1.0; a smaller value would darken 0x204060.
    Quad(0, 0, 10, 10, 0.5f, 0x00FFFFFFu);
    EXPECT_EQ(Pixel(4, 4), 0x204060u);
}

// One format with a sample texel. The bytes stand in memory order, low byte first, so {0x1F, 0xF8}
// is the 16-bit value 0xF81F. There must be as many bytes as Gfx_FormatBytes gives for the format,
// because that many are copied from the vector.
struct FormatCase {
    Format format;
    std::vector<uint8_t> texel;  // one texel in the format's bytes
    uint32_t drawn;              // its colour on a black screen, 0xRRGGBB (alpha-blended)
};

TEST_F(GfxDeviceTest, TextureLocksRoundTripInEveryFormat) {
    const FormatCase cases[] = {
        {FMT_R5G6B5, {0x1F, 0xF8}, 0xFF00FF},        // 0xF81F: red 31, green 0, blue 31
        {FMT_X1R5G5B5, {0x1F, 0x7C}, 0xFF00FF},      // x1 red 31 blue 31
        {FMT_A1R5G5B5, {0xE0, 0x03}, 0x000000},      // green, alpha 0: blended away
        {FMT_A1R5G5B5, {0xE0, 0x83}, 0x00FF00},      // green, alpha 1
        {FMT_A4R4G4B4, {0x0F, 0xF0}, 0x0000FF},      // 0xF00F: alpha 15, blue 15
        {FMT_R8G8B8, {0x30, 0x20, 0x10}, 0x102030},  // blue, green, red bytes
        {FMT_A8R8G8B8, {0x30, 0x20, 0x10, 0xFF}, 0x102030},
        {FMT_X8R8G8B8, {0x30, 0x20, 0x10, 0x00}, 0x102030},
        {FMT_V8U8, {0x7F, 0x80}, 0xFF00FF},  // u = +1, v = -1; no third channel reads 1
    };
    // Blending by the texture's alpha makes that alpha visible: a format without an alpha channel
    // has to read as opaque. The X8R8G8B8 case holds 0x00 in its unused byte and must still be
    // drawn at full strength.
    dev->SetRenderState(RS_ALPHABLENDENABLE, 1);
    dev->SetRenderState(RS_SRCBLEND, BLEND_SRCALPHA);
    dev->SetRenderState(RS_DESTBLEND, BLEND_INVSRCALPHA);
    dev->SetTextureStageState(0, TSS_COLOROP, TOP_SELECTARG1);
    dev->SetTextureStageState(0, TSS_ALPHAOP, TOP_SELECTARG1);
    // Gives each case its own 8-pixel cell, eight to a row, with a 6-pixel quad inside. Slot 8,
    // the ninth case, starts at (0, 8), and the probe at +3 falls inside the quad.
    int slot = 0;
    for (const FormatCase& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.format));
        GfxTexture* tex = nullptr;
        ASSERT_EQ(dev->CreateTexture(3, 2, 1, 0, c.format, POOL_MANAGED, &tex), GFX_OK);
        int bpp = Gfx_FormatBytes(c.format);
        LockedRect lr;
        ASSERT_EQ(tex->LockRect(0, &lr, nullptr, LOCK_DISCARD), GFX_OK);
        // Three texels can be narrower than a stored row, so the pitch is a lower bound check and
        // not an exact one.
        EXPECT_GE(lr.pitch, 3 * bpp);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x)
                std::memcpy(static_cast<uint8_t*>(lr.bits) + y * lr.pitch + x * bpp, c.texel.data(), static_cast<size_t>(bpp));
        ASSERT_EQ(tex->UnlockRect(0), GFX_OK);
        // Locks again after the unlock and compares the last texel of both rows, where a wrong
        // pitch or texel size would show.
        ASSERT_EQ(tex->LockRect(0, &lr, nullptr, LOCK_READONLY), GFX_OK);
        for (int y = 0; y < 2; ++y)
            EXPECT_EQ(std::memcmp(static_cast<uint8_t*>(lr.bits) + y * lr.pitch + 2 * bpp, c.texel.data(), static_cast<size_t>(bpp)), 0);
        tex->UnlockRect(0);
        dev->SetTexture(0, tex);
        float x0 = static_cast<float>((slot % 8) * 8), y0 = static_cast<float>((slot / 8) * 8);
        Quad(x0, y0, x0 + 6, y0 + 6, 0.5f, 0xFFFFFFFFu);
        // Unbound before it is released at the end of the turn.
        dev->SetTexture(0, nullptr);
        EXPECT_EQ(Pixel(static_cast<int>(x0) + 3, static_cast<int>(y0) + 3), c.drawn);
        tex->Release();
        ++slot;
    }
}

TEST_F(GfxDeviceTest, StencilIncrementsAndDecrementsOneAndTwoSided) {
    // Makes the stencil visible. It keeps the stencil values, so several calls can follow one
    // another on the same counts, but it leaves colour writes on and two-sided mode off; a later
    // counting pass has to set both again.
    auto countIs = [&](uint32_t value, uint32_t colour) {
        // Paints `colour` where the stencil equals `value`.
        dev->SetRenderState(RS_TWOSIDEDSTENCILMODE, 0);
        dev->SetRenderState(RS_STENCILFUNC, CMP_EQUAL);
        dev->SetRenderState(RS_STENCILREF, value);
        dev->SetRenderState(RS_STENCILPASS, STENCILOP_KEEP);
        dev->SetRenderState(RS_COLORWRITEENABLE, 0xF);
        Quad(0, 0, kW, kH, 0.5f, colour);
    };
    dev->SetRenderState(RS_STENCILENABLE, 1);
    // The counting quads change only the stencil, and the picture stays black until countIs paints
    // it.
    dev->SetRenderState(RS_COLORWRITEENABLE, 0);
    dev->SetRenderState(RS_STENCILFUNC, CMP_ALWAYS);
    dev->SetRenderState(RS_STENCILPASS, STENCILOP_INCR);
    Quad(0, 0, 20, 20, 0.5f, 0xFFFFFFFFu);
    Quad(10, 0, 30, 20, 0.5f, 0xFFFFFFFFu);
    dev->SetRenderState(RS_STENCILPASS, STENCILOP_DECR);
    // After the two increments, x 0..9 holds 1, 10..19 holds 2 and 20..29 holds 1. This decrement
    // covers 25..39: 25..29 falls to 0, and 30..39 goes from 0 to 255.
    Quad(25, 0, 40, 20, 0.5f, 0xFFFFFFFFu);
    countIs(2, 0xFFFF0000u);
    countIs(1, 0xFF00FF00u);
    countIs(255, 0xFF0000FFu);  // decrement wraps below zero
    // The probes at x = 15, 5 and 35 stand for the counts 2, 1 and 255.
    EXPECT_EQ(Pixel(15, 5), 0xFF0000u);
    EXPECT_EQ(Pixel(5, 5), 0x00FF00u);
    EXPECT_EQ(Pixel(35, 5), 0x0000FFu);

    // Two-sided: clockwise faces increment, counter-clockwise faces decrement, in one draw.
    dev->Clear(0, nullptr, CLEAR_TARGET | CLEAR_STENCIL, 0xFF000000u, 0, 0);
    // countIs turned colour writes back on, so they go off again for the second count.
    dev->SetRenderState(RS_COLORWRITEENABLE, 0);
    dev->SetRenderState(RS_STENCILFUNC, CMP_ALWAYS);
    dev->SetRenderState(RS_TWOSIDEDSTENCILMODE, 1);
    dev->SetRenderState(RS_STENCILPASS, STENCILOP_INCR);
    // In two-sided mode the counter-clockwise faces have their own compare and pass settings,
    // while the plain ones serve the clockwise faces.
    dev->SetRenderState(RS_CCW_STENCILFUNC, CMP_ALWAYS);
    dev->SetRenderState(RS_CCW_STENCILPASS, STENCILOP_DECR);
    auto tri = [&](float x0, float y0, float x1, float y1, float x2, float y2) {
        TVertex v[3] = {{x0, y0, 0.5f, 0.5f, 0xFFFFFFFFu, 0xFFFFFFFFu, 0, 0},
                        {x1, y1, 0.5f, 0.5f, 0xFFFFFFFFu, 0xFFFFFFFFu, 0, 0},
                        {x2, y2, 0.5f, 0.5f, 0xFFFFFFFFu, 0xFFFFFFFFu, 0, 0}};
        dev->DrawPrimitiveUP(PT_TRIANGLELIST, 1, v, sizeof(TVertex));
    };
    tri(0, 0, 30, 0, 0, 30);   // clockwise on screen (y down)
    tri(40, 0, 40, 30, 60, 0);  // counter-clockwise
    countIs(1, 0xFFFF0000u);
    // One decrement from the cleared 0 wraps to 255.
    countIs(255, 0xFF00FF00u);
    EXPECT_EQ(Pixel(3, 3), 0xFF0000u);
    EXPECT_EQ(Pixel(43, 3), 0x00FF00u);
}

TEST_F(GfxDeviceTest, CullModeFollowsScreenWinding) {
    auto tri = [&](float x0, float y0, float x1, float y1, float x2, float y2) {
        TVertex v[3] = {{x0, y0, 0.5f, 0.5f, 0xFFFFFFFFu, 0xFFFFFFFFu, 0, 0},
                        {x1, y1, 0.5f, 0.5f, 0xFFFFFFFFu, 0xFFFFFFFFu, 0, 0},
                        {x2, y2, 0.5f, 0.5f, 0xFFFFFFFFu, 0xFFFFFFFFu, 0, 0}};
        dev->DrawPrimitiveUP(PT_TRIANGLELIST, 1, v, sizeof(TVertex));
    };
    // The mode names the winding that is thrown away, not the one that is kept.
    dev->SetRenderState(RS_CULLMODE, CULL_CCW);
    tri(0, 0, 20, 0, 0, 20);   // clockwise: drawn
    tri(30, 0, 30, 20, 50, 0);  // counter-clockwise: culled
    EXPECT_EQ(Pixel(3, 3), 0xFFFFFFu);
    EXPECT_EQ(Pixel(33, 3), 0u);
    dev->SetRenderState(RS_CULLMODE, CULL_CW);
    // The triangle that vanished before now shows, so its winding was what removed it and not its
    // position.
    tri(30, 0, 30, 20, 50, 0);
    EXPECT_EQ(Pixel(33, 3), 0xFFFFFFu);
}

// A unit cube at distance 6 in front of the camera, lit by one point light on the view
// axis: the front face's corners are symmetric to the light, so the face is flat-coloured
// and must equal the fixed-function formula.
TEST_F(GfxDeviceTest, LitCubeMatchesTheLightingFormula) {
    // The fields follow the order of FVF_XYZ, FVF_NORMAL and FVF_TEX1, the format set before the
    // draw.
    struct NVertex {
        float x, y, z, nx, ny, nz, u, v;
    };
    const float zf = 5.0f;  // front face plane (camera at the origin looking down +z)
    std::vector<NVertex> verts;
    // Adds one face as two triangles with no shared vertices. A corner is the cube's centre plus
    // the normal, plus or minus the two edge axes: for n = (0, 0, -1), a = X and b = Y the first
    // corner is (-1, -1, 5). Six faces make 36 vertices, or 12 triangles.
    auto face = [&](const float n[3], const float a[3], const float b[3]) {
        // The face of the cube centred at (0, 0, 6) with half size 1 whose normal is n.
        const float s[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
        NVertex c[4];
        for (int i = 0; i < 4; ++i) {
            float p[3];
            for (int k = 0; k < 3; ++k) p[k] = (k == 2 ? 6.0f : 0.0f) + n[k] + s[i][0] * a[k] + s[i][1] * b[k];
            c[i] = {p[0], p[1], p[2], n[0], n[1], n[2], 0, 0};
        }
        for (int i : {0, 1, 2, 0, 2, 3}) verts.push_back(c[i]);
    };
    const float X[3] = {1, 0, 0}, Y[3] = {0, 1, 0}, Z[3] = {0, 0, 1};
    const float nX[3] = {-1, 0, 0}, nY[3] = {0, -1, 0}, nZ[3] = {0, 0, -1};
    face(nZ, X, Y);  // the front face, towards the camera
    face(Z, X, Y);
    face(X, Y, Z);
    face(nX, Y, Z);
    face(Y, Z, X);
    face(nY, Z, X);

    Matrix4 proj{};
    // Everything not set below has to be zero.
    std::memset(proj.m, 0, sizeof proj.m);
    const float zoom = 1.3f;
    // Clip w is the view z and clip z is 1, so depth is 1 / z: 0.2 on the front face at 5 and
    // about 0.14 on the back face at 7. A front corner lands 1 x (2 / 1.3) / 5 x 32, about 9.8
    // pixels, from the centre; the aspect factor gives the same distance vertically.
    proj.m[0][0] = 2 / zoom;
    proj.m[1][1] = 2 * (static_cast<float>(kW) / kH) / zoom;
    proj.m[2][3] = 1;
    proj.m[3][2] = 1;
    dev->SetTransform(TS_WORLD, Matrix4{});
    dev->SetTransform(TS_VIEW, Matrix4{});
    dev->SetTransform(TS_PROJECTION, proj);
    Material mat;
    mat.diffuse = {0.8f, 0.6f, 0.4f, 1};
    mat.ambient = {1, 1, 1, 1};
    dev->SetMaterial(mat);
    // The 0x10 in each channel is the 16 / 255 term of the formula below.
    dev->SetRenderState(RS_AMBIENT, 0xFF101010u);
    Light light;
    light.type = LIGHT_POINT;
    light.position = {0, 0, 0};
    light.diffuse = {1.0f, 0.9f, 0.8f, 1};
    light.ambient = {0.05f, 0.05f, 0.05f, 1};
    // Far beyond the corners, which lie about 5.2 away, so range doesn't cut the light off.
    light.range = 100;
    light.attenuation0 = 0.2f;
    light.attenuation1 = 0.05f;
    light.attenuation2 = 0.01f;
    dev->SetLight(0, light);
    dev->LightEnable(0, true);
    dev->SetRenderState(RS_LIGHTING, 1);
    // Opposite faces are built with the same edge axes, so their winding doesn't tell inside from
    // outside. Culling stays off, and the depth test picks the front face.
    dev->SetRenderState(RS_CULLMODE, CULL_NONE);
    dev->SetRenderState(RS_ZFUNC, CMP_GREATEREQUAL);
    dev->SetTexture(0, nullptr);
    dev->SetFVF(FVF_XYZ | FVF_NORMAL | FVF_TEX1);
    ASSERT_EQ(dev->DrawPrimitiveUP(PT_TRIANGLELIST, static_cast<uint32_t>(verts.size() / 3), verts.data(), sizeof(NVertex)),
              GFX_OK);

    // The formula at a front corner (1, 1, 5): N = (0, 0, -1).
    float lx = 0 - 1.0f, ly = 0 - 1.0f, lz = 0 - zf;
    // The distance is the root of 27, about 5.196. That makes ndotl about 0.962 and the
    // attenuation 1 / (0.2 + 0.26 + 0.27), about 1.37.
    float d = std::sqrt(lx * lx + ly * ly + lz * lz);
    float ndotl = (-lz) / d;
    float att = 1.0f / (light.attenuation0 + light.attenuation1 * d + light.attenuation2 * d * d);
    const float ldif[3] = {1.0f, 0.9f, 0.8f}, mdif[3] = {0.8f, 0.6f, 0.4f};
    uint32_t expected = 0;
    for (int c = 0; c < 3; ++c) {
        // Scene ambient, light ambient and diffuse are summed; the material's ambient is 1 and
        // drops out. Red reaches about 1.19 and is clamped to 1, green is 0.843 and blue 0.553, so
        // the expected colour is about (255, 215, 141).
        float v = 16.0f / 255.0f + att * 0.05f + att * ndotl * ldif[c] * mdif[c];
        v = std::fmin(1.0f, v);
        // Shifting before adding puts red, the first channel, in the highest place, as in Pixel's
        // result.
        expected = expected << 8 | static_cast<uint32_t>(std::lround(v * 255.0f));
    }
    // Probe points inside the front face's image: the centre and near two corners.
    const int probes[][2] = {{kW / 2, kH / 2}, {kW / 2 - 4, kH / 2 - 4}, {kW / 2 + 4, kH / 2 + 5}};
    // These points are at most 5 pixels from the centre, well within the 9.8 the face reaches. The
    // corners share one colour, so the points between them must show it too; 2 steps per channel
    // allow for rounding.
    for (const auto& p : probes) {
        uint32_t got = Pixel(p[0], p[1]);
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(static_cast<int>((got >> (16 - 8 * c)) & 255), static_cast<int>((expected >> (16 - 8 * c)) & 255), 2)
                << "probe " << p[0] << "," << p[1] << " channel " << c;
    }
    // Outside the cube stays clear.
    EXPECT_EQ(Pixel(1, 1), 0u);
}

TEST_F(GfxDeviceTest, InjectedLossLastsUntilReset) {
    EXPECT_EQ(dev->Present(nullptr, nullptr), GFX_OK);
    Gfx_InjectDeviceLoss();
    // The loss shows in Present's result. TestCooperativeLevel then answers that a reset is due,
    // and a second Present fails as well, so asking doesn't clear the loss.
    EXPECT_EQ(dev->Present(nullptr, nullptr), GFXERR_DEVICELOST);
    EXPECT_EQ(dev->TestCooperativeLevel(), GFXERR_DEVICENOTRESET);
    EXPECT_EQ(dev->Present(nullptr, nullptr), GFXERR_DEVICELOST);
    // A reset needs every default-pool resource released first.
    GfxBuffer* vb = nullptr;
    ASSERT_EQ(dev->CreateVertexBuffer(64, USAGE_DYNAMIC, FVF_XYZ, POOL_DEFAULT, &vb), GFX_OK);
    // Copied from the live device, so the reset asks for the same back buffer.
    PresentParams pp = dev->params;
    // Refused while the default-pool buffer exists. The refusal isn't final: the same parameters
    // work once the buffer is released.
    EXPECT_EQ(dev->Reset(pp), GFXERR_INVALIDCALL);
    EXPECT_EQ(vb->Release(), 0u);
    EXPECT_EQ(dev->Reset(pp), GFX_OK);
    EXPECT_EQ(dev->TestCooperativeLevel(), GFX_OK);
    EXPECT_EQ(dev->Present(nullptr, nullptr), GFX_OK);
}

TEST_F(GfxDeviceTest, FramesPlayedWithoutDrawingKeepTheLastPicture) {
    Quad(0, 0, 16, 16, 0.5f, 0xFFFF0000u);
    // The red square is presented first, as the picture that has to survive.
    ASSERT_EQ(dev->Present(nullptr, nullptr), GFX_OK);
    // While drawing is off, Clear and draw calls are dropped, yet Quad's own check and Present
    // still get GFX_OK, so a caller needn't treat such frames differently.
    dev->SetDrawing(false);
    dev->Clear(0, nullptr, CLEAR_TARGET, 0xFF0000FFu, 0.0f, 0);
    Quad(16, 16, 32, 32, 0.5f, 0xFF00FF00u);
    EXPECT_EQ(dev->Present(nullptr, nullptr), GFX_OK);
    EXPECT_EQ(Pixel(5, 5), 0xFF0000u) << "the clear is discarded";
    EXPECT_EQ(Pixel(20, 20), 0u) << "the draw is discarded";
    // The same clear and quad take effect once drawing is on again, which shows that the switch
    // alone held them back.
    dev->SetDrawing(true);
    dev->Clear(0, nullptr, CLEAR_TARGET, 0xFF0000FFu, 0.0f, 0);
    Quad(16, 16, 32, 32, 0.5f, 0xFF00FF00u);
    EXPECT_EQ(Pixel(5, 5), 0x0000FFu);
    EXPECT_EQ(Pixel(20, 20), 0x00FF00u);
}

TEST_F(GfxDeviceTest, SmallDrawsAreBatchedIntoFewBackendDraws) {
    dev->ResetStats();
    for (int i = 0; i < 200; ++i) {
        // x stays between 0 and 59, so the 2-pixel quads remain on the 64-pixel screen.
        float x = static_cast<float>(i % 60);
        Quad(x, 0, x + 2, 2, 0.5f, 0xFFFFFFFFu);
    }
    // Reading a pixel needs the finished picture, so the waiting batch is drawn here, before the
    // backend draws are counted.
    EXPECT_EQ(Pixel(5, 1), 0xFFFFFFu);
    EXPECT_EQ(dev->stats().drawCalls, 200u);
    // All 200 quads share one state and one vertex format, so they can be joined.
    EXPECT_LE(dev->stats().backendDraws, 2u);
}

// One 1 x 1 texture of a colour, for the combiner cases.
GfxTexture* SolidTexture(GfxDevice* dev, uint32_t argb) {
    // The caller owns the texture and releases it. One texel gives the same colour at every
    // texture coordinate.
    GfxTexture* t = nullptr;
    // EXPECT rather than ASSERT, because gtest's ASSERT can return only from a void function.
    EXPECT_EQ(dev->CreateTexture(1, 1, 1, 0, FMT_A8R8G8B8, POOL_MANAGED, &t), GFX_OK);
    LockedRect lr;
    t->LockRect(0, &lr, nullptr, 0);
    *static_cast<uint32_t*>(lr.bits) = argb;
    t->UnlockRect(0);
    return t;
}

TEST_F(GfxDeviceTest, TextureStagesCombineAsConfigured) {
    GfxTexture* red = SolidTexture(dev, 0x80FF0000u);   // half-transparent red
    GfxTexture* mask = SolidTexture(dev, 0x00000000u);  // fully transparent
    dev->SetRenderState(RS_ALPHABLENDENABLE, 1);
    dev->SetRenderState(RS_SRCBLEND, BLEND_SRCALPHA);
    dev->SetRenderState(RS_DESTBLEND, BLEND_INVSRCALPHA);
    // The six settings of one texture stage, colour first and then alpha.
    struct StageSetup {
        uint32_t colorOp, colorArg1, colorArg2, alphaOp, alphaArg1, alphaArg2;
    };
    // The expected colours are over black. Texture alpha 128 turns red 255 into 0x80. With the
    // factor's alpha 255 it stays 0xFF. The mask passes the colour on but sets alpha to 0, so
    // nothing shows. Blending by texture alpha gives red 255 x 128 / 255 = 0x80 and blue 255 x 127
    // / 255 = 0x7F.
    struct Case {
        const char* what;
        StageSetup s0, s1;
        GfxTexture* t1;
        uint32_t tfactor, diffuse, expected;
    } cases[] = {
        {"texture alpha blends", {TOP_SELECTARG1, TA_TEXTURE, TA_CURRENT, TOP_SELECTARG1, TA_TEXTURE, TA_CURRENT},
         {TOP_DISABLE, TA_TEXTURE, TA_CURRENT, TOP_DISABLE, TA_TEXTURE, TA_CURRENT}, nullptr, 0xFFFFFFFFu, 0xFFFFFFFFu, 0x800000},
        {"alpha from the factor", {TOP_SELECTARG1, TA_TEXTURE, TA_CURRENT, TOP_SELECTARG2, TA_TEXTURE, TA_TFACTOR},
         {TOP_DISABLE, TA_TEXTURE, TA_CURRENT, TOP_DISABLE, TA_TEXTURE, TA_CURRENT}, nullptr, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFF0000},
        {"colour times diffuse", {TOP_MODULATE, TA_TEXTURE, TA_DIFFUSE, TOP_SELECTARG2, TA_TEXTURE, TA_DIFFUSE},
         {TOP_DISABLE, TA_TEXTURE, TA_CURRENT, TOP_DISABLE, TA_TEXTURE, TA_CURRENT}, nullptr, 0, 0xFF808080u, 0x800000},
        {"mask stage takes the alpha", {TOP_SELECTARG1, TA_TEXTURE, TA_CURRENT, TOP_SELECTARG1, TA_TEXTURE, TA_CURRENT},
         {TOP_SELECTARG2, TA_TEXTURE, TA_CURRENT, TOP_SELECTARG1, TA_TEXTURE, TA_CURRENT}, mask, 0, 0xFFFFFFFFu, 0x000000},
        {"blend by texture alpha", {TOP_BLENDTEXTUREALPHA, TA_TEXTURE, TA_DIFFUSE, TOP_SELECTARG2, TA_TEXTURE, TA_DIFFUSE},
         {TOP_DISABLE, TA_TEXTURE, TA_CURRENT, TOP_DISABLE, TA_TEXTURE, TA_CURRENT}, nullptr, 0, 0xFF0000FFu, 0x80007F},
    };
    for (const Case& c : cases) {
        // Blending reads what is already there, so each case begins on black.
        dev->Clear(0, nullptr, CLEAR_TARGET, 0xFF000000u, 0, 0);
        const StageSetup* st[2] = {&c.s0, &c.s1};
        // Both stages are written in full for every case, including those that disable stage 1, so
        // no setting is left over from the case before.
        for (int s = 0; s < 2; ++s) {
            dev->SetTextureStageState(s, TSS_COLOROP, st[s]->colorOp);
            dev->SetTextureStageState(s, TSS_COLORARG1, st[s]->colorArg1);
            dev->SetTextureStageState(s, TSS_COLORARG2, st[s]->colorArg2);
            dev->SetTextureStageState(s, TSS_ALPHAOP, st[s]->alphaOp);
            dev->SetTextureStageState(s, TSS_ALPHAARG1, st[s]->alphaArg1);
            dev->SetTextureStageState(s, TSS_ALPHAARG2, st[s]->alphaArg2);
        }
        dev->SetTexture(0, red);
        dev->SetTexture(1, c.t1);
        dev->SetRenderState(RS_TEXTUREFACTOR, c.tfactor);
        Quad(0, 0, 8, 8, 0.5f, c.diffuse);
        uint32_t got = Pixel(4, 4);
        // Runs from blue up to red, with 2 steps of tolerance for rounding in the blend.
        for (int ch = 0; ch < 3; ++ch)
            EXPECT_NEAR(static_cast<int>((got >> (8 * ch)) & 255), static_cast<int>((c.expected >> (8 * ch)) & 255), 2)
                << c.what;
    }
    // The alpha test compares against ref / 255.
    dev->SetTexture(1, nullptr);
    dev->SetTextureStageState(1, TSS_COLOROP, TOP_DISABLE);
    dev->SetTextureStageState(0, TSS_COLOROP, TOP_SELECTARG1);
    dev->SetTextureStageState(0, TSS_ALPHAOP, TOP_SELECTARG1);
    // With blending off, a texel that passes shows its full red and not half of it, which makes
    // the result pass or nothing.
    dev->SetRenderState(RS_ALPHABLENDENABLE, 0);
    dev->SetRenderState(RS_ALPHATESTENABLE, 1);
    dev->SetRenderState(RS_ALPHAFUNC, CMP_GREATEREQUAL);
    dev->Clear(0, nullptr, CLEAR_TARGET, 0xFF000000u, 0, 0);
    dev->SetRenderState(RS_ALPHAREF, 129);  // texel alpha 128: discarded
    Quad(0, 0, 8, 8, 0.5f, 0xFFFFFFFFu);
    EXPECT_EQ(Pixel(4, 4), 0u);
    // 128 >= 128 passes where 128 >= 129 failed, so equality counts as a pass.
    dev->SetRenderState(RS_ALPHAREF, 128);
    Quad(0, 0, 8, 8, 0.5f, 0xFFFFFFFFu);
    EXPECT_EQ(Pixel(4, 4), 0xFF0000u);
    red->Release();
    mask->Release();
}

TEST_F(GfxDeviceTest, ShaderTextReadsConstantRegisters) {
    GfxShader* vs = nullptr;
    GfxShader* ps = nullptr;
    // Each output component is a dot product with one register, so a register holds one row of the
    // transform. The text only defines vx_main; the names it uses are not declared in it.
    ASSERT_EQ(dev->CreateVertexShader("void vx_main() {\n"
                                      "  vec4 p = vec4(in_pos.xyz, 1.0);\n"
                                      "  vx_position(vec4(dot(p, c[0]), dot(p, c[1]), dot(p, c[2]), dot(p, c[3])));\n"
                                      "}\n",
                                      &vs),
              GFX_OK);
    ASSERT_EQ(dev->CreatePixelShader("void vx_main() { out_color = c[1]; }\n", &ps), GFX_OK);
    dev->SetVertexShader(vs);
    dev->SetPixelShader(ps);
    // Rows of the transposed identity: clip = position; z = 0.5.
    const float vsc[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 0, 0.5f}, {0, 0, 0, 1}};
    // Counts registers of four floats: 4 here means 16 floats.
    dev->SetVertexShaderConstantF(0, &vsc[0][0], 4);
    // Register 0 is all zero and register 1 is green. The shader reads c[1], so green appears only
    // if the second group landed in the second register.
    const float colour[2][4] = {{0, 0, 0, 0}, {0, 1, 0, 1}};
    dev->SetPixelShaderConstantF(0, &colour[0][0], 2);
    struct P3 {
        float x, y, z;
    } tri[3] = {{-1, 1, 0}, {1, 1, 0}, {-1, -1, 0}};  // the top-left half of the screen
    dev->SetFVF(FVF_XYZ);
    ASSERT_EQ(dev->DrawPrimitiveUP(PT_TRIANGLELIST, 1, tri, sizeof(P3)), GFX_OK);
    EXPECT_EQ(Pixel(2, 2), 0x00FF00u);
    // This corner lies beyond the triangle's diagonal and keeps the cleared black.
    EXPECT_EQ(Pixel(kW - 2, kH - 2), 0u);
    // Both shaders are taken off the device before they are released.
    dev->SetVertexShader(nullptr);
    dev->SetPixelShader(nullptr);
    vs->Release();
    ps->Release();
}

TEST_F(GfxDeviceTest, BufferDrawsUseBaseVertexAndKeepCpuCopies) {
    // Transformed triangles through identity matrices: clip space = position.
    struct P3 {
        float x, y, z;
    };
    GfxBuffer* vb = nullptr;
    GfxBuffer* ib = nullptr;
    ASSERT_EQ(dev->CreateVertexBuffer(8 * sizeof(P3), USAGE_WRITEONLY, FVF_XYZ, POOL_MANAGED, &vb), GFX_OK);
    ASSERT_EQ(dev->CreateIndexBuffer(6 * 2, USAGE_WRITEONLY, FMT_INDEX16, POOL_MANAGED, &ib), GFX_OK);
    void* p = nullptr;
    // Offset 0 and size 0 lock the whole buffer, and all eight vertices are written through the
    // pointer.
    ASSERT_EQ(vb->Lock(0, 0, &p, 0), GFX_OK);
    auto* v = static_cast<P3*>(p);
    // Vertices 0..3: a far-off quad; 4..7: the top-left quarter of the screen.
    for (int i = 0; i < 4; ++i) v[i] = {5, 5, 0.5f};
    // Clip space ends at 1, so a draw that ignored the base vertex would use the vertices at (5,
    // 5) and leave the screen black.
    v[4] = {-1, 1, 0.5f};
    v[5] = {0, 1, 0.5f};
    v[6] = {-1, 0, 0.5f};
    v[7] = {0, 0, 0.5f};
    vb->Unlock();
    ASSERT_EQ(ib->Lock(0, 0, &p, 0), GFX_OK);
    const uint16_t idx[6] = {0, 1, 2, 2, 1, 3};  // both clockwise on screen
    std::memcpy(p, idx, sizeof idx);
    ib->Unlock();
    // A write-only managed buffer still reads back what was written.
    ASSERT_EQ(vb->Lock(4 * sizeof(P3), sizeof(P3), &p, LOCK_READONLY), GFX_OK);
    // The lock began at byte 4 x 12 = 48, so the pointer stands on vertex 4, whose x is -1.
    EXPECT_FLOAT_EQ(static_cast<P3*>(p)->x, -1.0f);
    vb->Unlock();
    dev->SetFVF(FVF_XYZ);
    dev->SetStreamSource(0, vb, 0, sizeof(P3));
    dev->SetIndices(ib);
    dev->SetRenderState(RS_CULLMODE, CULL_CCW);
    // Base vertex 4 is added to each index: the highest, 3, reaches vertex 7, the last in the
    // buffer.
    EXPECT_EQ(dev->DrawIndexedPrimitive(PT_TRIANGLELIST, 4, 0, 4, 0, 2), GFX_OK);
    EXPECT_EQ(Pixel(4, 4), 0xFFFFFFu);
    // The quarters to the right and below stay black, so the quad ends at the middle of the
    // screen.
    EXPECT_EQ(Pixel(kW / 2 + 4, 4), 0u);
    EXPECT_EQ(Pixel(4, kH / 2 + 4), 0u);
    // Mirrored geometry culls under CW instead.
    dev->Clear(0, nullptr, CLEAR_TARGET, 0xFF000000u, 0, 0);
    dev->SetRenderState(RS_CULLMODE, CULL_CW);
    dev->DrawIndexedPrimitive(PT_TRIANGLELIST, 4, 0, 4, 0, 2);
    EXPECT_EQ(Pixel(4, 4), 0u);
    // An index past the vertex buffer is refused, not drawn.
    EXPECT_EQ(dev->DrawIndexedPrimitive(PT_TRIANGLELIST, 6, 0, 4, 0, 2), GFXERR_INVALIDCALL);
    // Two triangles from index 4 on need indices 4 to 9, but the buffer holds only 0 to 5.
    EXPECT_EQ(dev->DrawIndexedPrimitive(PT_TRIANGLELIST, 0, 0, 4, 4, 2), GFXERR_INVALIDCALL);
    // Buffers are unbound before they are released.
    dev->SetStreamSource(0, nullptr, 0, 0);
    dev->SetIndices(nullptr);
    vb->Release();
    ib->Release();
}

TEST_F(GfxDeviceTest, EffectParametersReachTheirRegistersAndStages) {
    GfxEffect* fx = nullptr;
    std::string error;
    // The text ties the name tint to pixel register 3 and tex1 to stage 0; the shader below reads
    // exactly those two.
    ASSERT_EQ(Gfx_CreateEffectFromText(dev,
                                       "#param tint 3\n#texture tex1 0\n"
                                       "#pixel\nvoid vx_main() { out_color = texture(s0, v_tex0) * c[3]; }\n",
                                       &fx, &error),
              GFX_OK)
        << error;
    GfxTexture* red = SolidTexture(dev, 0xFFFF0000u);
    const float tint[4] = {0.5f, 1, 1, 1};
    EXPECT_TRUE(fx->SetValue("tint", tint, sizeof tint));
    EXPECT_TRUE(fx->SetTexture("tex1", red));
    // A name the text doesn't declare is reported and not ignored.
    EXPECT_FALSE(fx->SetValue("nothing", tint, sizeof tint));
    uint32_t passes = 0;
    // Begin reports the number of passes. The draw has to lie between BeginPass and EndPass to use
    // the effect's shader.
    fx->Begin(&passes);
    EXPECT_EQ(passes, 1u);
    fx->BeginPass(0);
    Quad(0, 0, 8, 8, 0.5f, 0xFFFFFFFFu);
    fx->EndPass();
    fx->End();
    // The effect leaves no pixel shader behind, so later draws use the fixed stages again.
    EXPECT_EQ(dev->pixelShader, nullptr);
    // Red 255 times tint 0.5 is 127.5, which may round either way.
    EXPECT_NEAR(static_cast<int>(Pixel(4, 4) >> 16), 128, 1);
    delete fx;
    red->Release();
    // Register 99 is refused when the effect is created, not when the value is set.
    EXPECT_EQ(Gfx_CreateEffectFromText(dev, "#param x 99\n#pixel\nvoid vx_main() {}\n", &fx, &error),
              GFXERR_INVALIDCALL);
    // A file that can't be found has its own result, different from bad text.
    EXPECT_EQ(Gfx_CreateEffectFromFile(dev, "missing.fx", &fx, &error), GFXERR_NOTAVAILABLE);
}

TEST(GfxCaps, OverridesApplyByKey) {
    Caps caps;
    EXPECT_TRUE(Gfx_ApplyCapsOverrides(&caps, "vs=1.1,ps=1.4,twosided=0,aniso=0"));
    // The major version is in the high byte and the minor in the low one: 1.1 becomes 0x0101 and
    // 1.4 becomes 0x0104.
    EXPECT_EQ(caps.vertexShaderVersion, 0x0101u);
    EXPECT_EQ(caps.pixelShaderVersion, 0x0104u);
    EXPECT_FALSE(caps.twoSidedStencil);
    EXPECT_FALSE(caps.anisotropic);
    // Switching anisotropy off also brings the maximum down to 1.
    EXPECT_EQ(caps.maxAnisotropy, 1);
    // An unknown key and a value that is no version both make the call return false.
    EXPECT_FALSE(Gfx_ApplyCapsOverrides(&caps, "bogus=1"));
    EXPECT_FALSE(Gfx_ApplyCapsOverrides(&caps, "ps=x"));
}

TEST(GfxGl, AnisotropicFilteringIsLeftOffOnlyWhereItIsTooSlow) {
    struct Case {
        const char* renderer;
        bool tooSlow;
    };
    // The AMD name contains LLVM too, so that word alone must not count; only the llvmpipe
    // renderer does. An empty or null name counts as fast enough.
    const Case cases[] = {{"llvmpipe (LLVM 15.0.6, 256 bits)", true},
                          {"AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49)", false},
                          {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
                          {"", false},
                          {nullptr, false}};
    for (const Case& c : cases)
        EXPECT_EQ(Gl_AnisotropyTooSlow(c.renderer), c.tooSlow) << (c.renderer ? c.renderer : "null");
}

}  // namespace

TEST(GfxImage, TexturesLoadFromImageFilesWithTheirMips) {
    // The recording system takes window 0, so this test needs neither the fixture nor a real
    // window.
    GfxSystem system(GfxSystem::Recording);
    GfxDevice* dev = nullptr;
    PresentParams pp;
    pp.backBufferWidth = 16;
    pp.backBufferHeight = 16;
    ASSERT_EQ(system.CreateDevice(0, 0, pp, &dev), GFX_OK);
    // 4 x 2: the left half red, the right half white.
    std::vector<uint32_t> pixels = {0xFFFF0000u, 0xFFFF0000u, 0xFFFFFFFFu, 0xFFFFFFFFu,
                                    0xFFFF0000u, 0xFFFF0000u, 0xFFFFFFFFu, 0xFFFFFFFFu};
    ASSERT_TRUE(Gfx_WritePng("img.png", pixels, 4, 2));
    GfxTexture* tex = nullptr;
    ASSERT_EQ(Gfx_CreateTextureFromFile(dev, "img.png", 0, FMT_R5G6B5, POOL_MANAGED, &tex), GFX_OK);
    // A level argument of 0 gives the whole chain: 4 x 2, 2 x 1 and 1 x 1.
    ASSERT_EQ(tex->levelCount(), 3);
    EXPECT_EQ(tex->levelSurface(1)->width(), 2);
    EXPECT_EQ(tex->levelSurface(1)->height(), 1);
    // Reads the first row only, as 16-bit R5G6B5 texels.
    auto texel = [&](int level, int x) {
        GfxSurface* s = tex->levelSurface(level);
        return reinterpret_cast<const uint16_t*>(s->bits())[x];
    };
    EXPECT_EQ(texel(0, 0), 0xF800);
    EXPECT_EQ(texel(0, 3), 0xFFFF);
    // Texel 0 of the 2 x 1 level averages four red pixels, so it stays pure red.
    EXPECT_EQ(texel(1, 0), 0xF800);
    // In R5G6B5, 255 becomes 31 and 127 becomes 31 in six bits and 15 in five: 0xF800 + 0x03E0 +
    // 0x000F = 0xFBEF.
    EXPECT_EQ(texel(2, 0), 0xFBEF);  // the average: (255, 127, 127)
    tex->Release();
    EXPECT_EQ(Gfx_CreateTextureFromFile(dev, "missing.png", 1, FMT_A8R8G8B8, POOL_MANAGED, &tex), GFXERR_NOTAVAILABLE);
    dev->Release();
}
