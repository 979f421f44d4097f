// World polygon drawing: the face triangulation, what the face, fan, triangle and point
// draws hand the device (recording device), and lit faces on screen (GL device).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "render/card_draw.h"
#include "render/card_state.h"
#include "render/frame_lights.h"
#include "render/world_cache.h"
#include "render/world_poly.h"
#include "shell/debug_log.h"
#include "tests/render/card_fixture.h"
#include "tests/render/world_records.h"

using namespace cardtest;
using namespace worldtest;
using namespace plat;

namespace {

// Sets only the count and the edge flags and leaves the coordinates at zero, which is enough for
// the split. Nothing checks the list's length, so it must fit in p.v.
CardFacePoly Poly(std::initializer_list<int> flags) {
    CardFacePoly p{};
    p.count = static_cast<int32_t>(flags.size());
    int i = 0;
    for (int f : flags) p.v[i++].edge = f;
    return p;
}

// A screen rectangle as a face (corners clockwise on screen from the top left), all edges
// flagged, at BSP depth `depth`.
CardFacePoly Rectangle(float x0, float y0, float x1, float y1, float depth) {
    CardFacePoly p{};
    p.count = 4;
    // Corner 0 is top left, 1 top right, 2 bottom right and 3 bottom left. The expected vertices
    // in the tests below are worked out from this numbering.
    const float xs[4] = {x0, x1, x1, x0}, ys[4] = {y0, y0, y1, y1};
    for (int i = 0; i < 4; ++i) p.v[i] = CardFacePolyVertex{xs[i], ys[i], depth, 0, 1};
    return p;
}
// One pair for each corner, in the order of Rectangle. The base set reaches 1 and the lightmap set
// only 0.25, so a recorded u or v shows which set a pass used.
const float kBaseUV[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
const float kLightmapUV[4][2] = {{0.0f, 0.0f}, {0.25f, 0.0f}, {0.25f, 0.25f}, {0.0f, 0.25f}};

// Copies the raw vertex bytes into typed vertices. The device holds the bytes of the latest draw
// only, so V must be the vertex type of that draw; memcpy needs it to be trivially copyable.
template <typename V>
std::vector<V> Recorded() {
    const std::vector<uint8_t>& bytes = Gfx_RecordedVertices();
    std::vector<V> v(bytes.size() / sizeof(V));
    std::memcpy(v.data(), bytes.data(), v.size() * sizeof(V));
    return v;
}

// Compares only the start of each recorded call, so "DrawPrimitiveUP" counts all draws, while
// "DrawPrimitiveUP 4 1" narrows it to triangle lists (4) by their primitive count.
int CountCalls(const std::string& prefix) {
    int n = 0;
    for (const std::string& l : Gfx_RecordedCalls())
        if (l.compare(0, prefix.size(), prefix) == 0) ++n;
    return n;
}

// Index of the first recorded call starting with `prefix` at or after `from`, -1 when none.
int CallAt(const std::string& prefix, int from = 0) {
    const auto& calls = Gfx_RecordedCalls();
    // A negative `from`, such as the -1 of an earlier failed search, becomes a huge index here.
    // The loop then never runs and the answer is -1 again.
    for (size_t i = static_cast<size_t>(from); i < calls.size(); ++i)
        if (calls[i].compare(0, prefix.size(), prefix) == 0) return static_cast<int>(i);
    return -1;
}

// Gives each test a recording device with the world cache and the lightmap free list in place, so
// draws can be checked as text calls and vertex bytes without a screen.
class WorldPolyRecorded : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs on a device
        // that did not open.
        ASSERT_TRUE(OpenCard(Backend::Recording));
        Card_CreateWorldCache(0);
        Card_BuildLightmapFreeList();
        // Cleared last, so that calls recorded during the setup do not enter the counts and
        // positions the tests check.
        Gfx_ClearRecordedCalls();
    }
};

}  // namespace

