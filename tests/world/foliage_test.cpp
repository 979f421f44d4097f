// Foliage: sprite groups made from the terrain file and by hand (joining, floor drop, the
// hundred-sprite cap, bad kinds, the group limit), the fade and view tests, the wind, the
// sprite batch, and the leaf cards of the demo tree against the plain per-card matrices.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "objects/object_defs.h"
#include "objects/object_grid.h"
#include "platform/gfx/gfx.h"
#include "render/card_draw.h"
#include "render/model_draw.h"
#include "render/model_manager.h"
#include "render/view.h"
#include "shell/frame_clock.h"
#include "shell/random.h"
#include "shell/view_projection.h"
#include "tests/objects/world_objects_fixture.h"
#include "tests/world/bsp_fixture.h"
#include "tools/kit/foliage_files.h"
#include "world/bsp.h"
#include "world/bsp_draw.h"
#include "world/foliage_buffers.h"
#include "world/sprite_groups.h"
#include "world/terrain_map.h"

using vxtest::DebugLogText;
using vxtest::FailedExit;

namespace {

// A block is 32 tiles on a side (131072 / 4096), so InTile's tile numbers 0 to 31 stay inside the
// viewer's block.
constexpr float kBlock = 131072.0f;
constexpr float kTile = 4096.0f;
const float kViewer[3] = {8.5f * kBlock, 0.0f, 11.5f * kBlock};
// Blocks are numbered row by row, 16 to a row: row 11, column 8 gives 184. The same number indexes
// the 256 object lists of a terrain description.
constexpr int kBlockNumber = 11 * 16 + 8;  // the block of kViewer

// A point of the viewer's block, `tx` and `tz` tiles into it and a little way into the tile.
void InTile(int tx, int tz, float y, float* out) {
    // The offsets 700 and 900 keep the point off the tile's borders. A test can then add up to
    // 3395 to x or 3195 to z and still be in the same tile.
    out[0] = 8.0f * kBlock + static_cast<float>(tx) * kTile + 700.0f;
    out[1] = y;
    out[2] = 11.0f * kBlock + static_cast<float>(tz) * kTile + 900.0f;
}

// `at` must hold as many floats as r.pos, since the copy takes its length from the record's field.
kit::TerrainObjectRecord Sprite(int kind, const float* at, float size) {
    kit::TerrainObjectRecord r;
    r.kind = static_cast<int16_t>(kind);
    r.flags = 2;
    std::memcpy(r.pos, at, sizeof r.pos);
    r.scale = size;
    return r;
}

// SetUp makes the object tables but loads no terrain, so a test must call Ground or LoadFlatSpoke
// before it makes a sprite.
class SpriteGroups : public ::testing::Test {
protected:
    void SetUp() override { vxtest::PrepareWorldObjects(); }
    void TearDown() override {
        // The terrain pointer is null when a test stops before loading any ground. The terrain
        // goes first, while the object tables that its blocks' entries refer to still exist.
        if (g_TerrMap) Terrain_Free();
        FreeTerrObjects();
    }
    // Flat ground at `height` (no objects of its own) round the viewer.
    void Ground(float height) {
        // The height function captures its value by copy, so the description does not depend on
        // the argument staying alive.
        kit::TerrainDescription d = vxtest::FlatTerrain();
        d.height = [height](int, int) { return height; };
        d.blocks = {kBlockNumber};
        vxtest::LoadFlatSpoke(d, kViewer);
    }
    // Finds the tile by cutting the quotient to an integer, which rounds down only for coordinates
    // that are not negative, then walks that tile's list through feetNext. For InTile(3, 3) the
    // tile is column 8 * 32 + 3 = 259, row 11 * 32 + 3 = 355.
    static bool TileHolds(const float* p, const GOBJ* obj) {
        const int tx = static_cast<int>(p[0] / kTile), tz = static_cast<int>(p[2] / kTile);
        for (GOBJ* o = gWorldGrid->tileLists[tz * gWorldGrid->blockCols + tx]; o; o = o->feetNext)
            if (o == obj) return true;
        return false;
    }
};

}  // namespace

