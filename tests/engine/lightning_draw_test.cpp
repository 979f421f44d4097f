// The lightning bolt on the OpenGL device (offscreen), with the data kit's texture.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/ge_lightning_fx.h"
#include "platform/gfx/gfx.h"
#include "platform/sys/sys.h"
#include "tests/engine/gl_test_device.h"
#include "tools/kit/effect_textures.h"
#include "tests/support/test_paths.h"

using namespace plat;

namespace {

// The window, the projection and the pixel mapping all use this size, so a bolt point can be
// looked up directly in the frame that is read back.
constexpr int kW = 320, kH = 240;
constexpr float kZoom = 1.3f;

// The projection of the card layer's model drawing: no far plane, depth = 1 / z.
Matrix4 Projection() {
    Matrix4 p;
    std::memset(p.m, 0, sizeof p.m);
    // With zoom 1.3 the x scale is about 1.54. The y scale is 4/3 of that, about 2.05, which makes
    // up for the frame's 4:3 shape so that equal lengths cover equal numbers of pixels.
    p.m[0][0] = 2 / kZoom;
    p.m[1][1] = 2 * (static_cast<float>(kW) / kH) / kZoom;
    // Copies z into w, while the 1 in the last row becomes the clip depth. After the division the
    // depth is 1 / z, which is larger for nearer points, so the depth test has to be reversed.
    p.m[2][3] = 1;
    p.m[3][2] = 1;
    return p;
}

// Screen pixel of a camera-space point under Projection().
void ToScreen(const float* p, int* x, int* y) {
    // Repeats the projection by hand and must change along with it. The point (3000, 300, 6000)
    // gives nx = 0.769 and ny = 0.103, which is pixel (283, 107). Rows count downwards, hence the
    // 1 - ny, and the half pixel taken off puts whole numbers at pixel centres.
    float nx = (2 / kZoom) * p[0] / p[2];
    float ny = (2 * (static_cast<float>(kW) / kH) / kZoom) * p[1] / p[2];
    *x = static_cast<int>(std::lround((nx + 1) * 0.5f * kW - 0.5f));
    *y = static_cast<int>(std::lround((1 - ny) * 0.5f * kH - 0.5f));
}

uint32_t Alpha(const GfxTexture* t, int x, int y) {
    GfxSurface* s = t->levelSurface(0);
    // The pitch is in bytes, so the row is found on the byte pointer before the cast to 32-bit
    // pixels. Alpha is the top byte.
    return reinterpret_cast<const uint32_t*>(s->bits() + y * s->pitch())[x] >> 24;
}

}  // namespace

TEST(LightningTexture, CoreAboveGlowBelowClearEdgesAndInTheDemoTree) {
    // Only the texture's pixels are read, so a recording device is enough and no window is needed.
    GfxSystem system(GfxSystem::Recording);
    GfxDevice* dev = nullptr;
    PresentParams pp;
    pp.backBufferWidth = pp.backBufferHeight = 16;
    ASSERT_EQ(system.CreateDevice(0, 0, pp, &dev), GFX_OK);
    std::string error;
    // The texture is written to the working directory and loaded from there by its bare name, so
    // the test needs a writable working directory.
    ASSERT_TRUE(kit::WriteLightningTexture(".", &error)) << error;
    GfxTexture* tex = nullptr;
    ASSERT_EQ(Gfx_CreateTextureFromFile(dev, kit::kLightningTextureFile, 1, FMT_A8R8G8B8, POOL_MANAGED, &tex), GFX_OK);
    ASSERT_EQ(tex->width(), kit::kLightningTextureWidth);
    ASSERT_EQ(tex->height(), kit::kLightningTextureHeight);
    const int half = kit::kLightningTextureHeight / 2;
    uint32_t edge = 0, coreMax = 0, glowMax = 0, wrapStep = 0, innerStep = 0;
    for (int x = 0; x < tex->width(); ++x) {
        // These four rows are the first and last of each half, where filtering could mix core with
        // glow or wrap from bottom to top.
        for (int y : {0, half - 1, half, 2 * half - 1}) edge = std::max(edge, Alpha(tex, x, y));
        for (int y = 0; y < half; ++y) coreMax = std::max(coreMax, Alpha(tex, x, y));
        for (int y = half; y < 2 * half; ++y) glowMax = std::max(glowMax, Alpha(tex, x, y));
    }
    auto step = [&](int x0, int x1, int y) {
        return static_cast<uint32_t>(
            std::abs(static_cast<int>(Alpha(tex, x0, y)) - static_cast<int>(Alpha(tex, x1, y))));
    };
    for (int y = 0; y < 2 * half; ++y) {
        wrapStep = std::max(wrapStep, step(tex->width() - 1, 0, y));
        // Three steps between neighbouring columns on either side of the seam set the scale for
        // the step across it, from the last column to the first.
        for (int x : {0, 1, 2, tex->width() - 4, tex->width() - 3, tex->width() - 2})
            innerStep = std::max(innerStep, step(x, x + 1, y));
    }
    EXPECT_LE(edge, 1u);  // nothing bleeds between the halves or across the wrap in v
    EXPECT_GE(coreMax, 250u);
    EXPECT_GE(glowMax, 150u);
    EXPECT_LE(wrapStep, innerStep);  // the picture continues across the seam in u as it does beside it
    tex->Release();
    dev->Release();

    // The stored demo file has to equal the generator's output byte for byte, so a change to the
    // generator must come with a newly written file.
    std::ifstream demo(std::filesystem::path(vxtest::kTestDataDir) / kit::kLightningTextureFile, std::ios::binary);
    ASSERT_TRUE(demo.good());
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(demo)), std::istreambuf_iterator<char>());
    EXPECT_EQ(bytes, kit::BuildTga32(kit::kLightningTextureWidth, kit::kLightningTextureHeight,
                                     kit::LightningTexturePixels()));
}