// With all edges flagged, n vertices give n - 2 triangles that share the last vertex: five give
// (0, 1, 4), (1, 2, 4), (2, 3, 4). Unflagged edges change the split: {1, 0, 0} adds the degenerate
// (1, 2, 2), and no flags at all give no triangles.
TEST(WorldPoly, SplitPolyFanFollowsTheEdgeFlags) {
    using Tri = std::vector<std::vector<int>>;
    const struct {
        std::initializer_list<int> flags;
        Tri triangles;
    } cases[] = {
        {{1, 1, 1}, {{0, 1, 2}}},
        {{1, 1, 1, 1}, {{0, 1, 3}, {1, 2, 3}}},
        {{1, 1, 1, 1, 1}, {{0, 1, 4}, {1, 2, 4}, {2, 3, 4}}},
        {{1, 1, 1, 0, 0}, {{0, 1, 4}, {1, 2, 3}, {1, 3, 4}}},
        {{1, 0, 0}, {{0, 1, 2}, {1, 2, 2}}},
        {{0, 0, 0}, {}},
        {{0, 0, 0, 0}, {}},
    };
    for (const auto& c : cases) {
        CardFacePoly p = Poly(c.flags);
        SCOPED_TRACE(p.count);
        const int n = Card_SplitPolyFan(&p);
        // Must be fatal: the loop below indexes the expected list by t, and a larger n would read
        // past its end.
        ASSERT_EQ(n, static_cast<int>(c.triangles.size()));
        EXPECT_EQ(gCardTriangleCount, n);
        for (int t = 0; t < n; ++t)
            EXPECT_EQ((std::vector<int>{gCardTriangles[t][0], gCardTriangles[t][1], gCardTriangles[t][2]}),
                      c.triangles[static_cast<size_t>(t)])
                << t;
    }
}

// The bound is n and not n - 2, because unflagged edges can add triangles: {1, 0, 0} above already
// gives two for three vertices. The loops try 8184 patterns, the sum of 2^3 to 2^12.
TEST(WorldPoly, SplitPolyFanNeverHoldsMoreTrianglesThanVertices) {
    // Every flag pattern of up to 12 vertices, and one flag only for the largest polygons.
    for (int n = 3; n <= 12; ++n)
        for (int bits = 0; bits < (1 << n); ++bits) {
            CardFacePoly p{};
            p.count = n;
            // Bit i is the edge flag of vertex i, so bits = 5 flags vertices 0 and 2.
            for (int i = 0; i < n; ++i) p.v[i].edge = (bits >> i) & 1;
            const int t = Card_SplitPolyFan(&p);
            ASSERT_LE(t, n) << n << " " << bits;
            for (int k = 0; k < t; ++k)
                for (int j = 0; j < 3; ++j) ASSERT_TRUE(gCardTriangles[k][j] >= 0 && gCardTriangles[k][j] < n);
        }
    CardFacePoly p{};
    p.count = kCardFacePolyMax;
    // With only the last edge flagged the split reaches the bound exactly, one triangle for each
    // vertex.
    p.v[kCardFacePolyMax - 1].edge = 1;
    EXPECT_EQ(Card_SplitPolyFan(&p), kCardFacePolyMax);
}

TEST_F(WorldPolyRecorded, FacesOf2Or33VerticesDrawNothingAndSucceed) {
    auto tex = MakeTexture(128, 0x1234);
    auto lm = MakeLightmap(4, 4, 0x4321);
    for (int count : {2, 33}) {
        CardFacePoly p = Rectangle(0, 0, 10, 10, 10);
        // Only four corners and four coordinate pairs are filled in. For a count of 33 the draw
        // must therefore turn the face away before it reads its vertices.
        p.count = count;
        EXPECT_EQ(Card_DrawLightmapPoly(&p, kBaseUV, kLightmapUV, &tex->record, 0, &lm->record), 1);
        EXPECT_EQ(Card_DrawTexturedLightmapPoly(&p, kBaseUV, kLightmapUV, &tex->record, 0, &lm->record), 1);
    }
    EXPECT_EQ(CountCalls("DrawPrimitiveUP"), 0);
    // The slot is still null as MakeLightmap left it, so the face was refused before its lightmap
    // entered the cache.
    EXPECT_EQ(lm->record.cacheSlot, nullptr);
}