// CreateSpriteGroupObj returns an index only when it makes a new group. A sprite that joins a
// group gives -1, the same value as a refused one, so the test also looks at the group's count to
// tell them apart.
TEST_F(SpriteGroups, SpritesOfOneTileShareAGroupAndAFreedIndexIsTakenAgain) {
    Ground(0);
    float a[3], b[3], c[3], d[3];
    InTile(3, 3, 50, a);
    InTile(3, 3, 60, b);
    b[0] += 2000.0f;  // the same tile
    InTile(5, 3, 70, c);
    InTile(6, 6, 80, d);
    EXPECT_EQ(CreateSpriteGroupObj(kit::kSpriteGrass, a, 400, 255), 0);
    EXPECT_EQ(CreateSpriteGroupObj(kit::kSpriteFlowers, b, 400, 255), -1) << "joins the first group";
    EXPECT_EQ(CreateSpriteGroupObj(kit::kSpriteGrass, c, 400, 255), 1);
    ASSERT_NE(gSpriteGroupObj[0], nullptr);
    SpriteGroupObj* first = gSpriteGroupObj[0];
    EXPECT_EQ(first->count, 2);
    EXPECT_EQ(first->header.kind, 2);
    EXPECT_EQ(first->sprites[1].kind, kit::kSpriteFlowers);
    EXPECT_EQ(first->sprites[1].flags, 255);
    // The group was made at a, yet b finds it too: the lookup goes by tile, not by distance to the
    // first sprite.
    EXPECT_EQ(SpriteGroup_FindAt(gWorldGrid, b), first);
    EXPECT_TRUE(TileHolds(a, &first->header));
    EXPECT_EQ(SpriteGroup_FindAt(gWorldGrid, d), nullptr);

    // Index 1 stays in use, so the next group has to fill the hole at 0 instead of being added at
    // 2. After that both indexes are taken and the count is 2.
    DestroySpriteGroupObj(0);
    EXPECT_EQ(gSpriteGroupObj[0], nullptr);
    EXPECT_EQ(SpriteGroup_FindAt(gWorldGrid, a), nullptr) << "gone from its tile list";
    EXPECT_EQ(CreateSpriteGroupObj(kit::kSpriteGrass, d, 400, 255), 0) << "the free index below the count";
    EXPECT_EQ(gSpriteGroupCount, 2);
    DestroySpriteGroupObj(0);
    DestroySpriteGroupObj(0);  // an empty entry: nothing
}

// A height of exactly 0 asks for the floor; other heights are kept. The rise is half the picture's
// height after the size factor: flowers of 500 become 500 * 0.8 = 400 and rise 200, while reeds of
// 300 are 600 tall and rise 300.
TEST_F(SpriteGroups, SpritesAtHeightZeroAreSetDownOnTheFloorAndRaisedByHalfTheirHeight) {
    Ground(600);
    struct Case {
        int kind;
        float y, size, expectedY, expectedSize;
    };
    // Grass pictures are square (size factor 1), reeds twice as tall as wide (factor 1),
    // flowers square at size factor 0.8.
    const Case cases[] = {
        {kit::kSpriteGrass, 0.0f, 400, 600 + 200, 400},
        {kit::kSpriteReeds, 0.0f, 300, 600 + 300, 300},
        {kit::kSpriteFlowers, 0.0f, 500, 600 + 200, 400},
        {kit::kSpriteGrass, 900.0f, 400, 900, 400},  // placed above the ground: kept as placed
    };
    // Each case gets a tile of its own. In a shared tile the second sprite would join the first
    // group, return -1 and not be sprites[0].
    int tile = 0;
    for (const Case& c : cases) {
        float p[3];
        InTile(tile++, 1, c.y, p);
        const int index = CreateSpriteGroupObj(c.kind, p, c.size, 255);
        ASSERT_GE(index, 0);
        const SpriteRecord& s = gSpriteGroupObj[index]->sprites[0];
        EXPECT_NEAR(s.pos[1], c.expectedY, 1.0f) << c.kind << " at " << c.y;
        EXPECT_FLOAT_EQ(s.size, c.expectedSize);
        EXPECT_FLOAT_EQ(s.pos[0], p[0]);
    }
}

