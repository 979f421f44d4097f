// The 2D screen draws: the vertices they hand the device (recording twin) and, for the
// quads, where they land (GL device).
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "render/card_draw.h"
#include "render/card_state.h"
#include "tests/render/card_fixture.h"

using namespace cardtest;
using namespace plat;

namespace {

// Copies the recorded bytes out as vertices, so a result stays valid after the next draw. The
// tests rely on the record holding the latest draw alone.
std::vector<CardVertex> LastQuad() {
    const std::vector<uint8_t>& bytes = Gfx_RecordedVertices();
    std::vector<CardVertex> v(bytes.size() / sizeof(CardVertex));
    std::memcpy(v.data(), bytes.data(), v.size() * sizeof(CardVertex));
    return v;
}

}  // namespace

TEST(CardDraw, AreaQuadsTakeHalfTexelInsetCoordinates) {
    ASSERT_TRUE(OpenCard(Backend::Recording));
    VideoTexture tex{nullptr, 256, 256};
    Card_DrawTextureArea(&tex, 0, 10, 20, 100, 50, 0, 0, 256, 256);
    std::vector<CardVertex> v = LastQuad();
    ASSERT_EQ(v.size(), 4u);
    // Only the near edge is inset here: u starts at 0.5 / 256, while the far edge is 256 / 256 =
    // 1.
    EXPECT_FLOAT_EQ(v[0].u, 0.5f / 256);
    EXPECT_FLOAT_EQ(v[3].u, 1.0f);
    EXPECT_FLOAT_EQ(v[3].v, 1.0f);
    // The corners come as top-left, top-right, bottom-left, bottom-right: vertex 1 lies at x = 10
    // + 100 and vertex 2 at y = 20 + 50.
    EXPECT_FLOAT_EQ(v[1].x, 110);
    EXPECT_FLOAT_EQ(v[2].y, 70);
    EXPECT_FLOAT_EQ(v[0].z, 0.5f);
    EXPECT_FLOAT_EQ(v[0].rhw, 0.5f);
    // A whole-texture quad is inset by half a texel on every edge.
    Card_DrawTextureQuad(&tex, 0, 0, 10, 10);
    v = LastQuad();
    EXPECT_FLOAT_EQ(v[0].u, 1.0f / 512);
    EXPECT_FLOAT_EQ(v[3].v, 1.0f - 1.0f / 512);
}

TEST(CardDraw, RotatedQuadAtAngleZeroIsRootTwoLarger) {
    ASSERT_TRUE(OpenCard(Backend::Recording));
    VideoTexture tex{nullptr, 64, 64};
    Card_DrawTextureAreaRotated(&tex, 0, 100, 100, 40, 20, 0, 0, 64, 64, 1.0f, 0);
    std::vector<CardVertex> v = LastQuad();
    ASSERT_EQ(v.size(), 4u);
    // The extent is taken over all corners, so the check does not depend on which vertex comes
    // first.
    float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
    for (const CardVertex& c : v) {
        minX = std::fmin(minX, c.x);
        maxX = std::fmax(maxX, c.x);
        minY = std::fmin(minY, c.y);
        maxY = std::fmax(maxY, c.y);
    }
    EXPECT_NEAR(maxX - minX, 40 * 1.41421f, 1e-3);
    EXPECT_NEAR(maxY - minY, 20 * 1.41421f, 1e-3);
    // The growth is even about the centre, 100 + 40 / 2 = 120: the width of about 56.57 runs from
    // about 91.7 to 148.3.
    EXPECT_NEAR((maxX + minX) / 2, 120, 1e-3);
}

