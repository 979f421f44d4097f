// The bump-mapped water effect: the bump map rule, the animated matrix and constants, the
// start-up paths by card and files, the surface texture reload, and water drawn on the
// offscreen GL device through both paths.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/gfx/gfx.h"
#include "render/card_device.h"
#include "render/card_frame.h"
#include "render/card_state.h"
#include "render/water_fx.h"
#include "shell/entry.h"
#include "shell/environment.h"
#include "tests/render/card_fixture.h"
#include "tools/kit/datakit.h"
#include "tools/kit/effect_files.h"
#include "tools/kit/text_files.h"

namespace {

// Checks the water effect from its input files to the pixels on screen. Most tests open a card,
// write the water files, call Water_Init and then look at the globals, the device state or a drawn
// frame. A pass starts with Water_Render, which sets the states; with shaders on,
// Water_SetShaderConstants follows for each surface, and Water_EndPass closes it. The files must
// be in place and the card's caps settled before Water_Init, because it picks the shader or the
// fixed-function path from them.
constexpr int kW = 320, kH = 240;
// The three channels differ (0x20, 0x60, 0xA0), so a swapped channel shows up in the pixel checks.
constexpr uint32_t kFlatWater = 0x2060A0;

// The caps override comes before OpenCard so that the card opens with it. A failed ASSERT in here
// returns from this helper only, and the calling test runs on.
void OpenWithWaterFiles(const std::string& caps) {
    plat::Gfx_SetCapsOverridesForTest(caps);
    ASSERT_TRUE(cardtest::OpenCard(cardtest::Backend::Gl, 640, 480));
    std::string error;
    ASSERT_TRUE(kit::WriteWaterFiles(".", &error)) << error;
}

// Call this after OpenWithWaterFiles, which writes the same two files, and before Water_Init,
// which reads them. With one value in every pixel all bump differences are zero and the surface
// has the same colour at any texture coordinate, so the tests can predict the pixel exactly.
void WriteFlatFiles() {
    std::string error;
    ASSERT_TRUE(kit::WriteFileBytes(".", "waterart/skywrapE.bmp",
                                    kit::Bmp24Bytes(8, 8, std::vector<uint32_t>(64, kFlatWater)), &error));
    ASSERT_TRUE(kit::WriteFileBytes(".", kWaterBumpFile, kit::Bmp8Bytes(8, 8, std::vector<uint8_t>(64, 77)), &error));
}

// Collects one channel along row y. A texel is two bytes, channel 0 being U and channel 1 V; with
// w = 5, y = 1 and channel 0 it reads bytes 10, 12, 14, 16 and 18.
std::vector<uint8_t> Column(const std::vector<uint8_t>& texels, int w, int y, int channel) {
    std::vector<uint8_t> out;
    for (int x = 0; x < w; ++x) out.push_back(texels[(static_cast<size_t>(y) * w + x) * 2 + channel]);
    return out;
}

// Identity view and projection: positions are clip space (x, y in -1..1, z 0..1); fog far
// beyond the water.
void PlainTransforms() {
    Card_SetFogRange(1000.0f, 5000.0f);
    plat::GfxDevice* d = Card_Device();
    plat::Matrix4 identity;
    d->SetTransform(plat::TS_WORLD, identity);
    d->SetTransform(plat::TS_VIEW, identity);
    d->SetTransform(plat::TS_PROJECTION, identity);
}

// One frame of terrain water: a quad over the middle of a black screen, drawn from the
// water vertex buffer at model-clock time t.
void TerrainWaterFrame(float t) {
    struct V {
        float x, y, z;
        uint32_t colour;
        float u, v;
    };
    // The vertices are copied into the buffer as raw bytes, so V must match its layout: 12 bytes
    // of position, 4 of colour and 8 of texture coordinates make 24.
    static_assert(sizeof(V) == kWaterVertexBytes);
    // At 640x480, clip coordinates of -0.5 to 0.5 cover x 160 to 480 and y 120 to 360. The pixel
    // tests rely on this: (320, 240) lies in the water and (40, 40) outside it. The colour's top
    // byte gives a vertex alpha of 0xF0.
    const V quad[6] = {{-0.5f, 0.5f, 0.5f, 0xF0FFFFFF, 0, 0},  {0.5f, 0.5f, 0.5f, 0xF0FFFFFF, 2, 0},
                       {-0.5f, -0.5f, 0.5f, 0xF0FFFFFF, 0, 2}, {0.5f, 0.5f, 0.5f, 0xF0FFFFFF, 2, 0},
                       {0.5f, -0.5f, 0.5f, 0xF0FFFFFF, 2, 2},  {-0.5f, -0.5f, 0.5f, 0xF0FFFFFF, 0, 2}};
    plat::GfxDevice* d = Card_Device();
    void* bytes = nullptr;
    ASSERT_EQ(gWaterVertexBuffer->Lock(0, sizeof quad, &bytes, plat::LOCK_DISCARD), plat::GFX_OK);
    std::memcpy(bytes, quad, sizeof quad);
    gWaterVertexBuffer->Unlock();
    Card_BeginFrame();
    // Depth is cleared to 0 because the water pass draws with CMP_GREATER: the quad's 0.5 passes
    // against 0, while a clear to 1 would reject every pixel.
    d->Clear(0, nullptr, plat::CLEAR_TARGET | plat::CLEAR_ZBUFFER, 0xFF000000, 0.0f, 0);
    // The transforms go in before the water calls, because the shader constants are built from the
    // view held by the device as well as from the world matrix passed in.
    PlainTransforms();
    // A first argument of 1 selects the terrain vertex format, the one this buffer holds; 0
    // selects the model format.
    Water_Render(1, t);
    const float eye[4] = {0, 10, 0, 1};
    Water_SetShaderConstants(plat::Matrix4{}, eye);
    d->SetStreamSource(0, gWaterVertexBuffer, 0, kWaterVertexBytes);
    d->DrawPrimitive(plat::PT_TRIANGLELIST, 0, 2);
    Water_EndPass();
    Card_EndFrame();
}

// A shift of 16 gives red, 8 green and 0 blue.
int Channel(uint32_t rgb, int shift) { return static_cast<int>((rgb >> shift) & 255); }

}  // namespace