TEST_F(SpriteGroups, AGroupHoldsAHundredSpritesAndBadKindsMakeNone) {
    Ground(0);
    // These kinds are refused before a group is made, so no index is used up and the loop below
    // starts again at 0.
    for (int kind : {0, -1, 43, 32767}) {
        float p[3];
        InTile(2, 2, 10, p);
        EXPECT_EQ(CreateSpriteGroupObj(kind, p, 400, 255), -1) << kind;
    }
    EXPECT_EQ(gSpriteGroupCount, 0);
    // The last sprite lies 700 + 104 * 30 = 3820 units into the tile, short of 4096, so all 105
    // aim at one group. The last five return -1 just as joining ones do; only the count shows that
    // they were dropped, and that no second group was opened for them.
    for (int i = 0; i < 105; ++i) {
        float p[3];
        InTile(2, 2, 10, p);
        p[0] += static_cast<float>(i * 30);
        EXPECT_EQ(CreateSpriteGroupObj(kit::kSpriteGrass, p, 400, 255), i == 0 ? 0 : -1);
    }
    EXPECT_EQ(gSpriteGroupObj[0]->count, kSpriteGroupMax);
    EXPECT_EQ(gSpriteGroupCount, 1);
}

TEST_F(SpriteGroups, TerrainBlocksMakeTheirGroupsAndReleaseThemWhenTheyLeave) {
    kit::TerrainDescription d = vxtest::FlatTerrain();
    // One list for each of the 16 x 16 blocks; only the viewer's block gets objects.
    d.objects.resize(256);
    float a[3], b[3], c[3];
    InTile(1, 1, 0, a);
    InTile(1, 1, 0, b);
    b[2] += 1500.0f;
    InTile(9, 4, 0, c);
    d.objects[kBlockNumber] = {Sprite(kit::kSpriteGrass, a, 500), Sprite(kit::kSpriteGrass, b, 500),
                               Sprite(kit::kSpriteReeds, c, 300)};
    vxtest::LoadFlatSpoke(d, kViewer);
    int groups = 0, listed = 0;
    // The whole table is scanned, not just the entries below the count, because freed entries are
    // null and may lie between used ones.
    for (const SpriteGroupObj* g : gSpriteGroupObj) groups += g ? 1 : 0;
    // A slot's object entry with bit 0x8000 set stands for a sprite group. Three sprites in two
    // tiles must leave two such entries, or a group would be released twice when the block leaves.
    for (auto& column : gTerrSlots)
        for (TerrSlot& s : column)
            for (int i = 0; i < s.objectCount; ++i) listed += (s.objects[i] & 0x8000) ? 1 : 0;
    EXPECT_EQ(groups, 2) << "two tiles";
    EXPECT_EQ(listed, 2) << "the block lists each group once";
    ASSERT_NE(SpriteGroup_FindAt(gWorldGrid, a), nullptr);
    EXPECT_EQ(SpriteGroup_FindAt(gWorldGrid, a)->count, 2);

    // Six blocks east of kViewer, far enough for the window to drop the viewer's block and its
    // groups with it.
    const float east[3] = {14.5f * kBlock, 0.0f, 11.5f * kBlock};
    TerrQuad_UpdateWindow(east);
    groups = 0;
    for (const SpriteGroupObj* g : gSpriteGroupObj) groups += g ? 1 : 0;
    EXPECT_EQ(groups, 0) << "the block left the window";
    TerrQuad_UpdateWindow(kViewer);
    ASSERT_NE(SpriteGroup_FindAt(gWorldGrid, c), nullptr) << "made again as the block comes back";
}