TEST_F(WorldPolyRecorded, TwoPassFaceDrawsTheLightmapThenTheBaseTexture) {
    auto tex = MakeTexture(128, 0x1234);
    auto lm = MakeLightmap(4, 4, 0x4321);
    CardFacePoly p = Rectangle(10, 20, 110, 70, 8.0f);
    EXPECT_EQ(Card_DrawLightmapPoly(&p, kBaseUV, kLightmapUV, &tex->record, 1, &lm->record), 1);
    // Pass one: blending and depth writes off, one triangle a call; pass two: both on.
    const int off = CallAt("SetRenderState ALPHABLENDENABLE 0");
    const int on = CallAt("SetRenderState ALPHABLENDENABLE 1");
    ASSERT_GE(off, 0);
    ASSERT_GT(on, off);
    EXPECT_GT(CallAt("SetRenderState ZWRITEENABLE 0"), off);
    EXPECT_GT(CallAt("SetRenderState ZWRITEENABLE 1"), on);
    // Two triangles for the rectangle in each of two passes make four calls.
    EXPECT_EQ(CountCalls("DrawPrimitiveUP 4 1"), 4);
    // The first draw after blending goes off comes before blending goes on, so the first pass does
    // draw with it off.
    EXPECT_EQ(CallAt("DrawPrimitiveUP", off) < on, true);
    EXPECT_EQ(gCardState.alphaBlendEnable, 1u);
    EXPECT_EQ(gCardState.zWriteEnable, 1u);
    // The last triangle (1, 2, 3) with the base coordinates, z = rhw = 1 / (16 x depth).
    std::vector<CardVertex> v = Recorded<CardVertex>();
    // Only the last call's three vertices remain. v[0] is corner 1 (x 110), v[1] corner 2 (y 70, u
    // 1) and v[2] corner 3 (v 1).
    ASSERT_EQ(v.size(), 3u);
    EXPECT_FLOAT_EQ(v[0].x, 110);
    EXPECT_FLOAT_EQ(v[1].y, 70);
    EXPECT_FLOAT_EQ(v[0].z, 1.0f / 128);
    EXPECT_FLOAT_EQ(v[0].rhw, 1.0f / 128);
    EXPECT_EQ(v[0].diffuse, 0xFFFFFFFFu);
    EXPECT_EQ(v[0].specular, 0xFFFFFFFFu);
    EXPECT_FLOAT_EQ(v[1].u, 1);
    EXPECT_FLOAT_EQ(v[2].v, 1);
    // The level argument 1 of the draw selects levels[1] here. It is the texture left bound
    // because the base pass comes last.
    EXPECT_EQ(gCardBoundTexture, gWorldCache[110].levels[1]->texture);
}

TEST_F(WorldPolyRecorded, WithoutABaseTextureOnlyTheLightmapIsDrawn) {
    auto tex = MakeTexture(64, 0x1234);  // not a cached size
    auto lm = MakeLightmap(4, 4, 0x4321);
    CardFacePoly p = Rectangle(10, 20, 110, 70, 8.0f);
    EXPECT_EQ(Card_DrawLightmapPoly(&p, kBaseUV, kLightmapUV, &tex->record, 0, &lm->record), 1);
    // Two triangles in a single pass; the missing base texture drops the second pass but the face
    // still returns 1.
    EXPECT_EQ(CountCalls("DrawPrimitiveUP 4 1"), 2);
    // Blending and depth writes stay off, since the second pass that turns them on again did not
    // run.
    EXPECT_EQ(gCardState.alphaBlendEnable, 0u);
    EXPECT_EQ(gCardState.zWriteEnable, 0u);
    std::vector<CardVertex> v = Recorded<CardVertex>();
    // Corner 2 has u 1 in the base set and 0.25 in the lightmap set, so this was the lightmap
    // pass.
    EXPECT_FLOAT_EQ(v[1].u, 0.25f);
    // Without its lightmap (above 16 x 16) the face is not drawn at all.
    auto big = MakeLightmap(17, 4, 0x4321);
    Gfx_ClearRecordedCalls();
    EXPECT_EQ(Card_DrawLightmapPoly(&p, kBaseUV, kLightmapUV, &tex->record, 0, &big->record), 1);
    EXPECT_EQ(CountCalls("DrawPrimitiveUP"), 0);
}