// U is the left neighbour minus the right one and V the pixel above minus the one below, both
// taken around the edges and stored as signed bytes.
TEST(WaterBump, DifferencesOfNeighboursWrapAtTheEdges) {
    EXPECT_EQ(Water_BumpTexels(std::vector<uint8_t>(12, 90).data(), 4, 3), std::vector<uint8_t>(24, 0))
        << "a flat image gives no bumps";
    // One pixel of value v at column 0 of a row of zeros.
    const int w = 5, h = 3;
    std::vector<uint8_t> image(w * h, 0);
    image[1 * w + 0] = 40;
    std::vector<uint8_t> t = Water_BumpTexels(image.data(), w, h);
    // Column 1 has the 40 on its left, giving 40 - 0. Column 4 has it on its right through the
    // wrap, giving 0 - 40, stored as byte 216. Column 0 itself gets 0, since a pixel's own value
    // does not enter its difference.
    EXPECT_EQ(Column(t, w, 1, 0), (std::vector<uint8_t>{0, 40, 0, 0, static_cast<uint8_t>(-40)}));
    // V of column 0: the pixel above row 2 and below row 0 (wrapped).
    EXPECT_EQ(t[(2 * w + 0) * 2 + 1], 40);
    EXPECT_EQ(t[(0 * w + 0) * 2 + 1], static_cast<uint8_t>(-40));
    // Row 1 holds the 40 itself, with zeros above and below it.
    EXPECT_EQ(t[(1 * w + 0) * 2 + 1], 0);
}