TEST(SpriteGroupsDeathTest, TheGroupAfterTheLastIndexIsFatal) {
    GTEST_FLAG_SET(death_test_style, "fast");
    // The statement runs in a child process, so the globals it overwrites keep their values here.
    // Each table entry points at the same static group and the count is at its limit, which leaves
    // no free index; without a grid there is no group to join either.
    EXPECT_EXIT(
        {
            // No world grid and no piece: the sprite finds no group to join.
            gWorldGrid = nullptr;
            static SpriteGroupObj taken;
            for (SpriteGroupObj*& g : gSpriteGroupObj) g = &taken;
            gSpriteGroupCount = MAX_SPRITEGROUPOBJ;
            float p[3];
            InTile(0, 0, 10, p);
            CreateSpriteGroupObj(kit::kSpriteGrass, p, 400, 255);
        },
        FailedExit, "");
    EXPECT_NE(DebugLogText().find("KORVEX ERROR: ZORN4: CreateSpriteGroupObj - MAX SPRITEGROUPOBJ EXCEEDED!"),
              std::string::npos);
}

// The fade goes from 0 at 0.66 of the far distance to 255 at 0.85 and is held at both ends.
// Halfway, (0.755 - 0.66) / 0.19 * 255 = 127.5, which is cut to 127.
TEST(FoliageView, FadeRisesFromTwoThirdsOfTheFarDistance) {
    CardView view;
    const float far = 100000.0f;
    gViewFarDistance = far;
    struct Case {
        float distance;
        int fade;
    };
    const Case cases[] = {{0, 0},           {0.5f * far, 0}, {0.66f * far, 0}, {0.755f * far, 127}, {0.85f * far, 255},
                          {1.5f * far, 255}};
    for (const Case& c : cases) {
        const float p[3] = {0, 0, c.distance};
        EXPECT_EQ(Foliage_DistanceFade(p, &view), c.fade) << c.distance;
    }
}

TEST(FoliageView, SpheresAreSeenUnlessWhollyOutsideAPlane) {
    CardView view;
    Card_InitView(&view, nullptr, nullptr, 640, 480, 0, 0);
    Card_ViewSetZoom(&view, view.zoom);
    gViewFarDistance = 50000.0f;
    struct Case {
        float x, z, radius;
        int seen;
    };
    // A sphere is out only when its centre lies more than its radius beyond a plane. With the far
    // distance at 50000, 50200 - 100 is still past it and unseen, while 50050 - 100 = 49950 is
    // inside.
    const Case cases[] = {
        {0, 1000, 10, 1},       // ahead
        {0, -100, 50, 0},       // behind the near plane
        {0, -100, 200, 1},      // behind, but reaching past it
        {0, 50200, 100, 0},     // beyond the far distance
        {0, 50050, 100, 1},     // reaching back inside it
        {20000, 1000, 100, 0},  // far off to the side
        {1100, 1000, 500, 1},   // off to the side, reaching in
    };
    for (const Case& c : cases) {
        const float p[3] = {c.x, 0, c.z};
        EXPECT_EQ(Foliage_SphereInView(p, &view, c.radius), c.seen) << c.x << " " << c.z << " " << c.radius;
    }
}