TEST_F(WorldPolyRecorded, MultitextureFaceIsOneDrawWithBothCoordinatePairs) {
    auto tex = MakeTexture(256, 0x1234);
    auto lm = MakeLightmap(4, 4, 0x4321);
    CardFacePoly p = Rectangle(10, 20, 110, 70, 4.0f);
    Card_BeginMultiTexture();
    EXPECT_EQ(Card_DrawTexturedLightmapPoly(&p, kBaseUV, kLightmapUV, &tex->record, 0, &lm->record), 1);
    Card_EndMultiTexture();
    EXPECT_EQ(CountCalls("DrawPrimitiveUP"), 1);
    // One triangle list (4) of two triangles, against four separate calls on the two-pass path.
    EXPECT_EQ(CountCalls("DrawPrimitiveUP 4 2"), 1);
    EXPECT_GE(CallAt("SetTexture 1 tex"), 0);
    std::vector<CardVertex2> v = Recorded<CardVertex2>();
    // Six vertices without sharing: v[2] is corner 3, the end of the first triangle, and v[4] is
    // corner 2, the middle of the second. At depth 4, rhw is 1 / (16 x 4) = 1 / 64.
    ASSERT_EQ(v.size(), 6u);
    // Triangles (0, 1, 3) and (1, 2, 3).
    EXPECT_FLOAT_EQ(v[2].x, 10);
    EXPECT_FLOAT_EQ(v[2].y, 70);
    EXPECT_FLOAT_EQ(v[4].u, 1);
    EXPECT_FLOAT_EQ(v[4].u2, 0.25f);
    EXPECT_FLOAT_EQ(v[4].v2, 0.25f);
    EXPECT_FLOAT_EQ(v[0].rhw, 1.0f / 64);
    // A missing base texture fails the face; a missing lightmap skips it.
    auto small = MakeTexture(32, 0x1234);
    auto big = MakeLightmap(4, 20, 0x4321);
    EXPECT_EQ(Card_DrawTexturedLightmapPoly(&p, kBaseUV, kLightmapUV, &small->record, 0, &lm->record), 0);
    EXPECT_EQ(Card_DrawTexturedLightmapPoly(&p, kBaseUV, kLightmapUV, &tex->record, 0, &big->record), 1);
    // The calls were not cleared, so this 1 is still the first face's draw and neither of the two
    // later faces added one.
    EXPECT_EQ(CountCalls("DrawPrimitiveUP"), 1);
}

// A fan (6) of five vertices is three triangles. Vertex 0 stays the hub and the others follow
// backwards, which turns the winding round.
TEST_F(WorldPolyRecorded, TexturedFanReversesTheWindingAndCarriesColourAndFog) {
    VideoTexture tex = *gWorldCache[110].levels[0];
    CardFanVertex fan[5];
    for (int i = 0; i < 5; ++i)
        fan[i] = CardFanVertex{float(i), float(10 * i), 2.0f, 0.1f * i, 0.2f * i, 10, 20, 30 + i};
    Card_DrawTexturedFan(&tex, 5, fan);
    EXPECT_EQ(CountCalls("DrawPrimitiveUP 6 3"), 1);
    std::vector<CardVertex> v = Recorded<CardVertex>();
    ASSERT_EQ(v.size(), 5u);
    const int order[5] = {0, 4, 3, 2, 1};
    for (int i = 0; i < 5; ++i) {
        EXPECT_FLOAT_EQ(v[i].x, float(order[i]));
        // Fan vertices at depth 2 get z = 1 / 2, without the factor of 16 the faces use.
        EXPECT_FLOAT_EQ(v[i].z, 0.5f);
        // 10, 20 and 30 are 0x0A, 0x14 and 0x1E. The blue of 30 + i carries the source index, so
        // the colour has to follow its vertex through the reordering.
        EXPECT_EQ(v[i].diffuse, 0xFF0A141Eu + static_cast<uint32_t>(order[i]));
        EXPECT_EQ(v[i].specular, 0xFF0A141Eu + static_cast<uint32_t>(order[i])) << "no fog at 0 percent";
    }
    Gfx_ClearRecordedCalls();
    // A null texture or fewer than three vertices must leave the device untouched.
    Card_DrawTexturedFan(nullptr, 5, fan);
    Card_DrawTexturedFan(&tex, 2, fan);
    EXPECT_EQ(CountCalls("DrawPrimitiveUP"), 0);
}