TEST(LightningDraw, BoltLightsItsPathOnTheDevice) {
    GlTestDevice device(kW, kH);
    GfxDevice* dev = device.get();
    ASSERT_NE(dev, nullptr);
    dev->SetTransform(TS_WORLD, Matrix4{});
    dev->SetTransform(TS_VIEW, Matrix4{});
    dev->SetTransform(TS_PROJECTION, Projection());
    dev->SetRenderState(RS_LIGHTING, 0);
    dev->SetRenderState(RS_CULLMODE, CULL_NONE);
    // Depth is 1 / z here, so nearer means greater, and the buffer is cleared to 0, the value for
    // infinite distance.
    dev->SetRenderState(RS_ZFUNC, CMP_GREATEREQUAL);
    dev->Clear(0, nullptr, CLEAR_TARGET | CLEAR_ZBUFFER, 0xFF000000u, 0.0f, 0);

    std::string error;
    ASSERT_TRUE(kit::WriteLightningTexture(".", &error)) << error;
    GfxTexture* tex = nullptr;
    ASSERT_EQ(Gfx_CreateTextureFromFile(dev, "Lightning_A.tga", 0, FMT_A8R8G8B8, POOL_MANAGED, &tex), GFX_OK);
    dev->SetTexture(0, tex);

    CGeLightningFx fx;
    // A fixed seed gives the same bolt in each run, which the pixel counts below depend on.
    fx.random.Seed(2026);
    // At this depth the ends project to about (36, 132) and (283, 107), so the bolt crosses the
    // frame from left to right and stays away from the corners checked at the end.
    LightningEndpoints ends = {{-3000, -300, 6000}, {3000, 300, 6000}};
    fx.SetParams(kLightningParamEndpoints, &ends);
    LightningTiming timing = {0, 5, 2};
    fx.SetParams(kLightningParamTiming, &timing);
    GeEffectView view;
    // Nine updates, 50 clock units apart, move the effect on from its start before the single
    // render.
    for (uint32_t clock = 1000; clock <= 1400; clock += 50) {
        view.clock = clock;
        fx.Update(view);
    }
    fx.Render(dev, -1);
    ASSERT_EQ(dev->Present(nullptr, nullptr), GFX_OK);

    std::vector<uint32_t> pixels;
    int w = 0, h = 0;
    ASSERT_TRUE(dev->ReadPresentedFrame(&pixels, &w, &h));
    ASSERT_EQ(w, kW);
    ASSERT_EQ(h, kH);
    auto at = [&](int x, int y) { return pixels[static_cast<size_t>(y) * kW + x] & 0xFFFFFFu; };
    // Along the bolt: the middle of each core pair of vertices is a curve point.
    const CDxFVFArray& core = fx.ribbons[0];
    int lit = 0;
    for (uint32_t i = 4; i < 20; ++i) {
        // Vertex 0 is skipped, so pair i is made of vertices 1 + 2i and 2 + 2i: for i = 4 these
        // are 9 and 10. The position comes first in each vertex, so the vertex start can be read
        // as three floats.
        const float* a = reinterpret_cast<const float*>(&core.vertexData[(1 + 2 * i) * core.stride]);
        const float* b = reinterpret_cast<const float*>(&core.vertexData[(2 + 2 * i) * core.stride]);
        float mid[3] = {(a[0] + b[0]) / 2, (a[1] + b[1]) / 2, (a[2] + b[2]) / 2};
        int x = 0, y = 0;
        ToScreen(mid, &x, &y);
        ASSERT_TRUE(x >= 0 && x < kW && y >= 0 && y < kH) << i;
        uint32_t c = at(x, y);
        // A point counts as lit when its brightest channel reaches 80, whatever its colour.
        if (std::max({c >> 16, (c >> 8) & 0xFF, c & 0xFF}) >= 80) ++lit;
    }
    // Sixteen pairs are sampled, so two may miss the line, for instance through rounding to whole
    // pixels.
    EXPECT_GE(lit, 14);  // the core line runs through the curve points
    // The glow is the gradient's blue-violet: blue leads wherever the bolt shows.
    uint64_t red = 0, blue = 0, count = 0;
    for (uint32_t p : pixels) {
        red += (p >> 16) & 0xFF;
        blue += p & 0xFF;
        count += (p & 0xFFFFFF) != 0;
    }
    EXPECT_GT(blue, red);
    EXPECT_GT(count, 1000u);
    // Together with the lower bound this asks for a visible bolt that does not fill the picture:
    // fewer than 38400 of the 76800 pixels may be lit.
    EXPECT_LT(count, static_cast<uint64_t>(kW * kH / 2));
    EXPECT_EQ(at(0, 0), 0u);
    EXPECT_EQ(at(kW - 1, kH - 1), 0u);
    // If the variable holds a path, the frame is also saved there as a PNG; this does not affect
    // the outcome.
    if (const char* keep = std::getenv("VORNAK_KEEP_SNAP")) Gfx_WritePng(keep, pixels, w, h);

    // The texture is unbound from the device before the test gives up its own reference.
    dev->SetTexture(0, nullptr);
    tex->Release();
}