TEST(FoliageWind, PhasesStayInOneTurnAndTheSwayInItsBands) {
    // A fixed seed makes the wandering the same in each run, so the band checks at the end cannot
    // pass or fail by chance.
    gRandSeed = 0x1234567u;
    gFrameSec = 0.1f;
    gGrassWind = {};
    gLeafWind = {};
    // Both start outside the band, so the first frame replaces them.
    float grassLow = 1e9f, grassHigh = -1e9f;
    for (int frame = 0; frame < 5000; ++frame) {
        // Read before the updates, as the step below is the difference across one frame.
        const float before = gGrassWind.swayPhase;
        Foliage_UpdateLeafWind();
        Foliage_UpdateGrassWind();
        for (const FoliageWind* w : {&gGrassWind, &gLeafWind}) {
            ASSERT_GE(w->phase, 0.0f);
            ASSERT_LT(w->phase, 1024.0f);
            ASSERT_GE(w->swayPhase, 0.0f);
            ASSERT_LT(w->swayPhase, 1024.0f);
        }
        // Adding a turn before the remainder handles the wrap: from 1000 to 20 the step is 20 -
        // 1000 + 1024 = 44.
        const float step = std::fmod(gGrassWind.swayPhase - before + 1024.0f, 1024.0f);
        // A larger swaySpeed means a slower sway: the phase moves 256 / swaySpeed units a second,
        // so one turn of 1024 takes 4 * swaySpeed seconds. The speed is read after the update and
        // must be the one the phase was moved with.
        ASSERT_NEAR(step, 0.1f * 256.0f / gGrassWind.swaySpeed, 1e-2f);
        grassLow = std::min(grassLow, gGrassWind.amplitude);
        grassHigh = std::max(grassHigh, gGrassWind.amplitude);
        ASSERT_LE(std::fabs(gLeafWind.amplitude), 32.0f);
        ASSERT_GE(gLeafWind.swaySpeed, 0.8f);
    }
    // The grass amplitude wanders over its whole band of 128 +- 16.
    EXPECT_LT(grassLow, 114.0f);
    // Together with the low check this asks the amplitude to come within 2 of both ends of its
    // band.
    EXPECT_GT(grassHigh, 142.0f);
}

namespace {

// The demo tree drawn on the recording twin in front of the camera.
class TreeLeaves : public ::testing::Test {
protected:
    void SetUp() override {
        vxtest::PrepareWorldObjects();
        // DrawZEMModel takes no view, so the test sets up the global one that the leaf cards are
        // turned towards.
        Card_InitView(&gMainView, nullptr, nullptr, 640, 480, 0, 0);
        Card_ViewSetZoom(&gMainView, gMainView.zoom);
        gViewFarDistance = 65536.0f;
        index = kModelInfoPropFirst + kit::kTreePropModel;
        tree = LoadPropModel(kit::kTreePropModel, 0, 1.0f, 0, 0);
        ASSERT_NE(tree, nullptr);
        // Ahead of the view, its crown level with the eye: every card in view.
        const float pos[3] = {0, -kit::kTreeCrownHeight, 9000};
        const float angles[3] = {0, 0, 0};
        SetZEMModelPlacement(tree, pos, angles);
        // Amplitude 20, sway speed 1 and sway phase 100 are set by hand and not stepped, so the
        // expected matrices can be worked out from the same values.
        gLeafWind = FoliageWind{0, 20.0f, 1.0f, 100.0f};
    }
    void TearDown() override {
        // The instance goes before the models it was made from.
        FreeZEMModelInstance(tree);
        UnloadItemAndPropModels();
    }
    // The leaf draws of one frame of the tree: their vertex counts, and the last one's vertices.
    std::vector<int> LeafDraws(std::vector<plat::PNT332Vertex>* last) {
        // Earlier calls are dropped first, so the result covers this one frame.
        plat::Gfx_ClearRecordedCalls();
        DrawZEMModel(tree);
        std::vector<int> counts;
        for (const std::string& line : plat::Gfx_RecordedCalls())
            if (line.rfind("DrawIndexedPrimitiveUP", 0) == 0) counts.push_back(0);
        // The recorder keeps the vertices of the last draw only. Earlier draws therefore stay at 0
        // in the result, and callers may use just the number of draws and the last count.
        const std::vector<uint8_t>& bytes = plat::Gfx_RecordedVertices();
        last->resize(bytes.size() / sizeof(plat::PNT332Vertex));
        std::memcpy(last->data(), bytes.data(), last->size() * sizeof(plat::PNT332Vertex));
        if (!counts.empty()) counts.back() = static_cast<int>(last->size());
        return counts;
    }
    int index = 0;
    ZEMModel* tree = nullptr;
};

}  // namespace

