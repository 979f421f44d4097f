// Bloom and toon screen effects on the offscreen GL device: the glow around a bright spot,
// the toon bands and outlines, the fixed-function copy of "TOONOFF", low shader caps, the
// targets across a device loss, and damaged effect files.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>

#include "platform/gfx/gfx.h"
#include "render/card_device.h"
#include "render/card_frame.h"
#include "render/card_state.h"
#include "render/screen_effects.h"
#include "render/screen_effects_local.h"
#include "shell/debug_log.h"
#include "shell/entry.h"
#include "tests/render/card_fixture.h"
#include "tools/kit/datakit.h"
#include "tools/kit/effect_files.h"

namespace {

constexpr int kW = 640, kH = 480;
// The background for the bloom tests. Its red is 0x30 = 48, which the effects bring down to about
// 47 (48 * 0.98).
constexpr uint32_t kDark = 0x303030;

// Opens the card with `caps`, writes the demo effects and makes effects and targets the way
// the start-up does.
void OpenWithEffects(const std::string& caps) {
    // The caps are overridden before the card opens, because the effects check the pixel shader
    // version when they are created.
    plat::Gfx_SetCapsOverridesForTest(caps);
    gFullScreen = 3;
    ASSERT_TRUE(cardtest::OpenCard(cardtest::Backend::Gl, kW, kH));
    std::string error;
    ASSERT_TRUE(kit::WriteScreenEffects(".", &error)) << error;
    Bloom_CreateEffect();
    Toon_CreateEffect();
    // The targets come after both effects, since the effects decide what is made: none with bloom
    // off, target[0] with bloom alone, and target[1] as well with toon.
    Bloom_CreateRenderTargets();
    cardtest::SettleFrames();
}

// Fills a rectangle through the device's Clear, so no vertices, textures or shaders are involved
// and depth is left alone. The right and bottom edges are exclusive, and alpha is forced to
// opaque.
void ClearRect(int l, int t, int r, int b, uint32_t rgb) {
    plat::Rect rect{l, t, r, b};
    Card_Device()->Clear(1, &rect, plat::CLEAR_TARGET, 0xFF000000u | rgb, 0.0f, 0);
}

// A horizontal grey ramp from black (left) to white (right) over the whole screen.
void DrawRamp() {
    // The layout must match the FVF set below: four position floats, then the colour. The
    // positions are already in screen pixels, so no world or view transform applies.
    struct V {
        float x, y, z, rhw;
        uint32_t colour;
    };
    const V quad[4] = {{0, 0, 0.5f, 0.5f, 0xFF000000},
                       {kW, 0, 0.5f, 0.5f, 0xFFFFFFFF},
                       {0, kH, 0.5f, 0.5f, 0xFF000000},
                       {kW, kH, 0.5f, 0.5f, 0xFFFFFFFF}};
    plat::GfxDevice* d = Card_Device();
    Card_SetSingleTexture();
    Card_Set2DAlphaTest(0, 0);
    // With no texture bound, the vertex colours alone make the picture.
    d->SetTexture(0, nullptr);
    d->SetFVF(plat::FVF_XYZRHW | plat::FVF_DIFFUSE);
    d->DrawPrimitiveUP(plat::PT_TRIANGLESTRIP, 2, quad, sizeof(V));
}

// One level frame: the world (drawn by `world`) through the effects, then presented.
template <typename F>
void WorldFrame(F world) {
    // Bloom_BeginScene chooses the surface the world is drawn to, so it must come before the clear
    // and the drawing; with bloom off that stays the back buffer. After Bloom_EndScene,
    // Bloom_Apply runs the passes onto the back buffer, and Card_EndFrame presents the result that
    // PresentedPixel reads.
    Bloom_BeginScene();
    Card_BeginFrame();
    Card_Device()->Clear(0, nullptr, plat::CLEAR_TARGET | plat::CLEAR_ZBUFFER, 0xFF000000u | kDark, 0.0f, 0);
    world();
    Bloom_EndScene();
    Bloom_Apply();
    Card_EndFrame();
}

// Covers x 300 to 339 and y 220 to 259, so 340 and 260 are the first pixels outside it.
void BrightSquare() { ClearRect(300, 220, 340, 260, 0xFFFFFF); }

// The pictures measured with this are grey, so one channel is enough to judge their brightness.
int Red(uint32_t rgb) { return static_cast<int>((rgb >> 16) & 255); }

// The size of the set is the number of different colours in the row from x0 up to but not
// including x1, which tells a smooth ramp from a banded one.
std::set<uint32_t> RowColours(int y, int x0, int x1) {
    std::set<uint32_t> colours;
    for (int x = x0; x < x1; ++x) colours.insert(cardtest::PresentedPixel(x, y));
    return colours;
}

}  // namespace