TEST_F(WorldPolyRecorded, TerrainFanTurnsAndMirrorsItsTextureCoordinates) {
    VideoTexture tex = *gWorldCache[110].levels[0];
    // Without the mirror, one turn takes (u, v) to (v, 1 - u), so (1, 0) becomes (0, 0). Two turns
    // give (1 - u, 1 - v), and five act as one. The mirror alone takes u to 1 - u.
    const struct {
        int turns, mirror;
        float in[2], out[2];
    } cases[] = {
        {1, 0, {0, 0}, {0, 1}},
        {1, 0, {1, 0}, {0, 0}},
        {0, 0, {0.25f, 0.5f}, {0.25f, 0.5f}},
        {2, 0, {0.25f, 0.5f}, {0.75f, 0.5f}},
        {5, 0, {1, 0}, {0, 0}},
        {0, 1, {0.25f, 0.5f}, {0.75f, 0.5f}},
        {1, 1, {0.25f, 0.5f}, {0.5f, 0.75f}},  // mirrored to (0.75, 0.5), then (1 - v, u)
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.turns << " " << c.mirror << " " << c.in[0] << "," << c.in[1]);
        CardFanVertex fan[3];
        // All three vertices share one coordinate pair, so checking v[0] does not depend on the
        // order in which the fan is emitted.
        for (CardFanVertex& f : fan) f = CardFanVertex{0, 0, 1, c.in[0], c.in[1], 255, 255, 255};
        Card_RenderTerrainFan(&tex, c.turns, c.mirror, 3, fan);
        std::vector<CardVertex> v = Recorded<CardVertex>();
        ASSERT_EQ(v.size(), 3u);
        EXPECT_FLOAT_EQ(v[0].u, c.out[0]);
        EXPECT_FLOAT_EQ(v[0].v, c.out[1]);
    }
    // Emptied first, so that the message found below can only come from the null texture call.
    DebugLog_Clear();
    CardFanVertex fan[3] = {};
    Card_RenderTerrainFan(nullptr, 0, 0, 3, fan);
    EXPECT_TRUE(LogHas("Card_RenderTerrainFan::*tex==NULL failure"));
}

TEST_F(WorldPolyRecorded, ClippedTrianglesAreWhiteOrAmbientLit) {
    VideoTexture* tex = gWorldCache[110].levels[0];
    // The third point is at depth 2, which gives z = 1 / 2; the other two are at depth 4.
    const float points[3][3] = {{0, 0, 4}, {10, 0, 4}, {0, 10, 2}};
    const float uvs[3][2] = {{0, 0}, {1, 0}, {0, 1}};
    Card_DrawClippedTriangle(points, uvs, tex);
    std::vector<CardVertex> v = Recorded<CardVertex>();
    ASSERT_EQ(v.size(), 3u);
    EXPECT_EQ(v[0].diffuse, 0xFFFFFFFFu);
    EXPECT_EQ(v[0].specular, 0xFFFFFFFFu);
    EXPECT_FLOAT_EQ(v[2].z, 0.5f);
    EXPECT_FLOAT_EQ(v[1].u, 1);
    // The texture is bound once for as long as it stays the bound one.
    Card_DrawClippedTriangle(points, uvs, tex);
    EXPECT_EQ(CountCalls("SetTexture 0"), 1);
    // The ambient switch is global, so it is set for one draw and put back before the checks; left
    // on, it would tint the triangles of later tests.
    gCardAmbientLit = 1;
    gCardAmbient[0] = 0x40;
    gCardAmbient[1] = 0x50;
    gCardAmbient[2] = 0x60;
    Card_DrawClippedTriangle(points, uvs, tex);
    gCardAmbientLit = 0;
    v = Recorded<CardVertex>();
    // The three ambient values become red, green and blue in that order, under full alpha.
    EXPECT_EQ(v[0].diffuse, 0xFF405060u);
    EXPECT_EQ(v[0].specular, 0xFF405060u);
}

TEST_F(WorldPolyRecorded, ColouredAndFlatTriangles) {
    const float points[3][3] = {{0, 0, 4}, {10, 0, 4}, {0, 10, 4}};
    const float uvs[3][2] = {{0, 0}, {1, 0}, {0, 1}};
    // The colour parts are floats on a 0 to 255 scale and are truncated, not rounded: 1.9 becomes
    // 1, which gives 0xFF010203.
    Card_DrawColouredTriangle(points, uvs, 1.9f, 2.0f, 3.0f);
    std::vector<CardVertex> v = Recorded<CardVertex>();
    EXPECT_EQ(v[0].diffuse, 0xFF010203u);
    EXPECT_EQ(v[0].specular, 0xFFFFFFFFu);
    EXPECT_FLOAT_EQ(v[2].v, 1);
    EXPECT_EQ(CountCalls("SetTexture"), 0) << "drawn with the bound texture";
    Card_DrawFlatTriangle(points, 255, 128, 0);
    v = Recorded<CardVertex>();
    EXPECT_EQ(v[1].diffuse, 0xFFFF8000u);
    EXPECT_EQ(v[1].specular, 0xFFFF8000u);
    EXPECT_FLOAT_EQ(v[1].u, 0);
    // The draw is searched for from the unbinding onwards, because the coloured triangle above has
    // already recorded an identical draw call.
    const int unbind = CallAt("SetTexture 0 null");
    ASSERT_GE(unbind, 0);
    EXPECT_GT(CallAt("DrawPrimitiveUP 4 1", unbind), unbind);
    EXPECT_EQ(gCardState.alphaBlendEnable, 1u) << "drawn translucent";
    EXPECT_EQ(gCardState.alphaTestEnable, 0u) << "translucent states ended";
}