TEST_F(TreeLeaves, CardsOfEachTextureGoInOneDrawAndMatchThePlainCardMatrices) {
    ModelInfo& info = ModelInfoTable[index];
    auto* f = static_cast<FoliageData*>(info.foliage);
    ASSERT_NE(f, nullptr) << "the tree table names the demo tree";
    ASSERT_NE(f->leaf, nullptr);
    ASSERT_NE(f->second, nullptr);
    std::vector<plat::PNT332Vertex> cards;
    // `cards` holds only the inner leaves after this frame; the frame drawn below replaces them
    // with the ones that are compared.
    const std::vector<int> both = LeafDraws(&cards);
    ASSERT_EQ(both.size(), 2u) << "one draw per leaf texture";
    EXPECT_EQ(both[1], kit::kTreeInnerLeafBones * 4) << "the inner cards, drawn last";

    // Without a second texture the "BLeafBase" bones are left out.
    ModelTexture* second = f->second;
    // Put back straight after the draw and before the assertions: a failed ASSERT leaves the test,
    // and the model table would keep the null.
    f->second = nullptr;
    const std::vector<int> one = LeafDraws(&cards);
    f->second = second;
    ASSERT_EQ(one.size(), 1u);
    ASSERT_EQ(one[0], kit::kTreeLeafBones * 4);

    // Each card against the plain form: the world matrix (right, up, view direction scaled by
    // the size, then the position) after the sway's turn and shift, applied to the leaf quad.
    const ZEMModelPart& part = tree->parts[0];
    const plat::ModelSkeleton* skeleton = plat::GetSourceSkeleton(part.instance);
    plat::Matrix4 world;
    ZEMModel_WorldMatrix(tree, nullptr, &world);
    const int n = static_cast<int>(skeleton->bones.size());
    // Counts the leaf cards while i counts all bones. The vertices are found by card, but the sway
    // depends on the bone index, so the two must not be mixed up.
    int card = 0;
    for (int i = 0; i < n; ++i) {
        // Only names that begin with "LeafBase" match, so the "BLeafBase" bones of the inner cards
        // are passed over.
        if (skeleton->bones[static_cast<size_t>(i)].name.rfind("LeafBase", 0) != 0) continue;
        // Element 12 starts the fourth row of the pose matrix, which holds the bone's position.
        const float* t = plat::GetWorldPose4x4(part.worldPose, i) + 12;
        float pos[3];
        for (int k = 0; k < 3; ++k)
            pos[k] = t[0] * world.m[0][k] + t[1] * world.m[1][k] + t[2] * world.m[2][k] + world.m[3][k];
        const float size = f->leafSize * tree->scale / f->referenceScale;
        // A turn is 1024 units, and the bone index shifts the phase so that the cards do not sway
        // together. For bone 0 the wave is sin(100 / 1024 of a turn) = 0.576, so w is 11.5 units,
        // a turn of about 4 degrees.
        const float wave = std::sin((i * 512.0f / n + i * 96.0f + gLeafWind.swayPhase) * 6.2831853f / 1024.0f);
        const float w = wave * gLeafWind.amplitude;
        float dir[3] = {pos[0] - gMainView.position[0], pos[1] - gMainView.position[1], pos[2] - gMainView.position[2]};
        const float dl = std::sqrt(dir[0] * dir[0] + dir[1] * dir[1] + dir[2] * dir[2]);
        for (float& v : dir) v /= dl;
        // Level and square to the view direction. It has no length when the card is straight above
        // or below the eye, which the tree's place ahead of the view rules out.
        float right[3] = {dir[2], 0, -dir[0]};
        const float rl = std::sqrt(right[0] * right[0] + right[2] * right[2]);
        for (float& v : right) v /= rl;
        const float up[3] = {dir[1] * right[2] - dir[2] * right[1], dir[2] * right[0] - dir[0] * right[2],
                             dir[0] * right[1] - dir[1] * right[0]};
        plat::Matrix4 m, r, out;
        for (int k = 0; k < 3; ++k) {
            m.m[0][k] = right[k] * size;
            m.m[1][k] = up[k] * size;
            m.m[2][k] = dir[k] * size;
            m.m[3][k] = pos[k];
        }
        const float a = w * 6.2831853f / 1024.0f;
        r.m[0][0] = std::cos(a);
        r.m[0][1] = std::sin(a);
        r.m[1][0] = -std::sin(a);
        r.m[1][1] = std::cos(a);
        // Dividing by the amplitude leaves the plain wave, so the shift does not grow with the
        // wind: at most 0.05 and 0.033 of the card's size. The amplitude must not be zero here;
        // the calm test covers that case.
        r.m[3][0] = 0.05f * w / gLeafWind.amplitude;
        r.m[3][1] = 0.033f * w / gLeafWind.amplitude;
        // The sway comes first, in the card's own plane, and only then is the card scaled, faced
        // to the eye and placed. In the other order the card would swing about the world's origin.
        plat::Gfx_MultiplyMatrix(r, m, &out);
        // Top left, top right, bottom left, bottom right: the order in which the drawing writes a
        // card's corners.
        const float quad[4][2] = {{-0.5f, 0.5f}, {0.5f, 0.5f}, {-0.5f, -0.5f}, {0.5f, -0.5f}};
        for (int c = 0; c < 4; ++c) {
            const plat::PNT332Vertex& v = cards[static_cast<size_t>(card * 4 + c)];
            for (int k = 0; k < 3; ++k) {
                // The quad is flat, so the third row of the matrix adds nothing.
                const float want = quad[c][0] * out.m[0][k] + quad[c][1] * out.m[1][k] + out.m[3][k];
                EXPECT_NEAR(v.position[k], want, 0.05f) << "bone " << i << " corner " << c << " axis " << k;
                EXPECT_NEAR(v.normal[k], -dir[k], 1e-4f);
            }
        }
        ++card;
    }
    // Shows that the loop compared each of the cards and did not pass by finding no bones.
    EXPECT_EQ(card, kit::kTreeLeafBones);
}