TEST(ScreenQuad, OnlyTheFirstAndLastVerticesAreInsetByHalfATexel) {
    ScreenQuadVertex q[4];
    ScreenQuad_Build(640, 480, q);
    // Half a texel at this size: 0.5 / 640 = 1 / 1280 across and 0.5 / 480 = 1 / 960 down.
    const float du = 1.0f / 1280.0f, dv = 1.0f / 960.0f;
    // The vertices run top left, top right, bottom left, bottom right, as a triangle strip needs.
    // The first is inset on both axes from 0 and the last on both from 1, while the middle two are
    // inset only on the coordinate that is near 1 and keep an exact 0 on the other.
    const float expected[4][4] = {{0, 0, du, dv}, {640, 0, 1 - du, 0}, {0, 480, 0, 1 - dv}, {640, 480, 1 - du, 1 - dv}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(q[i].x, expected[i][0]) << i;
        EXPECT_FLOAT_EQ(q[i].y, expected[i][1]) << i;
        EXPECT_FLOAT_EQ(q[i].u, expected[i][2]) << i;
        EXPECT_FLOAT_EQ(q[i].v, expected[i][3]) << i;
        EXPECT_FLOAT_EQ(q[i].z, 0.5f);
        EXPECT_FLOAT_EQ(q[i].rhw, 0.5f);
        EXPECT_EQ(q[i].diffuse, 0xFFFFFFFFu);
        EXPECT_EQ(q[i].specular, 0xFFFFFFFFu);
    }
}

TEST(Bloom, PixelShadersTwoGlowAroundABrightSpotWithoutToon) {
    // Version 2.0 is enough for bloom but below the 3.0 that toon asks for, so only the first
    // target exists.
    OpenWithEffects("ps=2.0");
    EXPECT_TRUE(cardtest::LogHas("Toon_CreateEffect(): PIXEL SHADER (2.0) < 3.0 *SKIPPING TOON SHADER*"));
    EXPECT_TRUE(cardtest::LogHas("CREATE RENDERTARGET FORMAT: 22 SCREEN W,H: 640x480"));
    ASSERT_EQ(gScreenFx.bloomOn, 1);
    EXPECT_EQ(gScreenFx.toonOn, 0);
    EXPECT_NE(gScreenFx.target[0], nullptr);
    EXPECT_EQ(gScreenFx.target[1], nullptr);
    WorldFrame(BrightSquare);
    // Far from the spot the scene is only a touch darker; the spot stays white; just outside
    // it the glow brightens the background.
    const int far = Red(cardtest::PresentedPixel(60, 60));
    EXPECT_NEAR(far, 0x30 * 0.98, 2);
    EXPECT_EQ(cardtest::PresentedPixel(320, 240), 0xFFFFFFu);
    // Each point is the second pixel outside one side of the square, so the glow has to spread in
    // all four directions.
    for (auto [x, y] : {std::pair{341, 240}, std::pair{298, 240}, std::pair{320, 261}, std::pair{320, 218}})
        EXPECT_GT(Red(cardtest::PresentedPixel(x, y)), far + 30) << x << "," << y;
    // Some twenty pixels past the square's right edge the brightness is back within 4 levels of
    // the far background.
    EXPECT_LT(Red(cardtest::PresentedPixel(360, 240)), far + 4) << "the glow fades within a few pixels";
    // The HUD's scene is open on the back buffer after the passes.
    EXPECT_EQ(Card_Device()->renderTarget, nullptr);
}