// Each colour holds its point's index, so a last colour ending in 0x1F (31) shows that the first
// 32 of the 40 points are the ones kept.
TEST_F(WorldPolyRecorded, PointsAreCutTo32WithFogOffAroundThem) {
    float points[40][3];
    uint32_t colours[40];
    for (int i = 0; i < 40; ++i) {
        points[i][0] = float(i);
        points[i][1] = 5;
        points[i][2] = 4;
        colours[i] = 0xFF000000u | static_cast<uint32_t>(i);
    }
    Card_DrawPoints(points, 40, colours);
    EXPECT_EQ(CountCalls("DrawPrimitiveUP 1 32"), 1);
    std::vector<CardPointVertex> v = Recorded<CardPointVertex>();
    ASSERT_EQ(v.size(), 32u);
    EXPECT_EQ(v[31].diffuse, 0xFF00001Fu);
    EXPECT_FLOAT_EQ(v[0].rhw, 0.25f);
    const int fogOff = CallAt("SetRenderState FOGENABLE 0");
    // Render states take 32-bit integers, so the float size is passed, and recorded, as its bit
    // pattern.
    const int size = CallAt("SetRenderState POINTSIZE " + std::to_string(Gfx_FloatBits(1.0f)));
    const int draw = CallAt("DrawPrimitiveUP");
    const int fogOn = CallAt("SetRenderState FOGENABLE 1");
    // Only fogOff needs its own test for -1: the chain of comparisons makes each later position
    // greater than it.
    EXPECT_TRUE(fogOff >= 0 && fogOff < size && size < draw && draw < fogOn);
    EXPECT_GE(CallAt("SetRenderState POINTSPRITEENABLE 0"), 0);
    EXPECT_GE(CallAt("SetRenderState POINTSCALEENABLE 0"), 0);
}

// ---------------------------------------------------------------- on screen

namespace {

// Chooses the drawing path, so the same on-screen expectations run against two passes and against
// multitexture.
struct PixelCase {
    bool multitexture;
};

class WorldPolyOnScreen : public ::testing::TestWithParam<PixelCase> {
protected:
    void SetUp() override {
        ASSERT_TRUE(OpenCard(Backend::Gl));
        SettleFrames();
        Card_CreateWorldCache(0);
    }
    // Draws one face over a blue screen and returns the presented pixel at its centre and
    // the draw's result.
    uint32_t DrawFace(TexlistTexture* tex, BSPFaceLightmap* lm, int* result) {
        // The whole frame is drawn and ended before the pixel is read. The multitexture begin and
        // end enclose only the one-pass draw.
        Card_BeginFrame();
        Card_Clear(kClearAll, 0, 0, 0, 0, 0, 0, 255, 0.0f);
        Card_SetWorldStates();
        Card_SetLightmapBlend(1);
        Card_BuildLightmapFreeList();
        CardFacePoly p = Rectangle(100, 100, 300, 260, 10.0f);
        if (GetParam().multitexture) {
            Card_BeginMultiTexture();
            *result = Card_DrawTexturedLightmapPoly(&p, kBaseUV, kLightmapUV, tex, 0, lm);
            Card_EndMultiTexture();
        } else {
            *result = Card_DrawLightmapPoly(&p, kBaseUV, kLightmapUV, tex, 0, lm);
        }
        Card_EndFrame();
        ++gWorldCacheFrame;
        return PresentedPixel(200, 180);
    }
};

// Reads the pixel as 0xRRGGBB and ignores the top byte. The margin of 3 for each channel leaves
// room for rounding in the blend.
void ExpectNear(uint32_t pixel, int r, int g, int b) {
    const int pr = (pixel >> 16) & 255, pg = (pixel >> 8) & 255, pb = pixel & 255;
    EXPECT_LE(std::abs(pr - r), 3) << std::hex << pixel;
    EXPECT_LE(std::abs(pg - g), 3) << std::hex << pixel;
    EXPECT_LE(std::abs(pb - b), 3) << std::hex << pixel;
}

}  // namespace