// With no amplitude, a shift worked out as w / amplitude would be 0 / 0, and the finite check
// would catch the result in the vertices.
TEST_F(TreeLeaves, ACalmLeavesTheCardsUnturnedAndUnshifted) {
    gLeafWind = FoliageWind{0, 0.0f, 1.8f, 0.0f};  // the wind's first frame: no amplitude at all
    std::vector<plat::PNT332Vertex> cards;
    const std::vector<int> draws = LeafDraws(&cards);
    ASSERT_EQ(draws.size(), 2u);
    for (const plat::PNT332Vertex& v : cards)
        for (float p : v.position) ASSERT_TRUE(std::isfinite(p));
    // Top left and top right corners of the first card lie level with each other.
    EXPECT_NEAR(cards[0].position[1], cards[1].position[1], 0.05f);
}

TEST_F(SpriteGroups, TheBatchHoldsEachSpriteAsThePlainQuadAndFadesTheFarOnes) {
    Ground(0);
    // The fade now runs from 0.66 * 4000 = 2640 to 0.85 * 4000 = 3400, so depth 3000 is partly
    // faded and 3700 is gone.
    gViewFarDistance = 4000.0f;
    Card_InitView(&gMainView, nullptr, nullptr, 640, 480, 0, 0);
    Card_ViewSetZoom(&gMainView, gMainView.zoom);
    float eye[3];
    InTile(4, 4, 300, eye);
    // The eye is now 100 units into the tile, so even the farthest sprite, at 100 + 3700 = 3800,
    // is in the same tile and joins the one group.
    eye[2] -= 800.0f;  // just inside the tile, looking along +z through it
    std::memcpy(gMainView.position, eye, sizeof eye);
    // Built after the position is set, since the matrix takes in the eye's place.
    Card_ViewBuildMatrix(&gMainView);
    gGrassWind = FoliageWind{0, 128.0f, 1.25f, 300.0f};
    // Depths from the eye: near, near (mirrored), fading, beyond 0.85 of the far distance.
    const float depths[4] = {1000, 1300, 3000, 3700};
    for (int i = 0; i < 4; ++i) {
        const float p[3] = {eye[0] + 150.0f * static_cast<float>(i), 300.0f, eye[2] + depths[i]};
        CreateSpriteGroupObj(kit::kSpriteGrass, p, 400, 255);
    }
    ASSERT_NE(gSpriteGroupObj[0], nullptr);
    ASSERT_EQ(gSpriteGroupObj[0]->count, 4);
    gSpriteDrawStats = {};
    plat::Gfx_ClearRecordedCalls();
    DrawSpriteGroup(&gMainView, &gSpriteGroupObj[0]->header);
    // Sprites can still be waiting in the batch, so the figures and the recorded calls are read
    // only after the flush.
    SpriteGroup_FlushBatch();
    EXPECT_EQ(gSpriteDrawStats.sprites, 3) << "the farthest one is not drawn";
    EXPECT_EQ(gSpriteDrawStats.faded, 1);
    int draws = 0;
    for (const std::string& line : plat::Gfx_RecordedCalls()) draws += line.rfind("DrawPrimitiveUP", 0) == 0;
    EXPECT_EQ(draws, 2) << "one draw for the opaque sprites, one for the fading";

    // The last draw holds the fading sprite: its quad as the plain drawing makes it.
    const std::vector<uint8_t>& bytes = plat::Gfx_RecordedVertices();
    // Two triangles, so the last draw holds one sprite and nothing of the opaque ones.
    ASSERT_EQ(bytes.size(), 6 * sizeof(CardVertex));
    CardVertex v[6];
    std::memcpy(v, bytes.data(), bytes.size());
    const SpriteRecord& s = gSpriteGroupObj[0]->sprites[2];
    const int fade = Foliage_DistanceFade(s.pos, &gMainView);
    ASSERT_GT(fade, 0);
    ASSERT_LT(fade, 255);
    const float hw = s.size / 2, hh = s.size / 2;  // a square picture
    const float right[3] = {1, 0, 0};              // looking along +z
    const float corner[4][2] = {{-hw, hh}, {hw, hh}, {hw, -hh}, {-hw, -hh}};
    // The place of the sprite sets its phase: x + z = 2527236, divided by 12 is 210603, and its
    // remainder by 1024 is 683; with the sway phase of 300 that makes 983.
    const float m = static_cast<float>(static_cast<int>((s.pos[0] + s.pos[2]) / 12.0f) % 1024) + 300.0f;
    const float sx = std::sin(m * 6.2831853f / 1024.0f) * 128.0f;
    // 768 is three quarters of a turn, so this sway runs out of step with sx and is half as strong
    // again. At phase 983 sx is about -32 and sy about -186.
    const float sy = std::sin((m + 768.0f) * 6.2831853f / 1024.0f) * 128.0f * 1.5f;
    float screen[4][2];
    for (int c = 0; c < 4; ++c) {
        const float w[3] = {s.pos[0] + corner[c][0] * right[0], s.pos[1] + corner[c][1], s.pos[2]};
        float cam[3], z;
        Card_WorldToCamera(&gMainView, w, cam);
        // Only the two top corners sway, and the foot stays put. The shift is added after the
        // change to camera space, so it goes sideways and in depth as the camera sees it.
        if (c < 2) {
            cam[0] += sx;
            cam[2] += sy;
        }
        Card_ProjectVertex(&gMainView, cam, &screen[c][0], &screen[c][1], &z);
    }
    // The four corners as two triangles that share the edge from top left to bottom right.
    const int fan[6] = {0, 1, 2, 0, 2, 3};
    for (int k = 0; k < 6; ++k) {
        EXPECT_NEAR(v[k].x, screen[fan[k]][0], 0.01f) << k;
        EXPECT_NEAR(v[k].y, screen[fan[k]][1], 0.01f) << k;
        // Alpha is the reverse of the fade: 0 leaves the sprite solid and 255 makes it vanish.
        EXPECT_EQ(v[k].diffuse >> 24, static_cast<uint32_t>(255 - fade));
    }
    // An even sprite's picture runs left to right; v's first vertex is the top left corner.
    EXPECT_LT(v[0].u, v[1].u);
}