TEST(Toon, BandsTheRampAndOutlinesSharpEdges) {
    // An empty override string leaves the device's own caps in force, so both effects can load.
    OpenWithEffects("");
    ASSERT_EQ(gScreenFx.bloomOn, 1);
    ASSERT_EQ(gScreenFx.toonOn, 1);
    EXPECT_NE(gScreenFx.target[1], nullptr);
    WorldFrame(DrawRamp);
    // These 600 pixels span about 240 grey levels on a plain ramp, so three to five colours can
    // only come from banding.
    std::set<uint32_t> ramp = RowColours(200, 20, 620);
    EXPECT_GE(ramp.size(), 3u);
    EXPECT_LE(ramp.size(), 5u) << "a smooth ramp comes out in a few bands";

    WorldFrame([] {
        ClearRect(0, 0, 320, kH, 0x202020);
        ClearRect(320, 0, kW, kH, 0xFFFFFF);
    });
    // The outline's exact column is not fixed, so the darkest pixel near the edge at x 320 is
    // taken. Both sides are brighter than 24 (0x20 is 32), so a lower value must be the outline
    // itself.
    int darkest = 255;
    for (int x = 314; x <= 326; ++x) darkest = std::min(darkest, Red(cardtest::PresentedPixel(x, 200)));
    EXPECT_LT(darkest, 24) << "an outline where the brightness jumps";
    // Well away from the edge the dark half keeps its brightness, so the low value above is not
    // just the toon bands darkening that side.
    EXPECT_GT(Red(cardtest::PresentedPixel(100, 200)), 24);
    EXPECT_GT(Red(cardtest::PresentedPixel(540, 200)), 200);
}

// The picture's edges are no edges in it: with sky over ground (and sky beside ground) the
// first and last rows and columns come out as the rows and columns beside them, not
// outlined where the picture's far side differs.
TEST(Toon, OutlinesNothingAlongThePicturesBorder) {
    OpenWithEffects("");
    ASSERT_EQ(gScreenFx.toonOn, 1);
    constexpr uint32_t kSky = 0x90B0F0, kGround = 0x203010;
    struct Case {
        // The two splits make opposite borders differ, one top against bottom and the other left
        // against right. A filter that wrapped round to the far side would then see a false edge.
        const char* what;
        plat::Rect sky;
    } cases[] = {{"sky over ground", {0, 0, kW, kH / 2}}, {"sky left of ground", {0, 0, kW / 2, kH}}};
    for (const Case& c : cases) {
        WorldFrame([&] {
            ClearRect(0, 0, kW, kH, kGround);
            ClearRect(c.sky.left, c.sky.top, c.sky.right, c.sky.bottom, kSky);
        });
        // Each border pixel is paired with one three pixels further in, on the same side of the
        // split, so the two must match exactly. The points at three quarters cover ground in the
        // split where the quarter points cover sky.
        struct Edge {
            const char* name;
            int x, y, insideX, insideY;
        } edges[] = {{"top row", kW / 4, 0, kW / 4, 3},          {"bottom row", kW / 4, kH - 1, kW / 4, kH - 4},
                     {"left column", 0, kH / 4, 3, kH / 4},      {"right column", kW - 1, kH / 4, kW - 4, kH / 4},
                     {"top row, far end", kW * 3 / 4, 0, kW * 3 / 4, 3}, {"left column, low", 0, kH * 3 / 4, 3, kH * 3 / 4}};
        for (const Edge& e : edges)
            EXPECT_EQ(cardtest::PresentedPixel(e.x, e.y), cardtest::PresentedPixel(e.insideX, e.insideY))
                << c.what << ": the " << e.name;
    }
}

TEST(Toon, ToonOffCopiesTheBloomResultWithTheFixedStages) {
    // The switch does not stop the effect from loading: toonOn is still 1 below, and only the way
    // the final picture is drawn changes.
    gToonEffectSwitch = 0;
    OpenWithEffects("");
    ASSERT_EQ(gScreenFx.toonOn, 1);
    WorldFrame(DrawRamp);
    // The toon bands give at most five colours on this same row.
    EXPECT_GT(RowColours(200, 20, 620).size(), 100u) << "no bands without the toon effect";
    WorldFrame(BrightSquare);
    EXPECT_NEAR(Red(cardtest::PresentedPixel(60, 60)), 0x30 * 0.98, 2);
    EXPECT_GT(Red(cardtest::PresentedPixel(341, 240)), 0x30 + 30) << "the bloom still glows";
}