TEST(CardDraw, ColouredQuadTurnsByQuarterTurnsModuloFour) {
    ASSERT_TRUE(OpenCard(Backend::Recording));
    VideoTexture tex{nullptr, 64, 64};
    // Draws with the given turns and returns eight floats, u then v for each vertex, so vertex n
    // has its pair at 2n and 2n + 1. The alpha argument goes into the diffuse colour only; the
    // specular keeps FF.
    auto uvs = [&](int turns) {
        Card_DrawTextureAreaColoured(&tex, 0x102030, 0, 0, 10, 10, 0, 0, 64, 64, 0x80, turns);
        std::vector<CardVertex> v = LastQuad();
        EXPECT_EQ(v[0].diffuse, 0x80102030u);
        EXPECT_EQ(v[0].specular, 0xFF102030u);
        std::vector<float> out;
        for (const CardVertex& c : v) {
            out.push_back(c.u);
            out.push_back(c.v);
        }
        return out;
    };
    std::vector<float> none = uvs(0), one = uvs(1), five = uvs(5);
    EXPECT_EQ(uvs(4), none);
    // A negative count leaves the quad unturned: -3 gives the layout of 0, not that of 1 as
    // counting round by four would.
    EXPECT_EQ(uvs(-3), none);
    EXPECT_EQ(five, one);
    // One turn: the top-left corner's coordinates move to the top-right corner.
    EXPECT_FLOAT_EQ(one[2], none[0]);
    EXPECT_FLOAT_EQ(one[3], none[1]);
    // ...and the bottom-left's to the top-left.
    EXPECT_FLOAT_EQ(one[0], none[4]);
    EXPECT_FLOAT_EQ(one[1], none[5]);
}

TEST(CardDraw, ClearKindsAndFilledRectangles) {
    ASSERT_TRUE(OpenCard(Backend::Gl));
    SettleFrames();
    Card_BeginFrame();
    Card_Clear(kClearAll, 0, 0, 0, 0, 0, 0, 200, 0.0f);
    // The red of 255 passed here must not show: pixel (0, 0) is still the blue of 200 (C8) from
    // the clear before.
    Card_Clear(kClearDepthStencil, 0, 0, 0, 0, 255, 0, 0, 0.0f);  // leaves colour alone
    Card_DrawFilledRect(10, 10, 20, 20, 0xFF0000, 255);
    Card_DrawFilledRect(40, 10, 20, 20, 0xFFFFFF, 128);
    Card_DrawColourRect(70, 10, 5, 5, 0xFF00FF00u);
    Card_EndFrame();
    EXPECT_EQ(PresentedPixel(0, 0), 0x0000C8u);
    EXPECT_EQ(PresentedPixel(10, 10), 0xFF0000u);
    // The rectangle covers 10 to 29 in both directions, since 10 + 20 is the first pixel outside.
    EXPECT_EQ(PresentedPixel(29, 29), 0xFF0000u);
    EXPECT_EQ(PresentedPixel(30, 30), 0x0000C8u);
    uint32_t half = PresentedPixel(50, 20);
    // White at alpha 128 over blue 200: red becomes about 255 * 128 / 255 = 128, blue about 200 +
    // 55 * 128 / 255 = 228. The tolerance of 2 allows for rounding.
    EXPECT_NEAR(static_cast<int>(half >> 16), 128, 2);
    EXPECT_NEAR(static_cast<int>(half & 0xFF), 228, 2);
    // A colour rectangle takes the blending left by the fill preset.
    EXPECT_EQ(PresentedPixel(72, 12), 0x00FF00u);
}

TEST(CardDraw, TextureQuadDrawsItsTexels) {
    ASSERT_TRUE(OpenCard(Backend::Gl));
    SettleFrames();
    GfxTexture* t = nullptr;
    ASSERT_EQ(Card_Device()->CreateTexture(4, 4, 1, 0, FMT_A8R8G8B8, POOL_MANAGED, &t), GFX_OK);
    LockedRect lr;
    t->LockRect(0, &lr, nullptr, 0);
    // Rows are reached through the pitch in bytes, as a locked row may be longer than its 16 bytes
    // of texels. The left two columns are opaque red, the right two have alpha 0.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(lr.bits) + y * lr.pitch)[x] = x < 2 ? 0xFFFF0000u : 0x00000000u;
    t->UnlockRect(0);
    VideoTexture tex{t, 4, 4};
    Card_BeginFrame();
    Card_Clear(kClearAll, 0, 0, 0, 0, 0, 0, 255, 0.0f);
    Card_DrawTexture(&tex, 1, 100, 100, 40, 40);  // blended: the transparent half shows the frame
    Card_EndFrame();
    // Each texel covers 10 pixels, so x = 105 falls in the first column and 135 in the last, both
    // well away from the edge between red and transparent at 120.
    EXPECT_EQ(PresentedPixel(105, 120), 0xFF0000u);
    EXPECT_EQ(PresentedPixel(135, 120), 0x0000FFu);
    // The test holds its own reference from CreateTexture and gives it up only after the last draw
    // that uses tex.
    t->Release();
}