// The matrix is a rotation by 7t scaled by 0.04, laid out as cos, -sin, sin, cos.
TEST(WaterBump, MatrixTurnsWithTime) {
    float m[4];
    Water_BumpMatrix(0.0f, m);
    EXPECT_FLOAT_EQ(m[0], 0.04f);
    EXPECT_FLOAT_EQ(m[1], 0.0f);
    EXPECT_FLOAT_EQ(m[2], 0.0f);
    EXPECT_FLOAT_EQ(m[3], 0.04f);
    // Here 7t is a quarter turn, so the cosines vanish and the sines reach 0.04. The checks allow
    // 1e-6 because a float angle does not hit the quarter turn exactly.
    Water_BumpMatrix(static_cast<float>(M_PI / 2.0 / 7.0), m);
    EXPECT_NEAR(m[0], 0.0f, 1e-6);
    EXPECT_NEAR(m[1], -0.04f, 1e-6);
    EXPECT_NEAR(m[2], 0.04f, 1e-6);
    EXPECT_NEAR(m[3], 0.0f, 1e-6);
}

// Each stage of the start-up needs the one before it: without the surface picture there is no bump
// map, and without a bump map no shaders. A failure further along leaves the earlier results
// standing, so a bad shader file still gives the bump map and the surface.
TEST(WaterInit, PathsFollowTheCardAndTheFiles) {
    struct Case {
        const char* name;
        uint32_t vs, ps;      // the card's shader versions
        const char* remove;   // a file taken away before start-up
        const char* replace;  // ... or given other contents
        uint8_t bumpOk, shadersOn;
        bool surface;
    };
    const Case cases[] = {
        {"all there", 0x300, 0x300, nullptr, nullptr, 1, 1, true},
        {"vertex 1.0 and pixel 1.1 suffice", 0x100, 0x101, nullptr, nullptr, 1, 1, true},
        {"pixel shaders 1.0", 0x300, 0x100, nullptr, nullptr, 1, 0, true},
        {"no vertex shaders", 0x000, 0x300, nullptr, nullptr, 1, 0, true},
        {"no surface picture", 0x300, 0x300, "waterart/skywrapE.bmp", nullptr, 0, 0, false},
        {"no bump image", 0x300, 0x300, kWaterBumpFile, nullptr, 0, 0, true},
        {"bump image not 8-bit", 0x300, 0x300, nullptr, "24", 0, 0, true},
        {"bump image cut short", 0x300, 0x300, nullptr, "short", 0, 0, true},
        {"one shader missing", 0x300, 0x300, "Shaders/BumpWavePQ.pso", nullptr, 1, 0, true},
        {"shader does not compile", 0x300, 0x300, nullptr, "glsl", 1, 0, true},
    };
    OpenWithWaterFiles("");
    plat::GfxDevice* d = Card_Device();
    // Counted before the first Water_Init, so that every case can show that it added nothing to
    // the default pool.
    const int pool = d->defaultPoolCount();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        // The files are written afresh for each case, which undoes what the previous one removed
        // or damaged.
        ASSERT_TRUE(kit::WriteWaterFiles(".", &error)) << error;
        // The versions carry the major number in the high byte, so 0x101 is 1.1. They are set
        // straight on the device because Water_Init looks at them when it runs.
        d->caps.vertexShaderVersion = c.vs;
        d->caps.pixelShaderVersion = c.ps;
        if (c.remove) std::filesystem::remove(c.remove);
        const std::string replace = c.replace ? c.replace : "";
        // This is a well-formed picture of a proper size, so only the bit depth can be the reason
        // for its refusal.
        if (replace == "24")
            kit::WriteFileBytes(".", kWaterBumpFile, kit::Bmp24Bytes(8, 8, std::vector<uint32_t>(64, 0x808080)),
                                &error);
        if (replace == "short") {
            std::vector<uint8_t> bytes = kit::WaterBumpBytes();
            // Bytes 2 and 3 are the low bytes of the BMP header's little-endian file size. With
            // them adjusted, header and file agree on the length, so the loss shows only when the
            // pixel data is measured against the picture's dimensions.
            bytes.resize(bytes.size() - 100);
            bytes[2] = static_cast<uint8_t>(bytes.size());  // the header states what is there
            bytes[3] = static_cast<uint8_t>(bytes.size() >> 8);
            kit::WriteFileBytes(".", kWaterBumpFile, bytes, &error);
        }
        // The file exists but holds no valid shader. The outcome is the same as for the missing
        // .pso: shaders off, bump map kept.
        if (replace == "glsl")
            kit::WriteFileText(".", "Shaders/BumpWaveF.vso", "void vx_main() { nonsense }\n", &error);
        Water_Init();
        EXPECT_EQ(gWaterBumpOk, c.bumpOk);
        EXPECT_EQ(gWaterShadersOn, c.shadersOn);
        EXPECT_EQ(gWaterSurfaceTexture != nullptr, c.surface);
        // The vertex buffer is made in every case, even when there is no surface picture.
        ASSERT_NE(gWaterVertexBuffer, nullptr);
        EXPECT_EQ(gWaterVertexBuffer->length(), static_cast<uint32_t>(kWaterVertexCount * kWaterVertexBytes));
        EXPECT_EQ(gWaterVertexBuffer->fvf(), kWaterTerrainFvf);
        EXPECT_EQ(gWaterVertexBuffer->pool(), plat::POOL_MANAGED);
        EXPECT_EQ(d->defaultPoolCount(), pool) << "everything lives in the managed pool";
        // Shutting down inside the loop makes each case start without the last one's texture and
        // buffer, so a pointer that is set must come from its own Water_Init.
        Water_Shutdown();
        EXPECT_EQ(gWaterSurfaceTexture, nullptr);
        EXPECT_EQ(gWaterVertexBuffer, nullptr);
    }
}