TEST(Bloom, LowPixelShadersDrawTheWorldStraightToTheBackBuffer) {
    // Below the 2.0 that bloom needs. The log messages expected below show this version as 1.0.
    plat::Gfx_SetCapsOverridesForTest("ps=1.1");
    gFullScreen = 3;
    ASSERT_TRUE(cardtest::OpenCard(cardtest::Backend::Gl, kW, kH));
    std::string error;
    ASSERT_TRUE(kit::WriteScreenEffects(".", &error)) << error;
    // Counted before anything is made, so an equal count afterwards proves that no render target
    // was left in the default pool.
    const int pool = Card_Device()->defaultPoolCount();
    Bloom_CreateEffect();
    Toon_CreateEffect();
    Bloom_CreateRenderTargets();
    EXPECT_TRUE(cardtest::LogHas("Bloom_CreateEffect(): PIXEL SHADER (1.0) < 2.0 *SKIPPING BLOOM SHADER*"));
    EXPECT_TRUE(cardtest::LogHas("Toon_CreateEffect(): PIXEL SHADER (1.0) < 3.0 *SKIPPING TOON SHADER*"));
    EXPECT_FALSE(cardtest::LogHasInOrder({"CREATE RENDERTARGET"}));
    EXPECT_EQ(gScreenFx.bloomOn, 0);
    EXPECT_EQ(Card_Device()->defaultPoolCount(), pool);
    cardtest::SettleFrames();
    Bloom_BeginScene();
    EXPECT_EQ(Card_Device()->renderTarget, nullptr);
    WorldFrame(BrightSquare);
    // An exact match, without the slight dimming that the bloom passes cause, so the passes did
    // not run.
    EXPECT_EQ(cardtest::PresentedPixel(60, 60), kDark) << "the scene is shown as drawn";
    // Only a few pixels outside the square, where a glow would show.
    EXPECT_EQ(cardtest::PresentedPixel(343, 240), kDark);
}

TEST(Bloom, TargetsAreReleasedAndMadeAgainAcrossADeviceLoss) {
    OpenWithEffects("");
    ASSERT_EQ(gScreenFx.bloomOn, 1);
    plat::GfxDevice* d = Card_Device();
    const int pool = d->defaultPoolCount();
    plat::Gfx_InjectDeviceLoss();
    // Clears the messages from the first creation, so the ordered check below can only be met by
    // the recovery.
    DebugLog_Clear();
    // The frame draws nothing; it is there so that presenting it reports the loss and sets off the
    // recovery.
    Card_BeginFrame();
    Card_EndFrame();
    ASSERT_TRUE(cardtest::LogHasInOrder({"QRTZ_LostDevice_ReleaseResources(): RELEASE BLOOM RENDER TARGET",
                                         "QRTZ_LostDevice_Reset(): CALLING> CC_ResetCardForNewResolution()",
                                         "QRTZ_LostDevice_ReleaseResources(): RECREATE BLOOM EFFECT",
                                         "QRTZ_LostDevice_RestoreResources(): RECREATE BLOOM RENDER TARGET",
                                         "CREATE RENDERTARGET FORMAT: 22 SCREEN W,H: 640x480",
                                         "QRTZ_LostDevice_Reset(): DONE"}));
    EXPECT_FALSE(cardtest::LogHasInOrder({"QRTZ_LostDevice_Reset(): CC_ResetCardForNewResolution() *FAILURE*"}));
    EXPECT_EQ(d->TestCooperativeLevel(), plat::GFX_OK);
    EXPECT_EQ(gScreenFx.bloomOn, 1);
    EXPECT_EQ(gScreenFx.toonOn, 1);
    EXPECT_NE(gScreenFx.target[0], nullptr);
    // A target kept from before the loss would make this count higher than the one taken at the
    // start.
    EXPECT_EQ(d->defaultPoolCount(), pool) << "nothing left over from before the loss";
    // The effects work again.
    gToonEffectSwitch = 0;
    WorldFrame(BrightSquare);
    EXPECT_GT(Red(cardtest::PresentedPixel(341, 240)), 0x30 + 30);

    // A new screen size gives targets of that size.
    Bloom_ReleaseRenderTargets();
    // Two fewer: the bloom target and the toon target.
    EXPECT_EQ(d->defaultPoolCount(), pool - 2);
    // The targets take their size from these fields when they are made. The card itself was opened
    // at 640x480, so 800 and 600 can only come from here.
    API.pickedWidth = 800;
    API.pickedHeight = 600;
    Bloom_CreateRenderTargets();
    ASSERT_NE(gScreenFx.target[0], nullptr);
    EXPECT_EQ(gScreenFx.target[0]->width(), 800);
    EXPECT_EQ(gScreenFx.target[1]->height(), 600);
}