TEST_P(WorldPolyOnScreen, ALitFaceShowsItsTextureTimesItsLightmap) {
    const uint16_t base565 = Rgb565(200, 120, 40), light565 = Rgb565(128, 255, 64);
    auto tex = MakeTexture(128, base565);
    auto lm = MakeLightmap(4, 4, light565);
    int br, bg, bb, lr, lg, lb;
    // The expectation uses the 16-bit colours expanded again, not the 8-bit originals: (200, 120,
    // 40) comes back as (206, 121, 41) and (128, 255, 64) as (132, 255, 66). Their product over
    // 255 is (106, 121, 10).
    Unpack565(base565, &br, &bg, &bb);
    Unpack565(light565, &lr, &lg, &lb);
    // Starts at a value neither path is expected to return, so a result that was never written
    // fails the test.
    int result = -1;
    const uint32_t pixel = DrawFace(&tex->record, &lm->record, &result);
    EXPECT_EQ(result, 1);
    ExpectNear(pixel, br * lr / 255, bg * lg / 255, bb * lb / 255);
    // Outside the face the clear colour stays.
    EXPECT_EQ(PresentedPixel(50, 50), 0x0000FFu);
}

TEST_P(WorldPolyOnScreen, AFaceWithoutItsLightmapIsNotDrawn) {
    auto tex = MakeTexture(128, Rgb565(200, 120, 40));
    // 17 x 17 is over the 16 x 16 limit for lightmaps. Both paths then skip the face, leave the
    // clear colour and still report success.
    auto lm = MakeLightmap(17, 17, Rgb565(128, 255, 64));
    int result = -1;
    EXPECT_EQ(DrawFace(&tex->record, &lm->record, &result), 0x0000FFu);
    EXPECT_EQ(result, 1);
}

TEST_P(WorldPolyOnScreen, AFaceWithoutItsBaseTexture) {
    // A side of 64 is not cached, so the base texture is missing while the lightmap is usable.
    // This is where the two paths differ.
    auto tex = MakeTexture(64, Rgb565(200, 120, 40));
    const uint16_t light565 = Rgb565(128, 255, 64);
    auto lm = MakeLightmap(4, 4, light565);
    int result = -1;
    const uint32_t pixel = DrawFace(&tex->record, &lm->record, &result);
    if (GetParam().multitexture) {
        // The one-pass path reports the missing texture and draws nothing.
        EXPECT_EQ(result, 0);
        EXPECT_EQ(pixel, 0x0000FFu);
    } else {
        // The two-pass path leaves the lightmap alone on screen.
        EXPECT_EQ(result, 1);
        int lr, lg, lb;
        Unpack565(light565, &lr, &lg, &lb);
        ExpectNear(pixel, lr, lg, lb);
    }
}

// Runs each TEST_P once for each path. The lambda supplies the name suffix, which gtest requires
// to be unique and free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(Paths, WorldPolyOnScreen, ::testing::Values(PixelCase{false}, PixelCase{true}),
                         [](const auto& info) { return info.param.multitexture ? "Multitexture" : "TwoPass"; });

TEST(WorldPolyScreen, FlatTriangleIsItsOpaqueColour) {
    ASSERT_TRUE(OpenCard(Backend::Gl));
    SettleFrames();
    Card_BeginFrame();
    Card_Clear(kClearAll, 0, 0, 0, 0, 0, 0, 0, 0.0f);
    Card_SetWorldStates();
    Card_SetLightmapBlend(0);  // source alpha over the screen
    // The slanted side runs along x + y = 400, so (150, 150) lies inside the triangle and (290,
    // 290) outside it, though still within its bounding box.
    const float points[3][3] = {{100, 100, 4}, {300, 100, 4}, {100, 300, 4}};
    Card_DrawFlatTriangle(points, 255, 128, 0);
    Card_EndFrame();
    // The triangle is blended over black, so the exact colour shows that its alpha is full.
    EXPECT_EQ(PresentedPixel(150, 150), 0xFF8000u);
    EXPECT_EQ(PresentedPixel(290, 290), 0x000000u);
}