TEST(WaterInit, BumpMapHoldsTheDifferencesOfTheImage) {
    OpenWithWaterFiles("");
    Water_Init();
    ASSERT_EQ(gWaterBumpOk, 1);
    // Water_Render binds the bump map to texture stage 0, and the test picks it up from there.
    Water_Render(1, 0.0f);
    plat::GfxTexture* bump = nullptr;
    Card_Device()->GetTexture(0, &bump);
    ASSERT_NE(bump, nullptr);
    EXPECT_EQ(bump->format(), plat::FMT_V8U8);
    EXPECT_EQ(bump->levelCount(), 1);
    const int n = kit::kWaterArtSide;
    ASSERT_EQ(bump->width(), n);
    // The image's rows, top-down, from the same writer.
    std::vector<uint8_t> file = kit::WaterBumpBytes();
    // The pixels follow 54 bytes of headers and a palette of 256 four-byte entries.
    const uint8_t* bits = file.data() + 54 + 1024;
    std::vector<uint8_t> image(static_cast<size_t>(n) * n);
    // BMP stores the bottom row first, so image row 0 is file row n - 1. Taking rows as n bytes
    // apart works while n is a multiple of 4, as BMP pads rows to that.
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x)
            image[static_cast<size_t>(y) * n + x] = bits[static_cast<size_t>(n - 1 - y) * n + x];
    std::vector<uint8_t> expected = Water_BumpTexels(image.data(), n, n);
    plat::GfxSurface* level = bump->levelSurface(0);
    // Rows are compared one at a time because the surface's pitch may be larger than the n * 2
    // bytes in use.
    for (int y = 0; y < n; ++y)
        ASSERT_EQ(std::memcmp(level->bits() + static_cast<size_t>(y) * level->pitch(),
                              &expected[static_cast<size_t>(y) * n * 2], n * 2),
                  0)
            << y;
}