TEST(Bloom, TargetsThatCannotBeMadeTurnBloomOff) {
    OpenWithEffects("");
    // The good targets are released first, so the count below is taken without them and shows
    // whether the failed attempt leaves anything behind.
    Bloom_ReleaseRenderTargets();
    const int pool = Card_Device()->defaultPoolCount();
    API.pickedWidth = 20000;  // wider than any texture the card makes
    Bloom_CreateRenderTargets();
    EXPECT_TRUE(cardtest::LogHas("Bloom_CreateRenderTargets(): *** RENDERTARGET FAILURE *** BLOOM OFF"));
    EXPECT_EQ(gScreenFx.bloomOn, 0);
    EXPECT_EQ(Card_Device()->defaultPoolCount(), pool);
    // With bloom turned off by the failure, starting a scene must leave drawing on the back
    // buffer.
    Bloom_BeginScene();
    EXPECT_EQ(Card_Device()->renderTarget, nullptr);
}

TEST(Bloom, DamagedEffectFilesLeaveTheirEffectOffSilently) {
    struct Case {
        const char* name;
        std::string text;  // "" with `missing`: no file at all
        bool missing;
    };
    const Case cases[] = {
        {"missing", "", true},
        {"empty", "", false},
        {"no pixel section", "#param CurrentEye 0\n", false},
        {"bad declaration", "#param CurrentEye\n#pixel\nvoid vx_main() { out_color = vec4(1.0); }\n", false},
        {"register out of range", "#texture tex1 7\n#pixel\nvoid vx_main() { out_color = vec4(1.0); }\n", false},
        {"does not compile", "#pixel\nvoid vx_main() { out_color = undefined_thing; }\n", false},
        {"binary junk", std::string("\x01\xff\x00#pixel\n\x7f\x80", 10), false},
    };
    plat::Gfx_SetCapsOverridesForTest("");
    gFullScreen = 3;
    ASSERT_TRUE(cardtest::OpenCard(cardtest::Backend::Gl, kW, kH));
    const int pool = Card_Device()->defaultPoolCount();
    for (const Case& c : cases) {
        // Both effects get the same damage in each round. The old file is removed first, so the
        // missing case really finds none.
        for (const char* file : {kBloomEffectFile, kToonEffectFile}) {
            std::string error;
            std::filesystem::remove(file);
            if (!c.missing) {
                ASSERT_TRUE(kit::WriteFileText(".", file, c.text, &error)) << error;
            }
        }
        // The log must be empty after the load attempts, so messages from opening the card or from
        // an earlier round are dropped here.
        DebugLog_Clear();
        Bloom_CreateEffect();
        Toon_CreateEffect();
        Bloom_CreateRenderTargets();
        EXPECT_EQ(gScreenFx.bloomOn, 0) << c.name;
        EXPECT_EQ(gScreenFx.toonOn, 0) << c.name;
        EXPECT_EQ(gScreenFx.bloomEffect, nullptr) << c.name;
        // A damaged file is passed over without a word, unlike a low shader version, which logs
        // that the effect is skipped.
        EXPECT_TRUE(cardtest::Log().empty()) << c.name;
        EXPECT_EQ(Card_Device()->defaultPoolCount(), pool) << c.name;
        // Released at the end of every round, in the reverse order of creation, so the next case
        // starts with nothing loaded.
        Toon_ReleaseEffect();
        Bloom_ReleaseEffect();
    }
}