TEST(WaterRender, ConstantsAndStatesOfTheShaderPath) {
    OpenWithWaterFiles("");
    Water_Init();
    ASSERT_EQ(gWaterShadersOn, 1);
    Card_SetFogRange(1000.0f, 3000.0f);
    Water_Render(1, 50.0f);
    plat::GfxDevice* d = Card_Device();
    EXPECT_NEAR(d->vsConst[17][0], 0.2f, 1e-4);
    EXPECT_NEAR(d->vsConst[17][1], 0.5f, 1e-4);
    EXPECT_FLOAT_EQ(d->vsConst[18][1], 1.0f);
    EXPECT_FLOAT_EQ(d->vsConst[20][0], gCardState.fogStart);
    EXPECT_FLOAT_EQ(d->vsConst[20][1], gCardState.fogEnd);
    // This 0.75 is the opacity that the drawing test multiplies with the vertex alpha.
    EXPECT_FLOAT_EQ(d->psConst[0][3], 0.75f);
    EXPECT_EQ(d->fvf, kWaterTerrainFvf);
    EXPECT_NE(d->decl, nullptr);
    EXPECT_NE(d->vertexShader, nullptr);
    // Depth runs in reverse, with larger values nearer, which is why the frames here clear it to
    // 0.
    EXPECT_EQ(d->rs[plat::RS_ZFUNC], plat::CMP_GREATER);
    EXPECT_EQ(d->rs[plat::RS_ALPHABLENDENABLE], 1u);
    EXPECT_EQ(d->tss[1][plat::TSS_TEXCOORDINDEX], 1u);
    EXPECT_EQ(d->tss[2][plat::TSS_TEXCOORDINDEX], 1u);
    EXPECT_EQ(d->samp[2][plat::SAMP_MAGFILTER], plat::TEXF_LINEAR);

    // Per surface: the world, the world x view rows scaled, the eye.
    plat::Matrix4 view, world;
    // Translations sit in row 3 of a matrix, so after transposing they appear as the last
    // component of each constant. World x view moves by (5, 0, 7): c0 ends in 0.8 * 5 = 4 and c2
    // in 7, while the world alone puts 7 at the end of c9 + 2 = c11.
    view.m[3][0] = 5.0f;
    world.m[3][2] = 7.0f;
    d->SetTransform(plat::TS_VIEW, view);
    Water_Render(0, 0.0f);
    EXPECT_EQ(d->fvf, kWaterModelFvf);
    const float eye[4] = {1, 2, 3, 1};
    Water_SetShaderConstants(world, eye);
    EXPECT_FLOAT_EQ(d->vsConst[11][3], 7.0f) << "c9-c12: the world transposed";
    EXPECT_FLOAT_EQ(d->vsConst[0][3], 0.8f * 5.0f) << "c0: first row of (world x view) transposed, x 0.8";
    EXPECT_FLOAT_EQ(d->vsConst[2][3], 7.0f) << "c2: third row, unscaled";
    EXPECT_FLOAT_EQ(d->vsConst[13][2], 3.0f);
    // Ending the pass unbinds both shaders, so later drawing does not go through the water's.
    Water_EndPass();
    EXPECT_EQ(d->vertexShader, nullptr);
    EXPECT_EQ(d->pixelShader, nullptr);
}

TEST(WaterRender, ShaderPathDrawsTheTintedTranslucentSurface) {
    OpenWithWaterFiles("");
    WriteFlatFiles();
    Water_Init();
    ASSERT_EQ(gWaterShadersOn, 1);
    cardtest::SettleFrames();
    TerrainWaterFrame(1.0f);
    // Flat bumps: the surface colour x (c0 x 2 = 1) at alpha 0.75 x 0xF0 over black.
    const float alpha = 0.75f * 240.0f / 255.0f;
    uint32_t centre = cardtest::PresentedPixel(320, 240);
    EXPECT_NEAR(Channel(centre, 16), 0x20 * alpha, 3);
    EXPECT_NEAR(Channel(centre, 8), 0x60 * alpha, 3);
    EXPECT_NEAR(Channel(centre, 0), 0xA0 * alpha, 3);
    EXPECT_EQ(cardtest::PresentedPixel(40, 40), 0u) << "nothing outside the water";
}

// This uses the ordinary art, since flat files would give the same picture at any time.
TEST(WaterRender, RipplesMoveWithTime) {
    OpenWithWaterFiles("");
    Water_Init();
    ASSERT_EQ(gWaterShadersOn, 1);
    cardtest::SettleFrames();
    // Samples 60 pixels from x 200 to 436, all inside the quad. It reads the presented frame, so
    // the first row has to be taken before the second frame is drawn.
    auto row = [] {
        std::vector<uint32_t> px;
        for (int x = 200; x < 440; x += 4) px.push_back(cardtest::PresentedPixel(x, 240));
        return px;
    };
    TerrainWaterFrame(0.0f);
    std::vector<uint32_t> first = row();
    // Without this check, a black first frame followed by a drawn second one would pass as
    // movement.
    EXPECT_NE(first[10], 0u);
    TerrainWaterFrame(0.7f);
    EXPECT_NE(row(), first);
}

// Pixel shader 1.0 is below the 1.1 that the shader path needs, while the bump map still loads, so
// Water_Render sets up the texture stages instead.
TEST(WaterRender, FixedFunctionPathShiftsTheSurfaceByTheBumpStage) {
    OpenWithWaterFiles("ps=1.0");
    WriteFlatFiles();
    Water_Init();
    ASSERT_EQ(gWaterShadersOn, 0);
    ASSERT_EQ(gWaterBumpOk, 1);
    cardtest::SettleFrames();
    // DrawPrimitiveUP reads these bytes by the format that Water_Render(0) set, so the layout must
    // match it: a position, then one pair of texture coordinates for the bump stage and one for
    // the surface.
    struct V {
        float x, y, z, u0, v0, u1, v1;
    };
    const V quad[4] = {{-0.5f, 0.5f, 0.5f, 0, 0, 0, 0},
                       {0.5f, 0.5f, 0.5f, 1, 0, 1, 0},
                       {-0.5f, -0.5f, 0.5f, 0, 1, 0, 1},
                       {0.5f, -0.5f, 0.5f, 1, 1, 1, 1}};
    plat::GfxDevice* d = Card_Device();
    Card_BeginFrame();
    d->Clear(0, nullptr, plat::CLEAR_TARGET | plat::CLEAR_ZBUFFER, 0xFF000000, 0.0f, 0);
    PlainTransforms();
    Water_Render(0, 0.0f);
    // Stage 0 holds the bump map and only shifts and dims the lookup of stage 1, which passes its
    // texture on unchanged.
    EXPECT_EQ(d->tss[0][plat::TSS_COLOROP], plat::TOP_BUMPENVMAPLUMINANCE);
    EXPECT_EQ(d->tss[1][plat::TSS_COLOROP], plat::TOP_SELECTARG1);
    d->DrawPrimitiveUP(plat::PT_TRIANGLESTRIP, 2, quad, sizeof(V));
    Water_EndPass();
    Card_EndFrame();
    // The surface at the stage's luminance 0.8.
    uint32_t centre = cardtest::PresentedPixel(320, 240);
    // 96 * 0.8 = 76.8 and 160 * 0.8 = 128. No alpha factor enters here, unlike on the shader path.
    EXPECT_NEAR(Channel(centre, 8), 0x60 * 0.8, 3);
    EXPECT_NEAR(Channel(centre, 0), 0xA0 * 0.8, 3);
}

TEST(WaterSurface, ReloadKeepsTheOldTextureOnFailure) {
    OpenWithWaterFiles("");
    // The index is a global, so it starts at a value that neither Water_SelectArt call below uses;
    // the change to 3 is then certain to be seen.
    gWaterArt = -1;
    Water_Init();
    plat::GfxTexture* first = gWaterSurfaceTexture;
    ASSERT_NE(first, nullptr);
    // Both names are missing, so the load fails whichever one is read. The old texture may only be
    // given up once a new one has loaded, or a missing file would leave the water without a
    // surface.
    EXPECT_EQ(Water_LoadSurfaceTexture("waterart/missing.bmp", "waterart/missing.bmp"), 0);
    EXPECT_EQ(gWaterSurfaceTexture, first);
    Water_SelectArt(3);
    EXPECT_EQ(gWaterArt, 3);
    EXPECT_NE(gWaterSurfaceTexture, first);
    EXPECT_EQ(gWaterSurfaceTexture->format(), plat::FMT_A8R8G8B8);
    // Index 2 needs this file, so its load fails, and the index must go on naming the art that is
    // actually loaded.
    std::filesystem::remove("waterart/poolwater00.bmp");
    Water_SelectArt(2);
    EXPECT_EQ(gWaterArt, 3) << "a failed load leaves the index";
    Water_Shutdown();
    // The flag decides which of the two names is read and which format results: A8R8G8B8 with
    // shaders, R8G8B8 without. It is set by hand here because the card does support shaders.
    gWaterShadersOn = 0;
    EXPECT_EQ(Water_LoadSurfaceTexture("waterart/missing.bmp", "waterart/lavawater00.bmp"), 1)
        << "without shaders the second name is read";
    EXPECT_EQ(gWaterSurfaceTexture->format(), plat::FMT_R8G8B8);
}
